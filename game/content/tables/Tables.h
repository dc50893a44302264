#pragma once

#include "engine/core/Value.h"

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

/// One property-list file the tables write: "<name>.plist".
struct TableFile
{
    std::string name;
    engine::ValueMap content;
};

/// The thirteen data tables, then "Localizable" (key -> text).
std::vector<TableFile> buildTables();

/// Writes the thirteen data tables and Localizable.plist into `dir`. False (logged) on a write failure.
bool writeTables(const std::string& dir);

/// Writes the downloadable tables as the content sync stores them, "<bundle id>.<Table>.plist", into `dir`
/// (TrevanidInfo, TrevanidLastInfo, TrevanidItem, ItemList, AquariumInfo; the item sheet is the art's), and the
/// record naming them all, "record.json". False
/// (logged) on a write failure.
bool writeDownloadFixtures(const std::string& dir);

/// The content version the served record gives.
constexpr const char* kContentVersion = "1";

/// The content record the local content server serves ("record.json" of the fixture folder): the version and
/// one "files/NAME" address per content key, sd and hd.
std::string contentRecord(const std::string& bundle);

/// The tables whose downloaded copy the game prefers.
const std::vector<std::string>& downloadableTables();

/// Every voice file the rows name, one entry per distinct name.
std::vector<VoiceLine> voiceLines();

/// Every text the rows and strings hold, for the font subset and its coverage check.
std::vector<std::string> allTexts();

/// How long a voice line of this text lasts, in seconds: about 0.08 s per character, 0.5 s to 3 s.
double voiceSeconds(const std::string& text);

} // namespace content
