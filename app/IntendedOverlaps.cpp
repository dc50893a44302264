/*
 * Decides whether two overlapping nodes the layout check reports are listed as meant. Each table
 * entry names a screen or "*" and two name patterns, matched through ShownFrames::matches in
 * either order.
 */
#include "app/IntendedOverlaps.h"

#include "app/ShownFrames.h"

namespace
{

// One allowed overlap. `reason` is only documentation; no code reads it.
struct Entry
{
    /// The screen, or "*" for every screen.
    const char* screen;
    /// Node names; a trailing '*' matches any ending.
    const char* first;
    const char* second;
    const char* reason;
};

// clang-format off
const Entry kEntries[] = {
    {"AquariumScene", "button 'navi_off_01.png'", "button 'navi_off_01.png'",
     "the tutorial's own heroine button lies on the footer's heroine tab, so the tap it asks for lands on it"},
    {"*", "sprite 'img_hand*", "*",
     "a tutorial's pointing hand rests on what it asks the player to tap"},
    {"*", "sprite 'img_circle*", "*",
     "a tutorial's ring circles what it asks the player to tap; its middle is clear"},
    {"LabScene", "label '未开放'", "label *",
     "a closed card's word lies under the tutorial's bubble, which is drawn over the cards and hides it"},
};
// clang-format on

bool pairMatches(const Entry& entry, const std::string& first, const std::string& second)
{
    return ShownFrames::matches(entry.first, first) && ShownFrames::matches(entry.second, second);
}

} // namespace

bool IntendedOverlaps::allows(const std::string& screen, const std::string& first, const std::string& second)
{
    for (const Entry& entry : kEntries)
    {
        // "*" applies the entry to every screen; otherwise the screen name must match exactly.
        if (std::string(entry.screen) != "*" && screen != entry.screen)
            continue;
        // Both orders are tried, so the order in which the check names the pair does not matter.
        if (pairMatches(entry, first, second) || pairMatches(entry, second, first))
            return true;
    }
    return false;
}
