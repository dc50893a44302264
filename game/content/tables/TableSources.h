#pragma once

#include "engine/core/Value.h"

#include <string>
#include <vector>

/// The table sources: one file per table, rows written as literal structs. Each builder returns the table as
/// it is written to "<Table>.plist". The few facts that several tables share are declared here too.
namespace content
{

// Creatures: ids 0-39 (TrevanidLastInfoTable.cpp).
constexpr int kCreatureCount = 40;
constexpr int kAquariumCount = 4;
constexpr int kLevelCount = 10;
constexpr int kChapterCount = 10;

/// Rarity 1-4 of creature `id`.
int creatureRarity(int id);
/// The aquarium 0-3 whose waters the creature lives in; the other aquariums keep it out of their draws until
/// their higher levels.
int creatureHome(int id);
/// The creature-kind number ("typeno" of TrevanidItem, "type" of TrevanidLastInfo) of creature `id`.
int creatureKind(int id);
/// The voice type a gift of creature `id` draws from (TrevanidItemTable.cpp).
int creatureVoiceType(int id);

/// One of the heroine's voice lines that a player can unlock (VoiceItemTable.cpp).
struct HeroineVoice
{
    int id;
    /// Voice type: the line's number is type x 1000 + its index within the type.
    int type;
    int index;
    /// First chapter in which a gift may draw it.
    int chapter;
    const char* word;

    int typeNumber() const { return type * 1000 + index; }
};
const std::vector<HeroineVoice>& heroineVoices();

engine::ValueMap trevanidInfoTable();
engine::ValueMap trevanidLastInfoTable();
engine::ValueMap trevanidItemTable();
engine::ValueMap aquariumInfoTable();
engine::ValueMap expTable();
engine::ValueMap itemListTable();
engine::ValueMap missionInfoTable();
engine::ValueMap storyInfoTable();
engine::ValueMap serifuItemTable();
engine::ValueMap voiceItemTable();
engine::ValueMap tutorialItemTable();
engine::ValueMap tweetSerifuTable();
engine::ValueMap pushTable();
/// Localizable.plist: localization key -> text.
engine::ValueMap localizableStrings();

} // namespace content
