#pragma once

#include <string>
#include <vector>

namespace content
{

/// Names that both the art and the tables use, kept in one place so they cannot drift apart.
struct SharedNames
{
    /// Aquarium names, tank 0-3 (drawn on "ttl_Aqua10%d.png", the AquariumInfo "name").
    static const std::vector<std::string>& aquariumNames();
    /// Chapter titles, chapter 1-10 (drawn on the chapter cards, the StoryInfo titles).
    static const std::vector<std::string>& chapterTitles();
    /// Rarity words, rarity 1-4.
    static const std::vector<std::string>& rarityWords();
    /// Invented image stems the story rows name: "StoryBG01".."StoryBG06", "GameBack101", "GameBack102".
    static const std::vector<std::string>& storyBackgrounds();
    /// Invented music stems the story rows name: "BGMStory01".."BGMStory04".
    static const std::vector<std::string>& storyMusic();
    /// Rarity 1-4 of creature id 0-39 (the TrevanidLastInfo "rareLv"; the art's rims and sparkles follow it):
    /// ids 0-15 common, 16-27 rare, 28-35 super rare, 36-39 super super rare.
    static const std::vector<int>& creatureRarities();
    /// ItemList "shop_id" of every item, row order: 100 (the free tutorial egg), eggs 101-104, time items 200-204.
    /// Each has its icon frames "item_icon_%d" and (101-299) "shop_icon%d".
    static const std::vector<int>& itemIds();
};

} // namespace content
