#pragma once

#include <string>
#include <vector>

namespace content
{

/// A voice file named by a table row, and the text it is timed to.
struct VoiceLine
{
    /// File stem: "301001" is written as "301001.caf".
    std::string name;
    std::string text;
};

/// Writes the thirteen data tables and Localizable.plist into `dir`. False (logged) on a write failure.
bool writeTables(const std::string& dir);

/// Every voice file the rows name, one entry per distinct name.
std::vector<VoiceLine> voiceLines();

/// Every text the rows and strings hold, for the font subset and its coverage check.
std::vector<std::string> allTexts();

} // namespace content
