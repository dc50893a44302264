/*
 * Checks the game's data tables against each other and against the art and sound tree, collecting
 * every problem rather than stopping at the first. `validate` first points the file and settings
 * singletons at the folders under test through `Surroundings`. It then reads each table through
 * its data manager or as a plain map, and refuses any table longer than the game holds. Next it
 * runs `TableRules` in a fixed order, because later rules read what earlier ones gathered. Every
 * rule reports through `Checks`, which also records each resource name a row implies. `TreeChecks`
 * then looks those names up in the sd/ and hd/ folders and sprite sheets, and `checkFonts` asks
 * FreeType whether both faces cover every shown text.
 */
#include "game/data/TableValidator.h"

#include "engine/core/FileUtils.h"
#include "engine/core/GeometryStrings.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StringUtils.h"
#include "engine/core/Value.h"
#include "engine/core/__Dictionary.h"

#include "game/data/AquariumInfoDM.h"
#include "game/data/ExpDM.h"
#include "game/data/GSUtil.h"
#include "game/data/GameFonts.h"
#include "game/data/GameSettings.h"
#include "game/data/ItemInfoDM.h"
#include "game/data/MissionDM.h"
#include "game/data/PushDM.h"
#include "game/data/SerifuDM.h"
#include "game/data/StoryInfoDM.h"
#include "game/data/TrevanidDM.h"
#include "game/data/TrevanidInfoDM.h"
#include "game/data/TrevanidLastInfoDM.h"
#include "game/data/TrevanidStateRecord.h"
#include "game/data/TutorialDM.h"
#include "game/data/TweetSerifuDM.h"
#include "game/data/VoiceDM.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <utility>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace
{

// Creature ids run 0..kCreatures-1; the "trevanid" lists of aquarium levels and missions name
// creatures by number 1..40, which is the id plus one.
constexpr int kCreatures = 40;
// Chapters run 1..kChapters: `experience` wants a "storyN" value per chapter, `missions` one
// mission each and `story` two parts each.
constexpr int kChapters = 10;
constexpr int kVoiceIds = 37; // ids 0-36 count for completion; 37 only once every voice is collected
// What the game can hold and play. No table of it has more than a few hundred rows; a day is the longest wait a
// tank level or an item is built for, ten days the longest life; mixing speeds growth up at most tenfold; a
// line waits at most a minute.
constexpr size_t kMaxRows = 1000;
constexpr double kMaxSeconds = 86400.0;
constexpr double kMaxLifeSeconds = 864000.0;
constexpr double kMaxMazeru = 10.0;
constexpr double kMaxLineSeconds = 60.0;

// A missing key gives the shared null value rather than failing, so rules read optional and
// required fields alike and tell them apart with `isNull`.
const Value& tableField(const ValueMap& map, const std::string& key)
{
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

bool has(const ValueMap& map, const std::string& key)
{
    return map.find(key) != map.end();
}

// Accepts an optional leading minus and one to ten digits whose value fits a 32-bit int:
// "2147483647" passes, while "2147483648" passes the digit count but fails the range. "+5", " 5"
// and "-" fail.
bool isIntegerText(const std::string& text)
{
    if (text.empty())
        return false;
    size_t i = text[0] == '-' ? 1 : 0;
    // More digits than an int holds would be read back saturated.
    if (i == text.size() || text.size() - i > 10)
        return false;
    for (; i < text.size(); ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    // Ten digits stay far below the long long limit, so strtoll cannot saturate here and the range
    // test sees the true value.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return value >= INT32_MIN && value <= INT32_MAX;
}

// The whole text must be consumed by strtod: "1.5" and "2e3" pass, "1.5s" fails. strtod also takes
// leading spaces, "inf" and "nan"; `number` refuses the last two through its finite range test.
bool isNumberText(const std::string& text)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

// Tables held as a dictionary hold texts; tables held as a map keep the property-list types.
bool isInteger(const Value& value, bool texts)
{
    // Dictionary tables hold every scalar as a string, so an integer there is a string of digits;
    // map tables must hold a real integer, and the string "12" fails.
    if (texts)
        return value.getType() == Value::Type::STRING && isIntegerText(value.asString());
    return value.getType() == Value::Type::INTEGER;
}

bool isNumber(const Value& value, bool texts)
{
    if (texts)
        return value.getType() == Value::Type::STRING && isNumberText(value.asString());
    // Map tables accept any numeric type, so a plist integer or real both count.
    return value.getType() == Value::Type::INTEGER || value.getType() == Value::Type::FLOAT ||
           value.getType() == Value::Type::DOUBLE;
}

// Counts non-overlapping occurrences, searching on past each match: "%%s" holds one "%s" but two
// "%", so `formatText` refuses it.
size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// The roll range of the rarity draw at `level`, as the draw computes it.
int rollRange(int level)
{
    // Shrinks by a tenth per level above the first, truncating at each step: level 1 gives 1000, 2
    // gives 900, 3 gives 810, 4 gives 729 and 5 gives 656.
    int range = 1000;
    for (int l = 2; l <= level; ++l)
        range = static_cast<int>(range * 0.9);
    return range;
}

// The 32-bit draw that makes GSUtil::randomInt(min, max) return `value`.
uint32_t drawFor(int value, int min, int max)
{
    // The result is ceil(offset·2^32 / span), the smallest 32-bit draw whose product with the span
    // reaches offset·2^32. For the range 1..1000, value 1 needs draw 0 and value 2 needs 4294968.
    // The 64-bit arithmetic keeps the shifted offset from overflowing for any value inside
    // min..max.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
    const uint64_t offset = static_cast<uint64_t>(static_cast<int64_t>(value) - min);
    return static_cast<uint32_t>(((offset << 32) + span - 1) / span);
}

// Width and height from a PNG's header; (0, 0) when the file is no PNG.
std::pair<uint32_t, uint32_t> pngSize(const std::string& path)
{
    // Reads the signature and the start of the header chunk: width sits big-endian at byte 16,
    // height at byte 20. Only signature bytes 1 and 2 are tested. A short or missing file gives
    // (0, 0), which `costumes` skips.
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof(header)) || header[1] != 'P' || header[2] != 'N')
        return {0, 0};
    auto be32 = [&](int at)
    {
        return (uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) | (uint32_t(header[at + 2]) << 8) |
               header[at + 3];
    };
    return {be32(16), be32(20)};
}

/// A table as read back: its rows under the root key, and whether its scalars are texts.
struct Table
{
    // The key `validate` files the table under, and the table name every problem about it carries.
    std::string name;
    ValueMap content;
    // True for tables read through a dictionary manager, whose scalars come back as strings. The
    // checks then parse text instead of testing the value's type.
    bool texts = false;

    // The array under the table's root key, such as "status" for TrevanidItem.
    const ValueVector& rows(const char* rootKey) const { return tableField(content, rootKey).asValueVector(); }
};

// The sink every rule shares: it appends problems and the resources that rows imply to the
// caller's vectors, which must outlive it.
class Checks
{
public:
    Checks(std::vector<TableProblem>& problems, std::vector<NamedResource>& named)
        : m_problems(problems), m_named(named)
    {
    }

    void fail(const std::string& table, const std::string& row, const std::string& key, const std::string& message)
    {
        m_problems.push_back({table, row, key, message});
    }

    void name(NamedResource::Kind kind, const std::string& resource, const std::string& table, const std::string& row,
              const std::string& key)
    {
        // Only the first row naming a resource is recorded. A rarity frame named by ten creatures
        // is therefore looked up and reported once, against the first of them.
        if (m_known.emplace(kind, resource).second)
            m_named.push_back({kind, resource, table, row, key});
    }

    // Builds a row label such as "row 3 (typeno 12)", or just "row 3" when the row lacks its id
    // key; indexes count from 0.
    static std::string rowName(size_t index, const ValueMap& row, const char* idKey)
    {
        const Value& id = tableField(row, idKey);
        if (id.isNull())
            return engine::StringUtils::format("row %zu", index);
        return engine::StringUtils::format("row %zu (%s %s)", index, idKey, id.asString().c_str());
    }

    /// A text a label shows as it is: present, not empty, without "%".
    bool plainText(const Table& table, const std::string& row, const ValueMap& fields, const char* key)
    {
        const Value& value = tableField(fields, key);
        // A number or an array under the key fails like a missing text.
        if (value.getType() != Value::Type::STRING || value.asString().empty())
        {
            fail(table.name, row, key, "missing or empty text");
            return false;
        }
        if (value.asString().find('%') != std::string::npos)
        {
            fail(table.name, row, key, "\"%\" in a text that is not a format: \"" + value.asString() + "\"");
            return false;
        }
        return true;
    }

    /// A printf format with exactly one "%s" and no other "%".
    void formatText(const Table& table, const std::string& row, const ValueMap& fields, const char* key)
    {
        // A missing value reads as empty and holds no "%s", so it fails too.
        const std::string text = tableField(fields, key).asString();
        if (count(text, "%s") != 1 || count(text, "%") != 1)
            fail(table.name, row, key, "a format needs exactly one \"%s\" and no other \"%\": \"" + text + "\"");
    }

    // Reports at most one problem per field and returns true only for a present integer within
    // low..high, so callers read `asInt` only after it succeeds. An optional field that is absent
    // returns false without a problem.
    bool integer(const Table& table, const std::string& row, const ValueMap& fields, const char* key, int low, int high,
                 bool required = true)
    {
        const Value& value = tableField(fields, key);
        if (value.isNull())
        {
            if (required)
                fail(table.name, row, key, "missing");
            return false;
        }
        if (!isInteger(value, table.texts))
        {
            fail(table.name, row, key,
                 std::string(table.texts ? "not an integer text" : "not an integer") + ": " + value.asString());
            return false;
        }
        if (value.asInt() < low || value.asInt() > high)
        {
            fail(table.name, row, key, engine::StringUtils::format("%d lies outside %d..%d", value.asInt(), low, high));
            return false;
        }
        return true;
    }

    bool number(const Table& table, const std::string& row, const ValueMap& fields, const char* key, double low,
                double high, bool required = true)
    {
        const Value& value = tableField(fields, key);
        // In a text table an empty string counts as missing, so an optional field left blank
        // raises nothing.
        if (value.isNull() || (table.texts && value.asString().empty()))
        {
            if (required)
                fail(table.name, row, key, "missing");
            return false;
        }
        // NaN compares false both ways, so it is refused by asking for the range, not for its complement.
        const double number = value.asDouble();
        if (!isNumber(value, table.texts) || !(number >= low && number <= high))
        {
            fail(table.name, row, key,
                 engine::StringUtils::format("%s is no number in %g..%g", value.asString().c_str(), low, high));
            return false;
        }
        return true;
    }

    // Each entry of the optional "keyword" list names a "strong_word" that must occur in the row's
    // "word" and hold no "%". Its three colour channels must be integers 0..255.
    void keywords(const Table& table, const std::string& row, const ValueMap& fields)
    {
        const Value& list = tableField(fields, "keyword");
        if (list.isNull())
            return;
        if (list.getType() != Value::Type::VECTOR)
        {
            fail(table.name, row, "keyword", "not an array of words");
            return;
        }
        const std::string word = tableField(fields, "word").asString();
        for (const Value& entry : list.asValueVector())
        {
            const ValueMap& keyword = entry.asValueMap();
            const std::string strong = tableField(keyword, "strong_word").asString();
            // The empty test is needed because finding an empty string always succeeds, so an
            // empty strong_word would otherwise pass.
            if (strong.empty() || word.find(strong) == std::string::npos)
                fail(table.name, row, "keyword", "strong_word \"" + strong + "\" is not in the line");
            if (!strong.empty() && strong.find('%') != std::string::npos)
                fail(table.name, row, "keyword", "\"%\" in strong_word");
            for (const char* colour : {"color_r", "color_g", "color_b"})
                integer(table, row, keyword, colour, 0, 255);
        }
    }

private:
    std::vector<TableProblem>& m_problems;
    std::vector<NamedResource>& m_named;
    std::set<std::pair<NamedResource::Kind, std::string>> m_known;
};

/// The tables of one validation and their rules.
class TableRules
{
public:
    // Holds references only: the checks, the tables and the art facts must outlive the rules.
    TableRules(Checks& checks, std::map<std::string, Table>& tables, const TableValidator::ArtFacts& art)
        : m_checks(checks), m_tables(tables), m_art(art)
    {
    }

    // The order matters. `kinds` fills the kind-to-voice map that `creatures` and `voices` read,
    // and `creatures` fills the rarities that `lottery` and `missions` use. `items` and
    // `aquariums` record the eggs and the longest item and level times that `growth` and `lottery`
    // need. `lottery` fills the drawable sets that `missions` asks about, and `voices` fills the
    // voice numbers that `heroineLines` compares.
    void run(const TrevanidLastInfoDM& lastInfo)
    {
        kinds();
        creatures();
        items();
        aquariums();
        growth();
        lottery(lastInfo);
        experience();
        voices();
        heroineLines();
        missions();
        story();
        tutorial();
        shareTexts();
        reminders();
        strings();
    }

private:
    // `validate` keeps all fourteen table names, so each lookup here finds its table.
    const Table& table(const char* name) { return m_tables[name]; }

    // Reads the creature kinds: each typeno once, with texts, point and money values and a voice
    // type. A kind is entered with voice 0 first, so a duplicate is caught even when its voicetype
    // is bad.
    void kinds()
    {
        const Table& t = table("TrevanidItem");
        const ValueVector& rows = t.rows("status");
        if (rows.empty())
            m_checks.fail(t.name, "", "status", "no rows");
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const ValueMap& row = rows[i].asValueMap();
            const std::string name = Checks::rowName(i, row, "typeno");
            if (m_checks.integer(t, name, row, "typeno", 0, INT32_MAX) &&
                !m_kindVoice.emplace(tableField(row, "typeno").asInt(), 0).second)
                m_checks.fail(t.name, name, "typeno", "kind listed twice");
            m_checks.plainText(t, name, row, "name");
            m_checks.plainText(t, name, row, "description");
            for (const char* key : {"s_point", "point", "money"})
                m_checks.integer(t, name, row, key, 0, 999999);
            // The cap keeps voicetype × 1000 inside an int, since `voices` matches a voice's
            // typeno to its voice type by dividing by 1000 (typeno 12034 belongs to type 12).
            if (m_checks.integer(t, name, row, "voicetype", 1, INT32_MAX / 1000) && has(row, "typeno"))
                m_kindVoice[tableField(row, "typeno").asInt()] = tableField(row, "voicetype").asInt();
        }
    }

    // Each creature id 0..39 needs one row naming a known kind and a rarity 1..4 that agrees with
    // the rim the art draws. A row with a bad rarity still counts as present with rarity 0, so the
    // missing-row check below does not report it again.
    void creatures()
    {
        const Table& t = table("TrevanidLastInfo");
        const ValueVector& rows = t.rows("status");
        std::set<int> rarities;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const ValueMap& row = rows[i].asValueMap();
            const std::string name = Checks::rowName(i, row, "id");
            if (!m_checks.integer(t, name, row, "id", 0, kCreatures - 1))
                continue;
            const int id = tableField(row, "id").asInt();
            if (m_rarity.count(id))
                m_checks.fail(t.name, name, "id", "creature listed twice");
            if (m_checks.integer(t, name, row, "type", INT32_MIN, INT32_MAX))
            {
                const int kind = tableField(row, "type").asInt();
                if (!m_kindVoice.count(kind))
                    m_checks.fail(
                        t.name, name, "type",
                        engine::StringUtils::format("unknown creature kind %d (no TrevanidItem typeno)", kind));
                else
                    m_creatureVoice[id] = m_kindVoice[kind];
            }
            int rarity = 0;
            if (m_checks.integer(t, name, row, "rareLv", 1, 4))
                rarity = tableField(row, "rareLv").asInt();
            m_rarity[id] = rarity;
            rarities.insert(rarity);
            const std::vector<int>& drawn = m_art.creatureRarities;
            if (rarity > 0 && static_cast<size_t>(id) < drawn.size() && drawn[static_cast<size_t>(id)] != rarity)
                m_checks.fail(t.name, name, "rareLv",
                              engine::StringUtils::format("the art draws creature %d with the rim of rarity %d", id,
                                                          drawn[static_cast<size_t>(id)]));
            // Names the card frames and large image from the id: creature 7 gives "cb_107",
            // "cb_frame_107" and "big/cb_107.png".
            m_checks.name(NamedResource::Kind::Frame, engine::StringUtils::format("cb_1%02d", id), t.name, name, "id");
            m_checks.name(NamedResource::Kind::Frame, engine::StringUtils::format("cb_frame_1%02d", id), t.name, name,
                          "id");
            m_checks.name(NamedResource::Kind::Image, engine::StringUtils::format("big/cb_1%02d.png", id), t.name, name,
                          "id");
            if (rarity > 0)
            {
                // Rarity 2 names "pr_bg_102.png" and the other 102 images, while the number font
                // counts from 100, so rarity 2 needs "FontNum101.fnt".
                for (const char* pattern : {"pr_bg_10%d.png", "txt_zukan_rare_10%d.png", "txt_rare_10%d.png"})
                    m_checks.name(NamedResource::Kind::Frame, engine::StringUtils::format(pattern, rarity), t.name,
                                  name, "rareLv");
                m_checks.name(NamedResource::Kind::Image, engine::StringUtils::format("txt_newcam_10%d.png", rarity),
                              t.name, name, "rareLv");
                m_checks.name(NamedResource::Kind::Font, engine::StringUtils::format("FontNum10%d.fnt", rarity - 1),
                              t.name, name, "rareLv");
            }
        }
        for (int id = 0; id < kCreatures; ++id)
        {
            if (!m_rarity.count(id))
                m_checks.fail(t.name, "", "id", engine::StringUtils::format("no row for creature %d", id));
        }
        // Each rarity 1..4 must belong to at least one creature; the 0 that bad rows add to the
        // set is not asked for.
        for (int rarity = 1; rarity <= 4; ++rarity)
        {
            if (!rarities.count(rarity))
                m_checks.fail(t.name, "", "rareLv", engine::StringUtils::format("no creature of rarity %d", rarity));
        }
    }

    // Items 1..199 are eggs with four "hosei" values 0..100. The others need a build time of one
    // second to a day, and the longest of these is kept for `growth`.
    void items()
    {
        const Table& t = table("ItemList");
        const ValueVector& rows = t.rows("arr");
        bool giveable = false;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const ValueMap& row = rows[i].asValueMap();
            const std::string name = Checks::rowName(i, row, "shop_id");
            if (!m_checks.integer(t, name, row, "shop_id", 1, 999))
                continue;
            const int id = tableField(row, "shop_id").asInt();
            if (!m_items.insert(id).second)
                m_checks.fail(t.name, name, "shop_id", "item listed twice");
            m_checks.plainText(t, name, row, "name");
            m_checks.plainText(t, name, row, "description");
            m_checks.integer(t, name, row, "money", 0, 999999);
            if (id < 200)
            {
                m_eggs.push_back(id);
                const Value& hosei = tableField(row, "hosei");
                // This is a map table, so the hosei entries must be plist integers; a missing
                // hosei fails the array test.
                bool valid = hosei.getType() == Value::Type::VECTOR && hosei.asValueVector().size() == 4;
                for (const Value& h : hosei.asValueVector())
                    valid = valid && h.getType() == Value::Type::INTEGER && h.asInt() >= 0 && h.asInt() <= 100;
                if (!valid)
                    m_checks.fail(t.name, name, "hosei", "an egg needs four rarity corrections 0..100");
            }
            else if (m_checks.number(t, name, row, "time", 1, kMaxSeconds))
            {
                m_maxItemTime = std::max(m_maxItemTime, tableField(row, "time").asDouble());
            }
            giveable = giveable || (id >= 101 && id <= 299);
            m_checks.name(NamedResource::Kind::Frame, engine::StringUtils::format("item_icon_%d", id), t.name, name,
                          "shop_id");
            if (id >= 101 && id <= 299)
                m_checks.name(NamedResource::Kind::Frame, engine::StringUtils::format("shop_icon%d", id), t.name, name,
                              "shop_id");
        }
        // The first row's shop_id must be below 200; an empty list fails here as well.
        if (rows.empty() || tableField(rows[0].asValueMap(), "shop_id").asInt() >= 200)
            m_checks.fail(t.name, "row 0", "shop_id", "the first item is the free one and must be an egg");
        for (int needed : {200, 202})
        {
            if (!m_items.count(needed))
                m_checks.fail(t.name, "", "shop_id", engine::StringUtils::format("item %d is missing", needed));
        }
        std::vector<int> listed;
        for (const Value& row : rows)
            listed.push_back(tableField(row.asValueMap(), "shop_id").asInt());
        // Compared as an ordered list, so the same ids in another order also fail. The test is
        // skipped when the art reports no item ids.
        if (!m_art.itemIds.empty() && listed != m_art.itemIds)
            m_checks.fail(t.name, "", "shop_id", "the items differ from the ones the art draws icons for");
        if (!giveable)
            m_checks.fail(t.name, "", "shop_id", "no item 101..299 for the share reward to give");
    }

    // Each aquarium's name must match its title plate when the art gives names. Each of its levels
    // needs experience points, a time of one second to a day (the longest is kept for `growth`), a
    // "mazeru" factor 0..10 and excluded creature numbers 1..40.
    void aquariums()
    {
        const Table& t = table("AquariumInfo");
        const ValueVector& info = t.rows("info");
        if (info.size() != AquariumInfoDM::kAquariums)
            m_checks.fail(t.name, "", "info", engine::StringUtils::format("%zu aquariums, not 4", info.size()));
        for (size_t a = 0; a < info.size(); ++a)
        {
            const ValueMap& entry = info[a].asValueMap();
            const std::string name = engine::StringUtils::format("aquarium %zu", a);
            if (m_checks.plainText(t, name, entry, "name") && a < m_art.aquariumNames.size() &&
                tableField(entry, "name").asString() != m_art.aquariumNames[a])
                m_checks.fail(t.name, name, "name", "differs from the name drawn on its title plate");
            m_checks.plainText(t, name, entry, "description");
            m_checks.integer(t, name, entry, "money", 0, 999999);
            m_checks.integer(t, name, entry, "max", 1, 50);
            const ValueVector& levels = tableField(entry, "exp").asValueVector();
            if (levels.size() != AquariumInfoDM::kLevels)
                m_checks.fail(t.name, name, "exp", engine::StringUtils::format("%zu levels, not 10", levels.size()));
            for (size_t l = 0; l < levels.size(); ++l)
            {
                const ValueMap& level = levels[l].asValueMap();
                const std::string levelName = engine::StringUtils::format("%s level %zu", name.c_str(), l + 1);
                m_checks.integer(t, levelName, level, "point", 1, 9999999);
                if (m_checks.number(t, levelName, level, "time", 1, kMaxSeconds))
                    m_maxLevelTime = std::max(m_maxLevelTime, tableField(level, "time").asDouble());
                m_checks.number(t, levelName, level, "mazeru", 0, kMaxMazeru);
                for (const Value& excluded : tableField(level, "trevanid").asValueVector())
                {
                    if (excluded.getType() != Value::Type::INTEGER || excluded.asInt() < 1 ||
                        excluded.asInt() > kCreatures)
                        m_checks.fail(t.name, levelName, "trevanid",
                                      "excludes " + excluded.asString() + ", which is no creature number 1..40");
                }
            }
            // Aquarium a names its art with 10a: aquarium 2 gives "ttl_Aqua102.png",
            // "Aquarium102.png", "img_Lv_Aqua102.png" and "bg_Aquarium102.png".
            m_checks.name(NamedResource::Kind::Frame,
                          engine::StringUtils::format("ttl_Aqua10%d.png", static_cast<int>(a)), t.name, name, "info");
            m_checks.name(NamedResource::Kind::Frame,
                          engine::StringUtils::format("Aquarium10%d.png", static_cast<int>(a)), t.name, name, "info");
            // The shop's confirmation looks the card up without the extension.
            m_checks.name(NamedResource::Kind::Frame, engine::StringUtils::format("Aquarium10%d", static_cast<int>(a)),
                          t.name, name, "info");
            m_checks.name(NamedResource::Kind::Frame,
                          engine::StringUtils::format("img_Lv_Aqua10%d.png", static_cast<int>(a)), t.name, name,
                          "info");
            m_checks.name(NamedResource::Kind::Image,
                          engine::StringUtils::format("bg_Aquarium10%d.png", static_cast<int>(a)), t.name, name,
                          "info");
        }
    }

    // Gathers the growth stages by id. Each stage either grows on through "next_id" or is final
    // through "last", and its optional times must lie in range. It runs after `items` and
    // `aquariums` because the death check compares against their longest times.
    void growth()
    {
        const Table& t = table("TrevanidInfo");
        const ValueVector& rows = t.rows("status");
        std::map<int, ValueMap> stages;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const ValueMap& row = rows[i].asValueMap();
            const std::string name = Checks::rowName(i, row, "id");
            if (!m_checks.integer(t, name, row, "id", 0, INT32_MAX))
                continue;
            const int id = tableField(row, "id").asInt();
            if (!stages.emplace(id, row).second)
                m_checks.fail(t.name, name, "id", "stage listed twice");
            m_checks.name(NamedResource::Kind::Frame, engine::StringUtils::format("c_%d.png", id), t.name, name, "id");
        }
        for (const auto& [id, row] : stages)
        {
            const std::string name = engine::StringUtils::format("id %d", id);
            // A negative life means the creature never dies.
            m_checks.number(t, name, row, "death_time", -kMaxLifeSeconds, kMaxLifeSeconds, false);
            m_checks.number(t, name, row, "growth_time", -1, kMaxSeconds, false);
            const bool grows = has(row, "next_id");
            if (!grows && !has(row, "last"))
                m_checks.fail(t.name, name, "last", "neither grows on (next_id) nor is final (last)");
            if (grows)
                m_checks.integer(t, name, row, "next_id", INT32_MIN, INT32_MAX);
            // A stage that evolves must outlive the slowest tank and the strongest time item together.
            if (grows)
            {
                const double death = has(row, "death_time") ? tableField(row, "death_time").asDouble()
                                                            : TrevanidStateRecord::kDefaultDeathTime;
                // With a longest level time of 86400 s and a longest item time of 3600 s, an
                // evolving stage must live more than 90000 s; a negative death time is never
                // refused.
                if (death >= 0 && death <= m_maxLevelTime + m_maxItemTime)
                    m_checks.fail(
                        t.name, name, "death_time",
                        engine::StringUtils::format("%g s dies before it can evolve (%g s growth + %g s item)", death,
                                                    m_maxLevelTime, m_maxItemTime));
            }
        }
        chains(t, stages);
        // Both eggs must exist and carry "tamago", and the tutorial egg 100 must reach a "last"
        // stage in one step.
        for (int egg : {100, 101})
        {
            if (!stages.count(egg) || !has(stages[egg], "tamago"))
                m_checks.fail(t.name, engine::StringUtils::format("id %d", egg), "tamago",
                              "the eggs 100 and 101 are missing");
        }
        if (stages.count(100) && has(stages[100], "next_id"))
        {
            const int next = tableField(stages[100], "next_id").asInt();
            if (!stages.count(next) || !has(stages[next], "last"))
                m_checks.fail(t.name, "id 100", "next_id", "the tutorial egg must grow straight into a final stage");
        }
    }

    // Every chain must reach a final stage that grows no further, without coming back. Each stage is walked
    // once: a walk stops at a stage an earlier walk has settled, so a long chain costs its length, not its square.
    void chains(const Table& t, const std::map<int, ValueMap>& stages)
    {
        // OnPath marks the stages of the walk in progress, and Settled marks those an earlier walk
        // finished. Meeting an OnPath stage again means the chain loops.
        enum class Walk
        {
            OnPath,
            Settled
        };
        std::map<int, Walk> walked;
        std::vector<int> path;
        for (const auto& start : stages)
        {
            path.clear();
            int at = start.first;
            while (true)
            {
                auto seen = walked.find(at);
                if (seen != walked.end())
                {
                    // For the chain 1 → 2 → 3 → 1, the walk from 1 holds the path 1, 2, 3 and then
                    // finds 1 OnPath, so stage 3's next_id is reported. A walk that reaches a
                    // Settled stage stops without a problem, since that chain was already judged.
                    if (seen->second == Walk::OnPath)
                        m_checks.fail(t.name, engine::StringUtils::format("id %d", path.back()), "next_id",
                                      engine::StringUtils::format("the chain comes back to stage %d (a cycle)", at));
                    break;
                }
                walked.emplace(at, Walk::OnPath);
                path.push_back(at);
                const ValueMap& row = stages.at(at);
                // A stage without a next one, or with one that is no integer, is reported on its own.
                if (!isInteger(tableField(row, "next_id"), t.texts))
                    break;
                const int next = tableField(row, "next_id").asInt();
                if (!stages.count(next))
                {
                    m_checks.fail(t.name, engine::StringUtils::format("id %d", at), "next_id",
                                  engine::StringUtils::format("names stage %d, which the table lacks", next));
                    break;
                }
                at = next;
            }
            // Marking the path Settled only after the walk ends keeps OnPath meaning the current
            // walk alone.
            for (int id : path)
                walked[id] = Walk::Settled;
        }
    }

    // For each aquarium and level, replays the rarity draw for every egg and for item 0. Each
    // rarity the draw can give there must keep at least one creature that is not excluded. The
    // creatures that qualify go into `m_drawable` for `missions`.
    void lottery(const TrevanidLastInfoDM& lastInfo)
    {
        const Table& t = table("AquariumInfo");
        const ValueVector& info = t.rows("info");
        std::vector<int> eggs = m_eggs;
        eggs.push_back(0);
        for (size_t a = 0; a < info.size() && a < AquariumInfoDM::kAquariums; ++a)
        {
            const ValueVector& levels = tableField(info[a].asValueMap(), "exp").asValueVector();
            // Levels past the tenth are refused above; drawing for them would only cost time.
            for (size_t l = 0; l < levels.size() && l < AquariumInfoDM::kLevels; ++l)
            {
                std::set<int> excluded;
                for (const Value& e : tableField(levels[l].asValueMap(), "trevanid").asValueVector())
                    excluded.insert(e.asInt() - 1);
                std::set<int> reachable;
                for (int egg : eggs)
                {
                    for (int rarity :
                         TableValidator::reachableRarities(lastInfo, static_cast<int>(a), static_cast<int>(l + 1), egg))
                        reachable.insert(rarity);
                }
                for (int rarity : reachable)
                {
                    bool candidate = false;
                    for (const auto& [id, r] : m_rarity)
                    {
                        if (r == rarity && !excluded.count(id))
                        {
                            candidate = true;
                            m_drawable[static_cast<int>(a)].insert(id);
                        }
                    }
                    if (!candidate)
                        m_checks.fail(t.name, engine::StringUtils::format("aquarium %zu level %zu", a, l + 1),
                                      "trevanid",
                                      engine::StringUtils::format("excludes every creature of rarity %d, which the "
                                                                  "draw can give there",
                                                                  rarity));
                }
            }
        }
    }

    // Row i must hold "story(i+1)", so row 0 holds "story1" and row 9 "story10"; rows past the
    // tenth are not read.
    void experience()
    {
        const Table& t = table("EXP");
        const ValueVector& rows = t.rows("exp");
        if (rows.size() < kChapters)
            m_checks.fail(t.name, "", "exp", engine::StringUtils::format("%zu rows for 10 chapters", rows.size()));
        for (size_t i = 0; i < rows.size() && i < kChapters; ++i)
        {
            const std::string key = engine::StringUtils::format("story%zu", i + 1);
            m_checks.integer(t, engine::StringUtils::format("row %zu", i), rows[i].asValueMap(), key.c_str(), 1,
                             9999999);
        }
    }

    // The voice types checked are those some kind uses, plus 500 when any type from 300 up leaves
    // 0..9 modulo 300 (305 adds it, 310 does not). Rows with ids 0..37 are collectible voices
    // whose typeno lies in a type's thousand-range. Other rows are "%s" lines whose typeno is the
    // type itself.
    void voices()
    {
        const Table& t = table("VoiceItem");
        const ValueVector& rows = t.rows("voice");
        std::set<int> types;
        for (const auto& [kind, type] : m_kindVoice)
            types.insert(type);
        bool fallback = false;
        for (int type : types)
            fallback = fallback || (type >= 300 && type % 300 <= 9);
        if (fallback)
            types.insert(500);
        std::set<int> rangeRows, typeLines;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const ValueMap& row = rows[i].asValueMap();
            const std::string name = Checks::rowName(i, row, "id");
            if (!m_checks.integer(t, name, row, "id", INT32_MIN, INT32_MAX) ||
                !m_checks.integer(t, name, row, "typeno", 0, INT32_MAX))
                continue;
            const int id = tableField(row, "id").asInt();
            const int typeno = tableField(row, "typeno").asInt();
            // A missing or bad love counts as 1, so such a row still counts as open in chapter 1
            // for the coverage checks below.
            int love = 1;
            if (m_checks.integer(t, name, row, "love", 0, kChapters, false))
                love = tableField(row, "love").asInt();
            const bool soundFile = has(row, "voice");
            if (id >= 0 && id <= kVoiceIds)
            {
                if (!m_voiceTypeno.emplace(id, typeno).second)
                    m_checks.fail(t.name, name, "id", "voice listed twice");
                // Typeno 12034 belongs to range 12, that is 12000..12999.
                if (!types.count(typeno / 1000))
                    m_checks.fail(t.name, name, "typeno",
                                  engine::StringUtils::format("%d lies in no range a gift draws from", typeno));
                else if (love <= 1)
                    rangeRows.insert(typeno / 1000);
                m_checks.plainText(t, name, row, "word");
                m_checks.number(t, name, row, "time", 0.1, kMaxLineSeconds);
                m_checks.name(NamedResource::Kind::Sound, std::to_string(typeno) + ".caf", t.name, name, "typeno");
            }
            else
            {
                if (!types.count(typeno))
                    m_checks.fail(t.name, name, "typeno",
                                  engine::StringUtils::format("neither a voice id 0..37 nor the line of a voice type a "
                                                              "creature has (%d)",
                                                              typeno));
                else if (love <= 1)
                    typeLines.insert(typeno);
                m_checks.formatText(t, name, row, "word");
                if (soundFile)
                    m_checks.name(NamedResource::Kind::Sound, std::to_string(typeno) + ".caf", t.name, name, "voice");
            }
            m_checks.keywords(t, name, row);
        }
        // Only ids 0..36 must exist; 37 may appear but is not required.
        for (int id = 0; id < kVoiceIds; ++id)
        {
            if (!m_voiceTypeno.count(id))
                m_checks.fail(t.name, "", "id", engine::StringUtils::format("no row for voice %d", id));
        }
        // Among rows with love at most 1, each type needs a collectible voice in its range and a
        // "%s" line of its own.
        for (int type : types)
        {
            if (!rangeRows.count(type))
                m_checks.fail(t.name, "", "typeno",
                              engine::StringUtils::format("voice type %d has no line %d000..%d999 open in chapter 1",
                                                          type, type, type));
            if (!typeLines.count(type))
                m_checks.fail(t.name, "", "typeno",
                              engine::StringUtils::format("voice type %d has no \"%%s\" line open in chapter 1", type));
        }
    }

    // Checks the rows `SerifuDM` picks from. Each tier 0, 3 and 6 needs a greeting (id -1) and an
    // ordinary line, so a tier pick for any chapter from 0 up finds a row. An ordinary line must
    // also play the same sound as the VoiceItem voice of its id.
    void heroineLines()
    {
        const Table& t = table("SerifuItem");
        const ValueVector& rows = t.rows("serifu");
        std::set<int> greetings, ordinary;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const ValueMap& row = rows[i].asValueMap();
            const std::string name = Checks::rowName(i, row, "id");
            if (!m_checks.integer(t, name, row, "id", -1, kVoiceIds) || !m_checks.integer(t, name, row, "love", 0, 6))
                continue;
            const int id = tableField(row, "id").asInt();
            const int love = tableField(row, "love").asInt();
            if (love != 0 && love != 3 && love != 6)
                m_checks.fail(t.name, name, "love", "the tiers are 0, 3 and 6");
            m_checks.plainText(t, name, row, "word");
            m_checks.keywords(t, name, row);
            // Greetings play their reaction too.
            if (has(row, "charaAction") && !tableField(row, "charaAction").asString().empty())
                m_checks.integer(t, name, row, "charaAction", 0, 2);
            if (has(row, "waitTime") && !tableField(row, "waitTime").asString().empty())
                m_checks.number(t, name, row, "waitTime", 0, kMaxLineSeconds);
            // A row failing typeno skips the greeting and voice checks, since both need its
            // number.
            if (!m_checks.integer(t, name, row, "typeno", 1, INT32_MAX))
                continue;
            const int typeno = tableField(row, "typeno").asInt();
            m_checks.name(NamedResource::Kind::Sound, std::to_string(typeno) + ".caf", t.name, name, "typeno");
            if (id == -1)
            {
                greetings.insert(love);
                continue;
            }
            ordinary.insert(love);
            auto voice = m_voiceTypeno.find(id);
            // Relies on `voices` having run: its voice numbers are what this line must match.
            if (voice == m_voiceTypeno.end())
                m_checks.fail(t.name, name, "id", "no VoiceItem row for this voice id");
            else if (voice->second != typeno)
                m_checks.fail(t.name, name, "typeno",
                              engine::StringUtils::format("plays %d, but voice %d is %d", typeno, id, voice->second));
        }
        for (int tier : {0, 3, 6})
        {
            if (!greetings.count(tier))
                m_checks.fail(t.name, "", "love", engine::StringUtils::format("no greeting for tier %d", tier));
            if (!ordinary.count(tier))
                m_checks.fail(t.name, "", "love", engine::StringUtils::format("no ordinary line for tier %d", tier));
        }
    }

    // Needs one mission per chapter 1..10. The "rare" counts, where entry k is for rarity k+1, and
    // the named creatures must be drawable in the aquariums open by that chapter.
    void missions()
    {
        const Table& t = table("MissionInfo");
        const ValueVector& rows = t.rows("info");
        std::set<int> chapters;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const ValueMap& row = rows[i].asValueMap();
            const std::string name = Checks::rowName(i, row, "story_memo");
            if (!m_checks.integer(t, name, row, "story_memo", 1, kChapters))
                continue;
            const int chapter = tableField(row, "story_memo").asInt();
            chapters.insert(chapter);
            m_checks.integer(t, name, row, "present_cnt", 0, 9999, false);
            m_checks.integer(t, name, row, "vo_comp_cnt", 0, 100, false);
            m_checks.integer(t, name, row, "zk_comp_cnt", 0, 100, false);
            // Early chapters are played in the first aquarium.
            const int lastAquarium = chapter <= 3 ? 0 : AquariumInfoDM::kAquariums - 1;
            const ValueVector& rare = tableField(row, "rare").asValueVector();
            if (rare.size() > 4)
                m_checks.fail(t.name, name, "rare", "more than four rarities");
            for (size_t k = 0; k < rare.size(); ++k)
            {
                // MissionInfo is a text table, so counts are tested as integer texts.
                if (!isInteger(rare[k], true) || rare[k].asInt() < 0 || rare[k].asInt() > 9999)
                    m_checks.fail(t.name, name, "rare", "not a count 0..9999: " + rare[k].asString());
                else if (rare[k].asInt() > 0 && !drawableRarity(static_cast<int>(k + 1), lastAquarium))
                    m_checks.fail(
                        t.name, name, "rare",
                        engine::StringUtils::format("rarity %zu cannot be drawn by chapter %d", k + 1, chapter));
            }
            for (const Value& number : tableField(row, "trevanid").asValueVector())
            {
                // Creature numbers are 1-based: "1" names id 0.
                const int id = number.asInt() - 1;
                if (!isInteger(number, true) || !m_rarity.count(id))
                {
                    m_checks.fail(t.name, name, "trevanid", "names no creature: " + number.asString());
                    continue;
                }
                if (!m_creatureVoice.count(id))
                    m_checks.fail(t.name, name, "trevanid",
                                  engine::StringUtils::format("creature %d has no kind row", id));
                if (!drawable(id, lastAquarium))
                    m_checks.fail(
                        t.name, name, "trevanid",
                        engine::StringUtils::format("creature %d cannot be drawn by chapter %d", id, chapter));
                m_checks.name(NamedResource::Kind::Frame, engine::StringUtils::format("cb_frame_1%02d", id), t.name,
                              name, "trevanid");
            }
        }
        for (int chapter = 1; chapter <= kChapters; ++chapter)
        {
            if (!chapters.count(chapter))
                m_checks.fail(t.name, "", "story_memo",
                              engine::StringUtils::format("no mission for chapter %d", chapter));
        }
    }

    // True when some aquarium 0..lastAquarium has a level and egg that can draw the creature, as
    // `lottery` recorded.
    bool drawable(int id, int lastAquarium)
    {
        for (int a = 0; a <= lastAquarium; ++a)
        {
            if (m_drawable[a].count(id))
                return true;
        }
        return false;
    }

    // A rarity is drawable when any creature of that rarity is.
    bool drawableRarity(int rarity, int lastAquarium)
    {
        for (const auto& [id, r] : m_rarity)
        {
            if (r == rarity && drawable(id, lastAquarium))
                return true;
        }
        return false;
    }

    // Every chapter needs an opening (oped 0) and a closing (oped 1). The first row of each part
    // sets costume, background and music, and the first row of an opening also sets the base
    // costume and base background.
    void story()
    {
        const Table& t = table("StoryInfo");
        const ValueVector& rows = t.rows("info");
        // Costume names are known only from this list. Backgrounds are the art's story names plus
        // "GameBack100", and music is the art's list plus four room tracks.
        static const std::set<std::string> costumes{"c_100", "c_200", "c_300", "c_400", "c_500", "c_600"};
        std::set<std::string> backgrounds(m_art.storyBackgrounds.begin(), m_art.storyBackgrounds.end());
        backgrounds.insert("GameBack100");
        std::set<std::string> music(m_art.storyMusic.begin(), m_art.storyMusic.end());
        for (const char* room : {"BGMTitle", "BGMRoom", "BGMGirl01", "BGMGirl02"})
            music.insert(room);
        std::map<std::pair<int, int>, size_t> firstRow;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const ValueMap& row = rows[i].asValueMap();
            const std::string name = engine::StringUtils::format("row %zu (story %s oped %s)", i,
                                                                 tableField(row, "story").asString().c_str(),
                                                                 tableField(row, "oped").asString().c_str());
            if (!m_checks.integer(t, name, row, "story", 1, kChapters) || !m_checks.integer(t, name, row, "oped", 0, 1))
                continue;
            const auto part = std::make_pair(tableField(row, "story").asInt(), tableField(row, "oped").asInt());
            // True only for the first row met of a (chapter, part) pair, so the rows of a part
            // need not be adjacent.
            const bool first = firstRow.emplace(part, i).second;
            m_checks.plainText(t, name, row, "word");
            m_checks.keywords(t, name, row);
            if (m_checks.integer(t, name, row, "user", 0, 2))
            {
                const int user = tableField(row, "user").asInt();
                // user 0..2 picks the speech plate and next mark: user 1 names "bg_serif_101.png"
                // and "nextmark101.png".
                m_checks.name(NamedResource::Kind::Image, engine::StringUtils::format("bg_serif_10%d.png", user),
                              t.name, name, "user");
                m_checks.name(NamedResource::Kind::Frame, engine::StringUtils::format("nextmark10%d.png", user), t.name,
                              name, "user");
            }
            if (m_checks.integer(t, name, row, "voice", 0, INT32_MAX, false) && tableField(row, "voice").asInt() != 0)
                m_checks.name(NamedResource::Kind::Sound, tableField(row, "voice").asString() + ".caf", t.name, name,
                              "voice");
            // The range test allows -1 on any row; the later terms then refuse it unless the row
            // is the first of an opening.
            if (has(row, "charaAction") && !tableField(row, "charaAction").asString().empty() &&
                m_checks.integer(t, name, row, "charaAction", -1, 2) && tableField(row, "charaAction").asInt() == -1 &&
                !(first && part.second == 0))
                m_checks.fail(t.name, name, "charaAction", "-1 belongs only on the first row of an opening");
            if (has(row, "waitTime") && !tableField(row, "waitTime").asString().empty())
                m_checks.number(t, name, row, "waitTime", 0, kMaxLineSeconds);
            auto named =
                [&](const char* key, const std::set<std::string>& known, NamedResource::Kind kind, const char* suffix)
            {
                // Absent keys are skipped. A present value is checked against `known` and named
                // with its suffix, so "c_200" under chara needs "c_200.png" in both sd/ and hd/.
                if (!has(row, key))
                    return;
                const std::string value = tableField(row, key).asString();
                // Without the art's names, only the tree check below finds a name that makes nothing.
                if (m_art.storyBackgrounds.size() + m_art.storyMusic.size() > 0 && !known.count(value))
                    m_checks.fail(t.name, name, key, "\"" + value + "\" is none of the names the art and sounds make");
                m_checks.name(kind, value + suffix, t.name, name, key);
            };
            named("chara", costumes, NamedResource::Kind::Image, ".png");
            named("flash", costumes, NamedResource::Kind::Image, ".png");
            named("baseChara", costumes, NamedResource::Kind::Image, ".png");
            named("storyBG", backgrounds, NamedResource::Kind::Image, ".png");
            named("baseBG", backgrounds, NamedResource::Kind::Image, ".png");
            named("bgm", music, NamedResource::Kind::Sound, ".caf");
            named("changebgm", music, NamedResource::Kind::Sound, ".caf");
            // An empty chara is refused on any row, not only on first rows.
            if (has(row, "chara") && tableField(row, "chara").asString().empty())
                m_checks.fail(t.name, name, "chara", "empty");
            if (first)
            {
                for (const char* key : {"chara", "storyBG", "bgm"})
                {
                    // Absent keys read as empty and fail as well.
                    if (tableField(row, key).asString().empty())
                        m_checks.fail(t.name, name, key, "the first row of a part needs it");
                }
                if (part.second == 0)
                {
                    for (const char* key : {"baseChara", "baseBG"})
                    {
                        if (tableField(row, key).asString().empty())
                            m_checks.fail(t.name, name, key, "the first row of an opening needs it");
                    }
                }
            }
        }
        for (int chapter = 1; chapter <= kChapters; ++chapter)
        {
            for (int oped = 0; oped <= 1; ++oped)
            {
                if (!firstRow.count({chapter, oped}))
                    m_checks.fail(t.name, "", "info",
                                  engine::StringUtils::format("chapter %d part %d has no rows", chapter, oped));
            }
            const std::string where = engine::StringUtils::format("chapter %d", chapter);
            // Chapter 3 names "prdct_3.png", "title_03.png" and the frame "story_103.png".
            m_checks.name(NamedResource::Kind::Image, engine::StringUtils::format("prdct_%d.png", chapter), t.name,
                          where, "story");
            m_checks.name(NamedResource::Kind::Image, engine::StringUtils::format("title_%02d.png", chapter), t.name,
                          where, "story");
            m_checks.name(NamedResource::Kind::Frame, engine::StringUtils::format("story_1%02d.png", chapter), t.name,
                          where, "story");
        }
    }

    // Tutorial line ids must be unique and include 100..112, 200..205, 300..304 and 900, which is
    // 25 ids in all.
    void tutorial()
    {
        const Table& t = table("TutorialItem");
        const ValueVector& rows = t.rows("serifu");
        std::set<int> ids;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const ValueMap& row = rows[i].asValueMap();
            const std::string name = Checks::rowName(i, row, "id");
            if (m_checks.integer(t, name, row, "id", 0, INT32_MAX) && !ids.insert(tableField(row, "id").asInt()).second)
                m_checks.fail(t.name, name, "id", "line listed twice");
            m_checks.plainText(t, name, row, "word");
            m_checks.keywords(t, name, row);
        }
        std::vector<int> needed;
        for (int id = 100; id <= 112; ++id)
            needed.push_back(id);
        for (int id = 200; id <= 205; ++id)
            needed.push_back(id);
        for (int id = 300; id <= 304; ++id)
            needed.push_back(id);
        needed.push_back(900);
        for (int id : needed)
        {
            if (!ids.count(id))
                m_checks.fail(t.name, "", "id", engine::StringUtils::format("tutorial line %d is missing", id));
        }
    }

    void shareTexts()
    {
        // At least one share text must exist, and each must be a format with a single "%s".
        const Table& t = table("TweetSerifu");
        const ValueVector& rows = t.rows("serifu");
        if (rows.empty())
            m_checks.fail(t.name, "", "serifu", "no share text");
        for (size_t i = 0; i < rows.size(); ++i)
            m_checks.formatText(t, engine::StringUtils::format("row %zu", i), rows[i].asValueMap(), "word");
    }

    void reminders()
    {
        // Needs at least four reminders, each a plain text.
        const Table& t = table("Push");
        const ValueVector& rows = t.rows("status");
        if (rows.size() < 4)
            m_checks.fail(t.name, "", "status", engine::StringUtils::format("%zu reminders, not 4", rows.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            m_checks.plainText(t, engine::StringUtils::format("row %zu", i), rows[i].asValueMap(), "word");
    }

    void strings()
    {
        // Looks each key up at the top level of Localizable.plist, with an empty row name.
        const Table& t = table("Localizable");
        for (const char* key : {"error_Title", "error_KakinCheck", "kakinErr_Unknown", "restorefail", "ReviewText",
                                "ReviewYes", "ReviewNo", "ReviewCancel", "AppExeTitle", "AppExeMessage", "NoTitle",
                                "YesTitle", "NotificationText", "loading"})
            m_checks.plainText(t, "", t.content, key);
    }

    Checks& m_checks;
    std::map<std::string, Table>& m_tables;
    const TableValidator::ArtFacts& m_art;
    std::map<int, int> m_kindVoice;          // kind -> voice type
    std::map<int, int> m_creatureVoice;      // creature id -> voice type
    std::map<int, int> m_rarity;             // creature id -> rarity
    std::map<int, int> m_voiceTypeno;        // voice id -> its number
    std::map<int, std::set<int>> m_drawable; // aquarium -> creatures some level and egg can draw
    // Shop ids seen, for the duplicate test and the required items 200 and 202.
    std::set<int> m_items;
    // Egg ids below 200 in table order; `lottery` draws for each of them.
    std::vector<int> m_eggs;
    // Longest valid item build time and longest level time in seconds, 0 when none is valid;
    // `growth` adds the two.
    double m_maxItemTime = 0;
    double m_maxLevelTime = 0;
};

// Decodes UTF-8 by its lead byte: below 0x80 one byte, 110xxxxx two, 1110xxxx three, anything else
// four, keeping the lead's low 5, 4 or 3 bits. "é" (C3 A9) gives 0x03 << 6 | 0x29 = 0xE9. The
// bytes are not validated, and a sequence cut off at the end decodes from the bytes that remain.
std::vector<uint32_t> codePoints(const std::string& utf8)
{
    std::vector<uint32_t> points;
    for (size_t i = 0; i < utf8.size();)
    {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const size_t length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : 4;
        uint32_t point = length == 1 ? byte : byte & (0x3F >> (length - 1));
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

/// The game's faces are subsets: a text may need a glyph they lack, which a label would leave out.
void checkFonts(Checks& checks, const std::string& treeDir, const std::set<std::string>& texts)
{
    // Opens both game faces from the tree and reports each code point a face lacks once per face,
    // quoting the first text that needs it (texts are sorted). Newlines are not asked for.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        checks.fail("fonts", "", "", "FreeType does not start");
        return;
    }
    for (const char* font : {GameFonts::kHeavy, GameFonts::kMedium})
    {
        FT_Face face = nullptr;
        // Font names are appended straight to the tree folder, which `folderPath` ends with '/'.
        if (FT_New_Face(library, (treeDir + font).c_str(), 0, &face) != 0)
        {
            checks.fail("fonts", font, "", "missing or unreadable");
            continue;
        }
        std::set<uint32_t> missing;
        for (const std::string& text : texts)
        {
            for (uint32_t point : codePoints(text))
            {
                if (point != '\n' && FT_Get_Char_Index(face, point) == 0 && missing.insert(point).second)
                    checks.fail("fonts", font, "",
                                engine::StringUtils::format("no glyph for U+%04X in \"%s\"", point, text.c_str()));
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

/// Texts labels show: every "word", "name", "description" and "strong_word", and the localized strings.
void collectTexts(const Value& value, const std::string& key, std::set<std::string>& out)
{
    // Walks maps and arrays. An array passes on its own key, so a string inside an array under
    // "word" still counts, and keyword maps inside a list keep "strong_word".
    if (value.getType() == Value::Type::MAP)
    {
        for (const auto& [childKey, child] : value.asValueMap())
            collectTexts(child, childKey, out);
    }
    else if (value.getType() == Value::Type::VECTOR)
    {
        for (const Value& child : value.asValueVector())
            collectTexts(child, key, out);
    }
    else if (value.getType() == Value::Type::STRING &&
             (key == "word" || key == "name" || key == "description" || key == "strong_word"))
    {
        out.insert(value.asString());
    }
}

// Looks resources up in the art tree. Sounds sit at its root and images and fonts in both sd/ and
// hd/. Frames are matched among the frame names of the sheets in both folders, which are read once
// when the object is built.
class TreeChecks
{
public:
    TreeChecks(Checks& checks, std::string root, const std::map<std::string, std::string>& sheets)
        : m_checks(checks), m_root(std::move(root))
    {
        readFrames(sheets);
    }

    void resources(const std::vector<NamedResource>& named)
    {
        for (const NamedResource& resource : named)
        {
            if (!present(resource))
                m_checks.fail(resource.table, resource.row, resource.key,
                              "names " + describe(resource) + ", which is missing");
        }
    }

    // The heroine sprite keeps the first costume's rectangle when it swaps images.
    void costumes(const std::vector<NamedResource>& named)
    {
        // Each costume must match c_100.png's pixel size in the same folder. A missing or non-PNG
        // file reads as width 0 and is skipped, because `resources` reports it. Only names
        // StoryInfo recorded that start with "c_" are compared.
        for (const char* folder : {"sd/", "hd/"})
        {
            const std::string base = m_root + folder + "c_100.png";
            const auto expected = pngSize(base);
            for (const NamedResource& resource : named)
            {
                if (resource.table != "StoryInfo" || resource.name.rfind("c_", 0) != 0)
                    continue;
                const auto size = pngSize(m_root + folder + resource.name);
                if (size.first != 0 && size != expected)
                    m_checks.fail(resource.table, resource.row, resource.key,
                                  engine::StringUtils::format("costume %s%s is %ux%u, c_100.png %ux%u", folder,
                                                              resource.name.c_str(), size.first, size.second,
                                                              expected.first, expected.second));
            }
        }
    }

private:
    static std::string describe(const NamedResource& resource)
    {
        switch (resource.kind)
        {
        case NamedResource::Kind::Image:
            return "image " + resource.name;
        case NamedResource::Kind::Frame:
            return "frame " + resource.name;
        case NamedResource::Kind::Sound:
            return "sound " + resource.name;
        case NamedResource::Kind::Font:
            return "font " + resource.name;
        }
        return resource.name;
    }

    bool exists(const std::string& path) const { return std::filesystem::is_regular_file(path); }

    bool present(const NamedResource& resource) const
    {
        switch (resource.kind)
        {
        case NamedResource::Kind::Sound:
            return exists(m_root + resource.name);
        case NamedResource::Kind::Image:
        case NamedResource::Kind::Font:
            return exists(m_root + "sd/" + resource.name) && exists(m_root + "hd/" + resource.name);
        case NamedResource::Kind::Frame:
            // A frame must exist in both resolutions: set 0 holds sd/ and set 1 holds hd/.
            return m_frames[0].count(resource.name) && m_frames[1].count(resource.name);
        }
        return false;
    }

    // Frame names (and aliases) of every sheet in sd/ and hd/; a sheet named in `sheets` is read from the
    // file given there instead.
    void readFrames(const std::map<std::string, std::string>& sheets)
    {
        // A folder that cannot be listed yields no frames rather than throwing, so each frame then
        // counts as missing.
        engine::FileUtils* files = engine::FileUtils::getInstance();
        int index = 0;
        for (const char* folder : {"sd", "hd"})
        {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(m_root + folder, error))
            {
                if (entry.path().extension() != ".plist")
                    continue;
                // A replacement is matched by file name alone, so one entry replaces the sheet of
                // that name in both folders.
                auto replaced = sheets.find(entry.path().filename().string());
                const ValueMap sheet =
                    files->getValueMapFromFile(replaced == sheets.end() ? entry.path().string() : replaced->second);
                for (const auto& [frame, info] : tableField(sheet, "frames").asValueMap())
                {
                    // Aliases are added alongside frame names, so a row may name a frame by
                    // either.
                    m_frames[index].insert(frame);
                    for (const Value& alias : tableField(info.asValueMap(), "aliases").asValueVector())
                        m_frames[index].insert(alias.asString());
                }
            }
            ++index;
        }
    }

    Checks& m_checks;
    std::string m_root;
    std::set<std::string> m_frames[2];
};

// Absolute, ending in '/': search paths are taken relative to the bundle otherwise. Empty stays empty.
std::string folderPath(const std::string& dir)
{
    // Makes the folder absolute and ends it with '/', since callers append names such as "sd/" or
    // a font file directly.
    if (dir.empty())
        return dir;
    std::error_code error;
    std::string path = std::filesystem::absolute(dir, error).string();
    return path.back() == '/' ? path : path + "/";
}

/// Points FileUtils and GameSettings at the tables under test and puts them back afterwards.
class Surroundings
{
public:
    // Saves the search paths, writable path, aquarium number, item manager and random source, then
    // redirects them; the destructor restores each. The search paths change only when a tables
    // folder is given. Caches are purged on the way in and out, so no file read before the
    // validation leaks in or out.
    Surroundings(const std::string& tablesDir, const std::string& writableDir)
        : m_files(engine::FileUtils::getInstance()), m_searchPaths(m_files->getSearchPaths()),
          m_writable(m_files->getWritablePath())
    {
        if (!tablesDir.empty())
            m_files->setSearchPaths({tablesDir});
        m_files->setWritablePath(writableDir);
        m_files->purgeCachedEntries();
        GameSettings* settings = GameSettings::getInstance();
        // `reachableRarities` changes the aquarium number, so it is saved here to be put back.
        m_aquarium = settings->getAquariumNo();
        m_items = settings->getItemInfoDM();
        // Created after the paths change, and `validate` reads ItemList from it.
        settings->setItemInfoDM(ItemInfoDM::create());
        m_random = GSUtil::getInstance()->getRandomSource();
    }

    ~Surroundings()
    {
        GameSettings* settings = GameSettings::getInstance();
        settings->setAquariumNo(m_aquarium);
        settings->setItemInfoDM(m_items);
        GSUtil::getInstance()->setRandomSource(m_random);
        m_files->setSearchPaths(m_searchPaths);
        m_files->setWritablePath(m_writable);
        m_files->purgeCachedEntries();
    }

    // Not copyable: a copy would restore the saved state a second time.
    Surroundings(const Surroundings&) = delete;
    Surroundings& operator=(const Surroundings&) = delete;

private:
    engine::FileUtils* m_files;
    std::vector<std::string> m_searchPaths;
    std::string m_writable;
    int m_aquarium = 0;
    ItemInfoDM* m_items = nullptr;
    std::function<uint32_t()> m_random;
};

template <typename Manager> Table mapTable(const char* name)
{
    // The manager lives only while its table is copied out. A manager that fails to create gives
    // an empty table, and the rules then report what it lacks.
    engine::RefPtr<Manager> manager(Manager::create());
    return Table{name, manager ? manager->getTable() : ValueMap(), false};
}

template <typename Manager> Table dictionaryTable(const char* name)
{
    engine::RefPtr<Manager> manager(Manager::create());
    // A dictionary manager's table is converted to a map whose scalars are strings, hence texts is
    // true.
    return Table{name, manager ? engine::dictionaryToValueMap(manager->getDict()) : ValueMap(), true};
}

} // namespace

TableValidator::TableValidator(std::string tablesDir, std::string treeDir, std::string downloadsDir)
    : m_tablesDir(folderPath(tablesDir)), m_treeDir(folderPath(treeDir)), m_downloadsDir(folderPath(downloadsDir))
{
}

// Joins the non-empty parts, giving "TrevanidItem row 3 (typeno 12) name: missing or empty text",
// or "fonts: FreeType does not start" when row and key are empty.
std::string TableValidator::describe(const TableProblem& problem)
{
    std::string where = problem.table;
    if (!problem.row.empty())
        where += " " + problem.row;
    if (!problem.key.empty())
        where += " " + problem.key;
    return where + ": " + problem.message;
}

// Returns the first problem of the sheet against a width × height image, or "" when every frame
// passes. Four plist layouts are read: format 0 with separate numbers, formats 1 and 2 with
// rectangle strings (only 2 may rotate), and format 3 with the texture rectangle's origin and the
// sprite size.
std::string TableValidator::sheetProblem(const ValueMap& sheet, float width, float height)
{
    const Value& frames = tableField(sheet, "frames");
    if (frames.getType() != Value::Type::MAP || frames.asValueMap().empty())
        return "the sheet has no frames";
    const int format = tableField(tableField(sheet, "metadata").asValueMap(), "format").asInt();
    if (format < 0 || format > 3)
        return engine::StringUtils::format("sheet format %d is not one of 0 to 3", format);
    // Packers round half-pixel offsets either way.
    constexpr float kRounding = 0.5f;
    // No picture is larger than a texture can be; far past that, the sprite's float positions lose its pixels.
    constexpr float kMaxUntrimmed = 16384;
    for (const auto& [name, entry] : frames.asValueMap())
    {
        const ValueMap& frame = entry.asValueMap();
        engine::Rect rect;
        bool rotated = false;
        engine::Vec2 offset;
        engine::Size source;
        if (format == 0)
        {
            rect = engine::Rect(tableField(frame, "x").asFloat(), tableField(frame, "y").asFloat(),
                                tableField(frame, "width").asFloat(), tableField(frame, "height").asFloat());
            offset = engine::Vec2(tableField(frame, "offsetX").asFloat(), tableField(frame, "offsetY").asFloat());
            source = engine::Size(std::fabs(tableField(frame, "originalWidth").asFloat()),
                                  std::fabs(tableField(frame, "originalHeight").asFloat()));
        }
        else if (format < 3)
        {
            rect = engine::RectFromString(tableField(frame, "frame").asString());
            rotated = format == 2 && tableField(frame, "rotated").asBool();
            offset = engine::PointFromString(tableField(frame, "offset").asString());
            source = engine::SizeFromString(tableField(frame, "sourceSize").asString());
        }
        else
        {
            rect = engine::Rect(engine::RectFromString(tableField(frame, "textureRect").asString()).origin,
                                engine::SizeFromString(tableField(frame, "spriteSize").asString()));
            rotated = tableField(frame, "textureRotated").asBool();
            offset = engine::PointFromString(tableField(frame, "spriteOffset").asString());
            source = engine::SizeFromString(tableField(frame, "spriteSourceSize").asString());
        }
        const char* turned = rotated ? ", rotated" : "";
        // Every comparison is asked so that NaN fails it.
        if (!(rect.size.width > 0 && rect.size.height > 0))
            return engine::StringUtils::format("frame %s (%g x %g) has no pixels to draw", name.c_str(),
                                               rect.size.width, rect.size.height);
        // A rotated frame lies on its side in the image.
        const float across = rotated ? rect.size.height : rect.size.width;
        const float down = rotated ? rect.size.width : rect.size.height;
        // A rotated 30 × 50 frame at (10, 0) spans 50 across and 30 down, so it needs an image at
        // least 60 wide and 30 high.
        const bool inside = rect.origin.x >= 0 && rect.origin.y >= 0 && rect.origin.x + across <= width &&
                            rect.origin.y + down <= height;
        if (!inside)
            return engine::StringUtils::format("frame %s (%g, %g, %g x %g%s) lies outside the %g x %g image",
                                               name.c_str(), rect.origin.x, rect.origin.y, rect.size.width,
                                               rect.size.height, turned, width, height);
        // The sprite is the untrimmed size; the region is drawn at its centre moved by the offset.
        const float roomX = (source.width - rect.size.width) / 2;
        // A 50 × 40 region in a 100 × 100 source leaves room of 25 and 30, so offsets up to 25.5
        // and 30.5 in size pass.
        const float roomY = (source.height - rect.size.height) / 2;
        if (!(source.width <= kMaxUntrimmed && source.height <= kMaxUntrimmed && roomX >= 0 && roomY >= 0))
            return engine::StringUtils::format(
                "frame %s (%g x %g) does not fit its untrimmed size %g x %g (at most %g x %g)", name.c_str(),
                rect.size.width, rect.size.height, source.width, source.height, kMaxUntrimmed, kMaxUntrimmed);
        if (!(std::fabs(offset.x) <= roomX + kRounding && std::fabs(offset.y) <= roomY + kRounding))
            return engine::StringUtils::format("frame %s's offset (%g, %g) moves it out of its %g x %g untrimmed size",
                                               name.c_str(), offset.x, offset.y, source.width, source.height);
        // Where the trimmed picture lay in the untrimmed one: a packer writes it beside the offset, and the two
        // must tell the same place.
        const Value& colorRect = tableField(frame, "sourceColorRect");
        // Formats 0 and 3 are not compared here, and an absent source rectangle has nothing to
        // agree with.
        if (format == 0 || format == 3 || colorRect.isNull())
            continue;
        const engine::Rect trimmed = engine::RectFromString(colorRect.asString());
        // The implied offset is the trimmed rectangle's centre minus the source's, with y negated:
        // a trim at (10, 20, 50 × 40) in 100 × 100 implies (-15, 10), and the stored offset must
        // lie within half a pixel of it.
        const float impliedX = trimmed.origin.x + trimmed.size.width / 2 - source.width / 2;
        const float impliedY = source.height / 2 - (trimmed.origin.y + trimmed.size.height / 2);
        const bool agrees = trimmed.size.width == rect.size.width && trimmed.size.height == rect.size.height &&
                            trimmed.origin.x >= 0 && trimmed.origin.y >= 0 &&
                            trimmed.origin.x + trimmed.size.width <= source.width &&
                            trimmed.origin.y + trimmed.size.height <= source.height &&
                            std::fabs(impliedX - offset.x) <= kRounding && std::fabs(impliedY - offset.y) <= kRounding;
        if (!agrees)
            return engine::StringUtils::format(
                "frame %s's source rectangle (%g, %g, %g x %g) does not match its %g x %g region at offset (%g, %g) "
                "in its %g x %g untrimmed size",
                name.c_str(), trimmed.origin.x, trimmed.origin.y, trimmed.size.width, trimmed.size.height,
                rect.size.width, rect.size.height, offset.x, offset.y, source.width, source.height);
    }
    return "";
}

// Sets the aquarium on GameSettings and swaps GSUtil's random source for one returning `nextDraw`,
// so each `rarityAt` call makes `lotteryRareLv` see exactly the chosen roll. The former source is
// restored before returning; the aquarium is left for `Surroundings` to restore.
std::set<int> TableValidator::reachableRarities(const TrevanidLastInfoDM& lastInfo, int aquarium, int level, int item)
{
    GameSettings::getInstance()->setAquariumNo(aquarium);
    GSUtil* util = GSUtil::getInstance();
    const std::function<uint32_t()> source = util->getRandomSource();
    const int range = rollRange(level);
    uint32_t nextDraw = 0;
    util->setRandomSource([&nextDraw] { return nextDraw; });
    auto rarityAt = [&](int roll)
    {
        nextDraw = drawFor(roll, 1, range);
        return lastInfo.lotteryRareLv(level, item);
    };
    // Higher rolls never give a rarer result, so the rolls fall into at most four runs of one rarity each:
    // find where each run ends.
    std::set<int> rarities;
    // If rolls 1..50 give rarity 4, 51..200 rarity 3 and the rest rarity 1, the loop starts only
    // at rolls 1, 51 and 201.
    for (int roll = 1; roll <= range;)
    {
        const int rarity = rarityAt(roll);
        rarities.insert(rarity);
        // Binary search for the last roll that still gives at least this rarity, which ends its
        // run. `middle` rounds up so that `low = middle` always moves, and with range 1000 each
        // run costs about ten draws instead of a thousand.
        int low = roll, high = range;
        while (low < high)
        {
            const int middle = low + (high - low + 1) / 2;
            if (rarityAt(middle) >= rarity)
                low = middle;
            else
                high = middle - 1;
        }
        roll = low + 1;
    }
    util->setRandomSource(source);
    return rarities;
}

// Each call starts afresh: the named resources, shown texts and row count are cleared, and the
// redirected game state is restored when `surroundings` is destroyed on return.
std::vector<TableProblem> TableValidator::validate()
{
    std::vector<TableProblem> problems;
    m_named.clear();
    m_shownTexts.clear();
    m_rowCount = 0;
    Checks checks(problems, m_named);
    // Without a downloads folder, the tables folder doubles as the writable one.
    Surroundings surroundings(m_tablesDir, m_downloadsDir.empty() ? m_tablesDir : m_downloadsDir);

    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const char* name :
         {"TrevanidInfo", "TrevanidLastInfo", "TrevanidItem", "AquariumInfo", "EXP", "ItemList", "MissionInfo",
          "StoryInfo", "SerifuItem", "VoiceItem", "TutorialItem", "TweetSerifu", "Push", "Localizable"})
    {
        // A missing file is reported here, but its table is still read, and the rules report what
        // it lacks.
        if (files->fullPathForFilename(std::string(name) + ".plist").empty())
            checks.fail(name, "", "", "the table file is missing");
    }

    std::map<std::string, Table> tables;
    auto keep = [&](Table table) { tables[table.name] = std::move(table); };
    keep(mapTable<TrevanidInfoDM>("TrevanidInfo"));
    keep(mapTable<TrevanidLastInfoDM>("TrevanidLastInfo"));
    keep(mapTable<TrevanidDM>("TrevanidItem"));
    keep(mapTable<AquariumInfoDM>("AquariumInfo"));
    keep(mapTable<PushDM>("Push"));
    // ItemList comes from the item manager that `Surroundings` installed, not from a manager
    // created here.
    keep(Table{"ItemList", GameSettings::getInstance()->getItemInfoDM()->getItemList(), false});
    keep(dictionaryTable<ExpDM>("EXP"));
    keep(dictionaryTable<MissionDM>("MissionInfo"));
    keep(dictionaryTable<StoryInfoDM>("StoryInfo"));
    keep(dictionaryTable<SerifuDM>("SerifuItem"));
    keep(dictionaryTable<VoiceDM>("VoiceItem"));
    keep(dictionaryTable<TutorialDM>("TutorialItem"));
    keep(dictionaryTable<TweetSerifuDM>("TweetSerifu"));
    // Localizable is read as a plain map, so `strings` checks its keys at the top level.
    keep(Table{"Localizable", files->getValueMapFromFile("Localizable.plist"), false});
    bool holdable = true;
    for (const auto& [name, table] : tables)
    {
        for (const auto& [key, value] : table.content)
        {
            if (value.getType() != Value::Type::VECTOR)
                continue;
            // Only arrays directly under a table's root are counted, such as TrevanidItem's
            // "status"; every over-long table is reported before returning.
            m_rowCount += value.asValueVector().size();
            if (value.asValueVector().size() > kMaxRows)
            {
                checks.fail(name, "", key,
                            engine::StringUtils::format("%zu rows; the game holds at most %zu",
                                                        value.asValueVector().size(), kMaxRows));
                holdable = false;
            }
        }
    }
    // The rules read every row, some of them against others: a table too long to hold is refused before.
    if (!holdable)
        return problems;

    // A single draw manager serves every call `lottery` makes to `reachableRarities`.
    engine::RefPtr<TrevanidLastInfoDM> lastInfo(TrevanidLastInfoDM::create());
    TableRules rules(checks, tables, m_art);
    rules.run(*lastInfo);

    for (const auto& [name, table] : tables)
    {
        // Every Localizable value counts as shown, whatever its key.
        if (name == "Localizable")
        {
            for (const auto& entry : table.content)
                m_shownTexts.insert(entry.second.asString());
        }
        else
        {
            collectTexts(Value(table.content), "", m_shownTexts);
        }
    }
    // The resource, costume and font checks need the art tree; without one only the tables' own
    // rules run, though `m_named` and `m_shownTexts` are still filled.
    if (!m_treeDir.empty())
    {
        TreeChecks tree(checks, m_treeDir, m_sheets);
        tree.resources(m_named);
        tree.costumes(m_named);
        checkFonts(checks, m_treeDir, m_shownTexts);
    }
    return problems;
}
