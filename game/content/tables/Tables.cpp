#include "game/content/tables/Tables.h"

namespace content
{

// Filled in by the table sources.
bool writeTables(const std::string&)
{
    return true;
}

std::vector<VoiceLine> voiceLines()
{
    return {};
}

std::vector<std::string> allTexts()
{
    return {};
}

} // namespace content
