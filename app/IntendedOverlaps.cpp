#include "app/IntendedOverlaps.h"

#include "app/ShownFrames.h"

namespace
{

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
    {"*", "placeholder-never-shown", "placeholder-never-shown", "keeps the table's form while it is empty"},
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
        if (std::string(entry.screen) != "*" && screen != entry.screen)
            continue;
        if (pairMatches(entry, first, second) || pairMatches(entry, second, first))
            return true;
    }
    return false;
}
