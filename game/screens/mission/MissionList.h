#pragma once

#include <string>
#include <vector>

/// The missions of the current chapter as the mission list shows them, and the rule that decides when the
/// chapter is cleared. The affection line comes first, then the row's gift, encyclopedia and voice targets
/// (in that order), then one line per rarity target and one per creature to give.
/// Reads the settings, the mission counters and the two collection records; changes nothing.
class MissionList
{
public:
    enum class Kind
    {
        Love,
        Present,
        Zukan,
        Voice,
        Rare,
        Creature,
    };

    struct Line
    {
        Kind kind = Kind::Love;
        std::string title;
        std::string progress;
        bool done = false;
        /// The icon's sprite frame, done or not.
        std::string icon;
        /// Rare: the rarity (1 up); Creature: the creature id.
        int index = 0;
        /// Creature: its rarity frame number ("rareLv"); 0 when unknown.
        int rareLv = 0;
        /// What is counted (love, gifts, or a percentage) and what the mission asks.
        int count = 0;
        int target = 0;
    };

    static constexpr int kZukanEntries = 40;
    static constexpr int kVoiceEntries = 37;

    /// The lines of `chapter` (the current one when 0).
    static std::vector<Line> build(int chapter = 0);
    /// The love point is 100 or more and every mission of the current chapter is done.
    static bool isChapterCleared();
    /// "RARE", "SRARE", "SSRARE" for rarities 2-4, "普通" for any other.
    static const char* rarityName(int rarity);
    /// Collected entries out of `total` as a whole percentage, truncated.
    static int percentOf(int collected, float total);
};
