/*
 * Builds a tuned copy of the content fixtures in the folder root. Files not tuned become symbolic
 * links to the fixtures. Three files are written anew: record.json with a raised yoyaku value, the
 * creature table with new point values, and the aquarium table with a changed first level. Steps
 * run in that order, and the first failure stops with a message in error, leaving whatever was
 * already written.
 */
#include "tools/full-play/TunedContent.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Value.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace playkit
{

namespace fs = std::filesystem;

bool writeTunedContent(const std::string& fixturesFolder, const std::string& rootFolder, std::string& error)
{
    // The engine's file reader takes a relative path as one inside its resources.
    const std::string fixtures = fs::absolute(fixturesFolder).string();
    const std::string root = fs::absolute(rootFolder).string();
    std::error_code failure;
    fs::create_directories(root, failure);
    if (failure)
    {
        error = "cannot make " + root + ": " + failure.message();
        return false;
    }
    // The two tables are named with the engine's bundle identifier in front, so they only match
    // when this runs with the same identifier as the fixtures.
    const std::string prefix = engine::FileUtils::getBundleIdentifier() + ".";
    const std::string creatures = prefix + "TrevanidItem.plist";
    const std::string aquariums = prefix + "AquariumInfo.plist";
    for (fs::directory_iterator it(fixtures, failure), end; !failure && it != end; it.increment(failure))
    {
        const std::string name = it->path().filename().string();
        // Any name already present in root makes create_symlink fail, so root must not already
        // hold these files.
        if (name != "record.json" && name != creatures && name != aquariums)
            fs::create_symlink(it->path(), fs::path(root) / name, failure);
        if (failure)
            break;
    }
    if (failure)
    {
        error = "cannot link the content of " + fixtures + " into " + root + ": " + failure.message();
        return false;
    }

    std::ifstream recordIn(fixtures + "/record.json", std::ios::binary);
    std::ostringstream record;
    record << recordIn.rdbuf();
    // The match is literal, with exactly one space: "yoyaku":0 or "yoyaku": 00 is not found, or is
    // only partly matched.
    if (record.str().find("\"yoyaku\": 0") == std::string::npos)
    {
        error = fixtures + "/record.json has no pre-registration bonus of 0 to raise";
        return false;
    }
    std::ofstream(fs::path(root) / "record.json")
        << std::regex_replace(record.str(), std::regex("\"yoyaku\": 0"), "\"yoyaku\": 3000");

    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::ValueMap table = files->getValueMapFromFile(fixtures + "/" + creatures);
    if (table["status"].getType() != engine::Value::Type::VECTOR)
    {
        error = fixtures + "/" + creatures + " has no creature list";
        return false;
    }
    for (engine::Value& row : table["status"].asValueVector())
    {
        engine::ValueMap& fields = row.asValueMap();
        // Rows with typeno 100 keep their points; every other row gets 80.
        if (fields["typeno"].asInt() != 100)
            fields["point"] = engine::Value(80);
    }
    if (!files->writeValueMapToFile(table, (fs::path(root) / creatures).string()))
    {
        error = "cannot write " + creatures;
        return false;
    }

    table = files->getValueMapFromFile(fixtures + "/" + aquariums);
    if (table["info"].getType() != engine::Value::Type::VECTOR || table["info"].asValueVector().empty())
    {
        error = fixtures + "/" + aquariums + " has no aquarium";
        return false;
    }
    // Only the first aquarium's first level changes; any others keep their fixture values.
    engine::Value& levelList = table["info"].asValueVector().at(0).asValueMap()["exp"];
    if (levelList.getType() != engine::Value::Type::VECTOR || levelList.asValueVector().empty())
    {
        error = fixtures + "/" + aquariums + ": the first aquarium has no levels";
        return false;
    }
    engine::ValueMap& first = levelList.asValueVector().at(0).asValueMap();
    first["point"] = engine::Value(50);
    // The level's list names the creatures it never hatches (id + 1).
    engine::ValueVector& excluded = first["trevanid"].asValueVector();
    // The three values go in front of whatever the level already lists, and those entries stay.
    excluded.insert(excluded.begin(), {engine::Value(1), engine::Value(3), engine::Value(4)});
    if (!files->writeValueMapToFile(table, (fs::path(root) / aquariums).string()))
    {
        error = "cannot write " + aquariums;
        return false;
    }
    return true;
}

} // namespace playkit
