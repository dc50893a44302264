/*
 * Gathers the per-table builders into named property-list files and writes them. Either all
 * fourteen go into one folder, or the five downloadable ones go under the bundle id together with
 * the record.json a local content server serves. The same built tables feed two asset checks:
 * voiceLines lists each voice file the rows name with its text, and allTexts collects every
 * displayed string for the font subset. Each of these calls runs the builders again, so nothing is
 * cached between calls.
 */
#include "game/content/tables/Tables.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

#include "game/content/SharedNames.h"
#include "game/content/tables/TableSources.h"
#include "game/content/tables/TableValues.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace content
{
namespace
{

// Empty stays empty, so files land in the working folder; "out" becomes "out/" while "out/" is
// kept as it is.
std::string withSlash(const std::string& dir)
{
    return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

// Logs the failing path itself, so callers only need to fold the boolean result.
bool writeTable(const engine::ValueMap& content, const std::string& path)
{
    if (engine::FileUtils::getInstance()->writeValueMapToFile(content, path))
        return true;
    engine::logError("Tables: could not write %s", path.c_str());
    return false;
}

// A missing key yields the static Null value, so the returned reference stays valid after the
// call.
const engine::Value& field(const engine::ValueMap& map, const char* key)
{
    auto it = map.find(key);
    return it == map.end() ? engine::Value::Null : it->second;
}

// Display texts: what labels draw, so what the shipped font must cover.
void collectTexts(const engine::Value& value, const std::string& key, std::vector<std::string>& out)
{
    // Arrays pass their own key down to their elements, so strings in a list under "word" count,
    // while numbers stored as text under keys like "id" never do.
    static const std::set<std::string> textKeys{"word", "name", "description", "strong_word"};
    switch (value.getType())
    {
    case engine::Value::Type::MAP:
        for (const auto& [childKey, child] : value.asValueMap())
            collectTexts(child, childKey, out);
        break;
    case engine::Value::Type::VECTOR:
        for (const engine::Value& child : value.asValueVector())
            collectTexts(child, key, out);
        break;
    case engine::Value::Type::STRING:
        if (textKeys.count(key))
            out.push_back(value.asString());
        break;
    default:
        break;
    }
}

const engine::ValueVector& rowsOf(const engine::ValueMap& table, const char* rootKey)
{
    return field(table, rootKey).asValueVector();
}

} // namespace

std::vector<TableFile> buildTables()
{
    return {
        {"TrevanidInfo", trevanidInfoTable()},
        {"TrevanidLastInfo", trevanidLastInfoTable()},
        {"TrevanidItem", trevanidItemTable()},
        {"AquariumInfo", aquariumInfoTable()},
        {"EXP", expTable()},
        {"ItemList", itemListTable()},
        {"MissionInfo", missionInfoTable()},
        {"StoryInfo", storyInfoTable()},
        {"SerifuItem", serifuItemTable()},
        {"VoiceItem", voiceItemTable()},
        {"TutorialItem", tutorialItemTable()},
        {"TweetSerifu", tweetSerifuTable()},
        {"Push", pushTable()},
        {"Localizable", localizableStrings()},
    };
}

bool writeTables(const std::string& dir)
{
    const std::string folder = withSlash(dir);
    engine::FileUtils::getInstance()->createDirectory(folder);
    bool written = true;
    for (const TableFile& table : buildTables())
        written = writeTable(table.content, folder + table.name + ".plist") && written;
    return written;
}

const std::vector<std::string>& downloadableTables()
{
    static const std::vector<std::string> names{"TrevanidInfo", "TrevanidLastInfo", "TrevanidItem", "ItemList",
                                                "AquariumInfo"};
    return names;
}

bool writeDownloadFixtures(const std::string& dir)
{
    const std::string folder = withSlash(dir);
    engine::FileUtils::getInstance()->createDirectory(folder);
    const std::string bundle = engine::FileUtils::getBundleIdentifier();
    const std::vector<std::string>& names = downloadableTables();
    bool written = true;
    for (const TableFile& table : buildTables())
    {
        // Tables outside the downloadable names are built but skipped; with bundle B, TrevanidItem
        // is written as "B.TrevanidItem.plist", the name record.json points at.
        if (std::find(names.begin(), names.end(), table.name) != names.end())
            written = writeTable(table.content, folder + bundle + "." + table.name + ".plist") && written;
    }
    // A failed record write also makes the result false, even when every table was written.
    if (!engine::FileUtils::getInstance()->writeStringToFile(contentRecord(bundle), folder + "record.json"))
    {
        engine::logError("Tables: cannot write %srecord.json", folder.c_str());
        written = false;
    }
    return written;
}

std::string contentRecord(const std::string& bundle)
{
    // The content server answers with this record, making each "files/NAME" absolute on its own address.
    struct Entry
    {
        const char* key;
        const char* file;
    };
    const Entry entries[] = {
        {"plist", "TrevanidInfo.plist"},
        {"lastInfo_plist", "TrevanidLastInfo.plist"},
        {"lastItem_plist", "TrevanidItem.plist"},
        {"itemicon_plist_sd", "ItemIcon_ItemSheet.plist"},
        {"itemicon_image_sd", "ItemIcon_ItemSheet.png"},
        {"itemicon_plist_hd", "ItemIcon_ItemSheet-hd.plist"},
        {"itemicon_image_hd", "ItemIcon_ItemSheet-hd.png"},
        {"itemList_plist", "ItemList.plist"},
        {"aquariumInfo_plist", "AquariumInfo.plist"},
    };
    // The JSON is built by hand; with bundle B the first entry reads "plist": {"url":
    // "files/B.TrevanidInfo.plist"}.
    std::string record = "{\n  \"version\": \"" + std::string(kContentVersion) + "\",\n  \"yoyaku\": 0";
    for (const Entry& entry : entries)
        record += ",\n  \"" + std::string(entry.key) + "\": {\"url\": \"files/" + bundle + "." + entry.file + "\"}";
    return record + "\n}\n";
}

// Walks VoiceItem, SerifuItem and StoryInfo in that order; when two rows name the same file, the
// first row's text is kept because later duplicates are dropped.
std::vector<VoiceLine> voiceLines()
{
    std::vector<VoiceLine> lines;
    std::set<std::string> named;
    auto add = [&](const std::string& name, std::string text)
    {
        // A type line's "%s" is a creature name: time it as a name of usual length.
        const size_t format = text.find("%s");
        if (format != std::string::npos)
            text.replace(format, 2, "小圆鱼");
        if (named.insert(name).second)
            lines.push_back({name, std::move(text)});
    };
    const engine::ValueMap voices = voiceItemTable();
    const engine::ValueMap heroine = serifuItemTable();
    const engine::ValueMap story = storyInfoTable();
    for (const engine::Value& row : rowsOf(voices, "voice"))
    {
        const engine::ValueMap& fields = row.asValueMap();
        add(field(fields, "typeno").asString(), field(fields, "word").asString());
    }
    for (const engine::Value& row : rowsOf(heroine, "serifu"))
    {
        const engine::ValueMap& fields = row.asValueMap();
        add(field(fields, "typeno").asString(), field(fields, "word").asString());
    }
    for (const engine::Value& row : rowsOf(story, "info"))
    {
        const engine::ValueMap& fields = row.asValueMap();
        // Story rows whose voice is 0 name no file and are skipped; otherwise the voice field,
        // read as text, is the file name.
        if (field(fields, "voice").asInt() != 0)
            add(field(fields, "voice").asString(), field(fields, "word").asString());
    }
    return lines;
}

std::vector<std::string> allTexts()
{
    std::vector<std::string> texts;
    for (const TableFile& table : buildTables())
    {
        // Localizable is a flat key-to-text map, so its values are taken directly and its keys,
        // which are not display text, are left out.
        if (table.name == "Localizable")
        {
            for (const auto& entry : table.content)
                texts.push_back(entry.second.asString());
        }
        else
        {
            // Wrapping the root map in a Value lets collectTexts recurse from an empty key, so the
            // root key itself never counts as a text key.
            collectTexts(engine::Value(table.content), "", texts);
        }
    }
    // Chapter titles and rarity words come from SharedNames rather than from any table, yet labels
    // draw them too, so the font must cover them.
    for (const std::string& title : SharedNames::chapterTitles())
        texts.push_back(title);
    for (const std::string& word : SharedNames::rarityWords())
        texts.push_back(word);
    // Sorting first lets unique drop every duplicate, leaving one copy of each text in byte order.
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

double voiceSeconds(const std::string& text)
{
    // Uses 0.08 s per code point, then clamps: 4 characters give 0.32 s, raised to 0.5; 20 give
    // 1.6 s; 40 give 3.2 s, cut to 3.0.
    const double seconds = 0.08 * static_cast<double>(tables::characterCount(text));
    return std::clamp(seconds, 0.5, 3.0);
}

} // namespace content
