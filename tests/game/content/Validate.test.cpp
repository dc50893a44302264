/*
 * Tests content::TableValidator by breaking the shipped tables one rule at a time and checking
 * that the right problem is reported for the right table and key. Each BrokenTables case edits the
 * fixture's m_tables with a Breakage lambda, writes every table back with writeAll, then
 * validates. The chain tests check that a long broken chain, or a table one row too long, gives
 * exactly one problem. A list of sheet cases tests sheetProblem against a 256 x 256 texture.
 * TreeTest builds a resources folder of placeholder sounds, PNG headers, frame sheets and linked
 * system fonts, and checks that missing or misshaped files are named.
 */
#include "game/content/tables/TableValidator.h"

#include "tests/game/content/ContentFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace
{

using Tables = std::map<std::string, ValueMap>;

/// The first row of `rows` whose `key` reads as `value`.
ValueMap& rowWith(ValueVector& rows, const char* key, int value)
{
    // Returns a reference into the row itself, so the Breakage lambdas change the table in place.
    for (Value& row : rows)
    {
        if (row.asValueMap()[key].asInt() == value)
            return row.asValueMap();
    }
    // When no row matches, the failure is recorded and the first row is returned, so the calling
    // lambda still has a row to change.
    ADD_FAILURE() << "no row with " << key << " " << value;
    return rows.front().asValueMap();
}

void eraseRows(ValueVector& rows, const std::function<bool(ValueMap&)>& matches)
{
    // The usual erase-remove pattern: remove_if packs the kept rows to the front, and erase trims
    // the tail.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](Value& row) { return matches(row.asValueMap()); }),
               rows.end());
}

bool reports(const std::vector<content::TableProblem>& problems, const std::string& table, const std::string& key,
             const std::string& words)
{
    for (const content::TableProblem& problem : problems)
    {
        // Table and key must match exactly; the message only has to contain the words, so the
        // expectations can quote a fragment of it.
        if (problem.table == table && problem.key == key && problem.message.find(words) != std::string::npos)
            return true;
    }
    return false;
}

using ValidateTest = test::ContentTest;

// One rule's test case: a description, an edit that breaks the shipped tables, and the table, key
// and message fragment the validator must report.
struct Breakage
{
    const char* what;
    std::function<void(Tables&)> breakIt;
    const char* table;
    const char* key;
    const char* words;
};

class BrokenTables : public ValidateTest, public ::testing::WithParamInterface<Breakage>
{
};

TEST_P(BrokenTables, AreRefused)
{
    const Breakage& breakage = GetParam();
    // The order matters: the edit changes only the in-memory tables, and validate reads what
    // writeAll has written.
    breakage.breakIt(m_tables);
    writeAll();
    const auto problems = validate();
    EXPECT_TRUE(reports(problems, breakage.table, breakage.key, breakage.words)) << breakage.what << "; found:\n"
                                                                                 << describe(problems);
}

ValueVector& rowsOf(Tables& tables, const char* table, const char* rootKey)
{
    // Uses operator[] at both levels, so a table or root key that is missing is created rather
    // than raising an error.
    return tables[table][rootKey].asValueVector();
}

ValueVector& levelsOf(Tables& tables, int aquarium)
{
    // Aquarium n is row n of AquariumInfo's info array, and its levels are the "exp" array inside
    // that row.
    return rowsOf(tables, "AquariumInfo", "info")[static_cast<size_t>(aquarium)].asValueMap()["exp"].asValueVector();
}

// Each entry breaks one rule on the shipped data and names the fragment the validator must report;
// the indexes point at specific shipped rows.
const Breakage kBreakages[] = {
    {"a creature of an unknown kind",
     [](Tables& t) { rowsOf(t, "TrevanidLastInfo", "status")[5].asValueMap()["type"] = Value(999); },
     "TrevanidLastInfo", "type", "unknown creature kind 999"},
    {"a level that excludes every common creature",
     [](Tables& t)
     {
         // Adds creatures 1 to 4 to the first level's exclusion list; the expected message says
         // these cover every rarity-1 creature.
         ValueVector& excluded = levelsOf(t, 0)[0].asValueMap()["trevanid"].asValueVector();
         for (int number = 1; number <= 4; ++number)
             excluded.push_back(Value(number));
     },
     "AquariumInfo", "trevanid", "every creature of rarity 1"},
    {"a final stage without \"last\"",
     [](Tables& t) { rowsOf(t, "TrevanidInfo", "status")[4].asValueMap().erase("last"); }, "TrevanidInfo", "last",
     "neither grows on"},
    {"a growth chain that comes back",
     [](Tables& t) { rowsOf(t, "TrevanidInfo", "status")[4].asValueMap()["next_id"] = Value(101); }, "TrevanidInfo",
     "next_id", "cycle"},
    {"nine levels", [](Tables& t) { levelsOf(t, 2).pop_back(); }, "AquariumInfo", "exp", "9 levels"},
    {"a stray \"%\" in a creature name",
     [](Tables& t) { rowsOf(t, "TrevanidItem", "status")[3].asValueMap()["name"] = Value("50%海星"); }, "TrevanidItem",
     "name", "\"%\""},
    {"a voice type line with two formats",
     [](Tables& t) { rowWith(rowsOf(t, "VoiceItem", "voice"), "id", 301)["word"] = Value("%s和%s"); }, "VoiceItem",
     "word", "exactly one"},
    {"a share text without its format",
     [](Tables& t) { rowsOf(t, "TweetSerifu", "serifu")[1].asValueMap()["word"] = Value("分享"); }, "TweetSerifu",
     "word", "exactly one"},
    {"a story part without music",
     [](Tables& t)
     {
         // Finds the first row of story 3, part 1, and removes its bgm, since the first row of a
         // part must carry the music.
         for (Value& row : rowsOf(t, "StoryInfo", "info"))
         {
             ValueMap& fields = row.asValueMap();
             if (fields["story"].asInt() == 3 && fields["oped"].asInt() == 1)
             {
                 fields.erase("bgm");
                 return;
             }
         }
     },
     "StoryInfo", "bgm", "first row of a part"},
    {"a chapter without its ending",
     [](Tables& t)
     {
         // Removes every row of chapter 6, part 1, so the validator must notice a part that has no
         // rows at all, not just a bad row.
         eraseRows(rowsOf(t, "StoryInfo", "info"),
                   [](ValueMap& row) { return row["story"].asInt() == 6 && row["oped"].asInt() == 1; });
     },
     "StoryInfo", "info", "chapter 6 part 1 has no rows"},
    {"a missing tutorial line",
     [](Tables& t)
     { eraseRows(rowsOf(t, "TutorialItem", "serifu"), [](ValueMap& row) { return row["id"].asInt() == 205; }); },
     "TutorialItem", "id", "205"},
    {"no item 202 for the tutorial",
     [](Tables& t)
     { eraseRows(rowsOf(t, "ItemList", "arr"), [](ValueMap& row) { return row["shop_id"].asInt() == 202; }); },
     "ItemList", "shop_id", "item 202"},
    {"a time item as the free first item",
     [](Tables& t)
     {
         ValueVector& items = rowsOf(t, "ItemList", "arr");
         // Moves the item at index 5 to the front; the expected message says that item is not an
         // egg, so it cannot be the free first item.
         std::swap(items[0], items[5]);
     },
     "ItemList", "shop_id", "must be an egg"},
    {"no mission for chapter 4",
     [](Tables& t)
     { eraseRows(rowsOf(t, "MissionInfo", "info"), [](ValueMap& row) { return row["story_memo"].asInt() == 4; }); },
     "MissionInfo", "story_memo", "chapter 4"},
    {"a first-chapter mission for a creature of another aquarium",
     [](Tables& t) { rowsOf(t, "MissionInfo", "info")[0].asValueMap()["trevanid"] = Value(ValueVector{Value("38")}); },
     "MissionInfo", "trevanid", "cannot be drawn by chapter 1"},
    {"a voice type without lines",
     [](Tables& t)
     { eraseRows(rowsOf(t, "VoiceItem", "voice"), [](ValueMap& row) { return row["typeno"].asInt() / 1000 == 304; }); },
     "VoiceItem", "typeno", "voice type 304 has no line"},
    {"a voice id without a row",
     [](Tables& t)
     { eraseRows(rowsOf(t, "VoiceItem", "voice"), [](ValueMap& row) { return row["id"].asInt() == 36; }); },
     "VoiceItem", "id", "no row for voice 36"},
    {"a heroine line with another voice than its id's",
     [](Tables& t) { rowWith(rowsOf(t, "SerifuItem", "serifu"), "id", 4)["typeno"] = Value("301001"); }, "SerifuItem",
     "typeno", "voice 4 is 302001"},
    {"an evolving stage that dies before the slowest tank grows it",
     [](Tables& t) { rowsOf(t, "TrevanidInfo", "status")[1].asValueMap().erase("death_time"); }, "TrevanidInfo",
     "death_time", "dies before it can evolve"},
    {"nine chapters of love points", [](Tables& t) { rowsOf(t, "EXP", "exp").pop_back(); }, "EXP", "exp", "9 rows"},
    {"an aquarium named apart from its title plate",
     [](Tables& t) { rowsOf(t, "AquariumInfo", "info")[1].asValueMap()["name"] = Value("别的名字"); }, "AquariumInfo",
     "name", "title plate"},
    {"a keyword that is not in its line",
     [](Tables& t)
     {
         ValueMap& row = rowWith(rowsOf(t, "TutorialItem", "serifu"), "id", 102);
         row["keyword"].asValueVector()[0].asValueMap()["strong_word"] = Value("商店");
     },
     "TutorialItem", "keyword", "not in the line"},
    {"a creature of another rarity than its art",
     [](Tables& t) { rowsOf(t, "TrevanidLastInfo", "status")[2].asValueMap()["rareLv"] = Value(2); },
     "TrevanidLastInfo", "rareLv", "the art draws creature 2"},
    {"an item the art has no icon for",
     [](Tables& t) { rowsOf(t, "ItemList", "arr")[9].asValueMap()["shop_id"] = Value(205); }, "ItemList", "shop_id",
     "the art draws icons for"},
    {"a missing localized string", [](Tables& t) { t["Localizable"].erase("loading"); }, "Localizable", "loading",
     "missing"},
    // Values the game does arithmetic with, outside what it can play.
    {"a stirring speed of a million", [](Tables& t) { levelsOf(t, 1)[3].asValueMap()["mazeru"] = Value(1000000.0); },
     "AquariumInfo", "mazeru", "no number in 0..10"},
    {"a tank level that takes a year", [](Tables& t) { levelsOf(t, 0)[0].asValueMap()["time"] = Value(31536000); },
     "AquariumInfo", "time", "no number in 1..86400"},
    {"a time item worth a year",
     [](Tables& t) { rowWith(rowsOf(t, "ItemList", "arr"), "shop_id", 204)["time"] = Value(31536000); }, "ItemList",
     "time", "no number in 1..86400"},
    {"a life of a million days",
     [](Tables& t) { rowsOf(t, "TrevanidInfo", "status")[2].asValueMap()["death_time"] = Value(8.64e10); },
     "TrevanidInfo", "death_time", "no number in"},
    {"a growth time of a million days",
     [](Tables& t) { rowsOf(t, "TrevanidInfo", "status")[4].asValueMap()["growth_time"] = Value(8.64e10); },
     "TrevanidInfo", "growth_time", "no number in -1..86400"},
    {"a voice that lasts a day",
     [](Tables& t) { rowWith(rowsOf(t, "VoiceItem", "voice"), "id", 3)["time"] = Value("86400"); }, "VoiceItem", "time",
     "no number in 0.1..60"},
    {"a story line that waits forever",
     [](Tables& t)
     {
         for (Value& row : rowsOf(t, "StoryInfo", "info"))
         {
             if (row.asValueMap().count("waitTime"))
             {
                 row.asValueMap()["waitTime"] = Value("inf");
                 return;
             }
         }
     },
     "StoryInfo", "waitTime", "no number in 0..60"},
    {"a heroine line that waits for NaN seconds",
     [](Tables& t) { rowWith(rowsOf(t, "SerifuItem", "serifu"), "id", -1)["waitTime"] = Value("nan"); }, "SerifuItem",
     "waitTime", "no number in 0..60"},
    {"a mission asking for a million rare creatures",
     [](Tables& t) { rowsOf(t, "MissionInfo", "info")[1].asValueMap()["rare"] = Value(ValueVector{Value("1000000")}); },
     "MissionInfo", "rare", "not a count 0..9999"},
    {"love points past what an int holds",
     [](Tables& t) { rowsOf(t, "EXP", "exp")[0].asValueMap()["story1"] = Value("99999999999"); }, "EXP", "story1",
     "not an integer text"},
};

// Runs AreRefused once for each kBreakages entry, and each run starts from freshly loaded tables.
INSTANTIATE_TEST_SUITE_P(Rules, BrokenTables, ::testing::ValuesIn(kBreakages));

// Counts matches by message alone, in any table, so a chain reported twice would count 2.
size_t countReports(const std::vector<content::TableProblem>& problems, const std::string& words)
{
    size_t n = 0;
    for (const content::TableProblem& problem : problems)
        n += problem.message.find(words) != std::string::npos ? 1 : 0;
    return n;
}

/// The growth table with one more chain: `length` stages from 1000 on, each growing into the next, the last
/// naming `end`.
void addChain(Tables& tables, int length, int end)
{
    // For example, length 3 and end 104 append 1000→1001→1002→104. Each stage never dies
    // (death_time -1) and grows after 60.
    ValueVector& stages = rowsOf(tables, "TrevanidInfo", "status");
    for (int i = 0; i < length; ++i)
    {
        const int id = 1000 + i;
        stages.push_back(Value(ValueMap{{"id", Value(id)},
                                        {"next_id", Value(i + 1 < length ? id + 1 : end)},
                                        {"death_time", Value(-1)},
                                        {"growth_time", Value(60)}}));
    }
}

// Each chain is followed once: a long chain that breaks is reported once, at the break, not from every stage
// that leads to it.
TEST_F(ValidateTest, ALongBrokenChainIsReportedOnce)
{
    // Each pass starts from a copy of the shipped tables, so the first chain does not remain in
    // the second pass.
    const Tables shipped = m_tables;
    // End 99999 names a stage that is not there, and end 1000 leads back to the chain's own first
    // stage; each must give one problem out of 900 stages.
    for (const auto& [end, words] : {std::pair<int, const char*>{99999, "names stage 99999, which the table lacks"},
                                     {1000, "the chain comes back to stage 1000"}})
    {
        SCOPED_TRACE(words);
        m_tables = shipped;
        addChain(m_tables, 900, end);
        writeAll();
        const auto problems = validate();
        // describe is cut to 2000 characters so that a failure which reports all 900 stages still
        // gives a message of readable size.
        EXPECT_EQ(countReports(problems, words), 1u) << describe(problems).substr(0, 2000);
        EXPECT_EQ(problems.size(), 1u) << describe(problems).substr(0, 2000);
    }
}

// A table longer than the game holds is refused before the rules read it, so a version of a hundred thousand
// stages costs a count, not the loading screen.
TEST_F(ValidateTest, MoreRowsThanTheGameHoldsAreRefused)
{
    // Adds just enough stages to bring the growth table to exactly 1000 rows, ending at stage 104,
    // and that must still pass.
    addChain(m_tables, 1000 - static_cast<int>(rowsOf(m_tables, "TrevanidInfo", "status").size()), 104);
    writeAll();
    const auto fits = validate();
    EXPECT_TRUE(fits.empty()) << "1000 stages\n" << describe(fits).substr(0, 2000);
    addChain(m_tables, 1, 104);
    // addChain numbers from 1000 again, so the new row would repeat id 1000; renaming it to 5000
    // leaves the 1001st row as the only fault.
    rowsOf(m_tables, "TrevanidInfo", "status").back().asValueMap()["id"] = Value(5000);
    writeAll();
    const auto problems = validate();
    EXPECT_TRUE(reports(problems, "TrevanidInfo", "status", "1001 rows; the game holds at most 1000"))
        << describe(problems);
    // Exactly one problem: once the row count is refused, no other rule reports anything about the
    // rows.
    EXPECT_EQ(problems.size(), 1u) << describe(problems);
}

// A frame draws only when it has pixels, lies inside its image, and its offset (and the source rectangle a
// packer writes beside it) keeps the region inside its untrimmed size: the sprite is that size, the region drawn
// at its centre moved by the offset.
TEST(SheetProblemTest, EveryFrameMustDrawInsideItsImageAndItsUntrimmedSize)
{
    // Builds a sheet with a single frame called "icon" and the given metadata format.
    auto sheet = [](int format, ValueMap frame)
    {
        return ValueMap{{"frames", Value(ValueMap{{"icon", Value(std::move(frame))}})},
                        {"metadata", Value(ValueMap{{"format", Value(format)}})}};
    };
    // A format 1 or 2 frame: region, offset, untrimmed size, and further keys.
    auto packed = [](const char* frame, const char* offset, const char* sourceSize, ValueMap more = {})
    {
        more["frame"] = Value(frame);
        more["offset"] = Value(offset);
        more["sourceSize"] = Value(sourceSize);
        return more;
    };
    // An 8 x 8 format 0 region at (x, y), with only the x offset and untrimmed width varying
    // between cases.
    auto format0 = [](float x, float y, float offsetX, float originalWidth)
    {
        return ValueMap{{"x", Value(x)},
                        {"y", Value(y)},
                        {"width", Value(8)},
                        {"height", Value(8)},
                        {"offsetX", Value(offsetX)},
                        {"offsetY", Value(0)},
                        {"originalWidth", Value(originalWidth)},
                        {"originalHeight", Value(8)}};
    };
    auto format3 = [](const char* textureRect, const char* offset, const char* sourceSize)
    {
        ValueMap frame{{"textureRect", Value(textureRect)}, {"spriteSize", Value("{8,8}")}};
        // An empty string leaves the key out, which is how the "no untrimmed size" cases are
        // built.
        if (*offset)
            frame["spriteOffset"] = Value(offset);
        if (*sourceSize)
            frame["spriteSourceSize"] = Value(sourceSize);
        return frame;
    };
    const Value rotated(true);
    const struct
    {
        const char* name;
        ValueMap sheet;
        // Worked numbers against the 256 x 256 texture: 192 + 64 = 256 touches the right edge and
        // draws, while 193 goes one pixel past. Rotated, the 200 x 64 region takes 200 rows, and
        // 100 + 200 > 256. A 96 region in a 100 untrimmed size has 2 px of room on each side, so
        // offset 2 fits and 3 does not. With offset {0,-2} the region sits at x = 2 and y = 2 + 2
        // = 4, which is the matching source rectangle.
        bool draws;
    } cases[] = {
        {"format 2, inside", sheet(2, packed("{{64,0},{64,128}}", "{0,0}", "{64,128}")), true},
        {"format 2, to the far edge", sheet(2, packed("{{192,128},{64,128}}", "{0,0}", "{64,128}")), true},
        {"format 2, one pixel past", sheet(2, packed("{{193,0},{64,128}}", "{0,0}", "{64,128}")), false},
        {"format 2, 40000 px out", sheet(2, packed("{{40000,40000},{64,64}}", "{0,0}", "{64,64}")), false},
        {"format 2, rotated past the bottom",
         sheet(2, packed("{{0,100},{200,64}}", "{0,0}", "{200,64}", {{"rotated", rotated}})), false},
        {"format 2, unrotated inside",
         sheet(2, packed("{{0,100},{200,64}}", "{0,0}", "{200,64}", {{"rotated", Value(false)}})), true},
        {"format 1, negative origin", sheet(1, packed("{{-1,0},{8,8}}", "{0,0}", "{8,8}")), false},
        {"format 1, NaN", sheet(1, packed("{{nan,0},{8,8}}", "{0,0}", "{8,8}")), false},
        {"format 2, 0 x 0", sheet(2, packed("{{0,0},{0,0}}", "{0,0}", "{0,0}")), false},
        {"format 2, no width", sheet(2, packed("{{0,0},{0,8}}", "{0,0}", "{8,8}")), false},
        {"format 2, negative height", sheet(2, packed("{{0,8},{8,-8}}", "{0,0}", "{8,8}")), false},
        {"format 2, offset 40000 points", sheet(2, packed("{{0,0},{96,96}}", "{40000,40000}", "{100,100}")), false},
        {"format 2, offset to the corner", sheet(2, packed("{{0,0},{96,96}}", "{2,-2}", "{100,100}")), true},
        {"format 2, offset a pixel past", sheet(2, packed("{{0,0},{96,96}}", "{3,0}", "{100,100}")), false},
        {"format 2, NaN offset", sheet(2, packed("{{0,0},{96,96}}", "{nan,0}", "{100,100}")), false},
        {"format 2, no untrimmed size", sheet(2, packed("{{0,0},{96,96}}", "{0,0}", "")), false},
        {"format 2, untrimmed smaller", sheet(2, packed("{{0,0},{96,96}}", "{0,0}", "{95,96}")), false},
        {"format 2, infinite untrimmed", sheet(2, packed("{{0,0},{96,96}}", "{0,0}", "{inf,96}")), false},
        {"format 2, untrimmed 1e30", sheet(2, packed("{{0,0},{96,96}}", "{0,0}", "{1e30,1e30}")), false},
        {"format 2, untrimmed 16384", sheet(2, packed("{{0,0},{96,96}}", "{0,0}", "{16384,16384}")), true},
        {"format 2, source rectangle as the offset says",
         sheet(2, packed("{{0,0},{96,96}}", "{0,-2}", "{100,100}", {{"sourceColorRect", Value("{{2,4},{96,96}}")}})),
         true},
        {"format 2, source rectangle elsewhere",
         sheet(2, packed("{{0,0},{96,96}}", "{0,-2}", "{100,100}", {{"sourceColorRect", Value("{{0,0},{96,96}}")}})),
         false},
        {"format 2, source rectangle of another size",
         sheet(2, packed("{{0,0},{96,96}}", "{0,0}", "{100,100}", {{"sourceColorRect", Value("{{2,2},{0,0}}")}})),
         false},
        {"format 2, source rectangle outside",
         sheet(2, packed("{{0,0},{96,96}}", "{0,0}", "{100,100}",
                         {{"sourceColorRect", Value("{{40002,40002},{96,96}}")}})),
         false},
        {"format 0, past the right", sheet(0, format0(250, 0, 0, 8)), false},
        {"format 0, inside", sheet(0, format0(248, 0, 0, 8)), true},
        {"format 0, negative untrimmed width", sheet(0, format0(0, 0, 1, -10)), true},
        {"format 0, offset out", sheet(0, format0(0, 0, 40000, 10)), false},
        {"format 3, sprite past the bottom", sheet(3, format3("{{0,250},{8,8}}", "{0,0}", "{8,8}")), false},
        {"format 3, inside", sheet(3, format3("{{0,248},{8,8}}", "{1,-1}", "{10,10}")), true},
        {"format 3, no untrimmed size", sheet(3, format3("{{0,0},{8,8}}", "{0,0}", "")), false},
        {"format 3, offset out", sheet(3, format3("{{0,0},{8,8}}", "{0,-40000}", "{10,10}")), false},
        {"format 7", sheet(7, packed("{{0,0},{8,8}}", "{0,0}", "{8,8}")), false},
        {"no frames", ValueMap{{"frames", Value(ValueMap{})}}, false},
        {"a frame that is not a dictionary", ValueMap{{"frames", Value(ValueMap{{"icon", Value("{{0,0},{8,8}}")}})}},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The texture size given is 256 x 256, and the bound for each case above is worked out
        // from it.
        const std::string problem = ::TableValidator::sheetProblem(c.sheet, 256, 256);
        // An empty string means the frame draws; otherwise the string is the reason, shown when
        // the case fails.
        EXPECT_EQ(problem.empty(), c.draws) << problem;
    }
}

// A resources root with every file, frame and sound the rows name, and the system's CJK faces as the fonts.
class TreeTest : public ValidateTest
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP inside SetUp skips the test body as well when either Noto CJK face is
        // missing.
        ValidateTest::SetUp();
        const std::string bold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
        const std::string regular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
        if (!std::filesystem::exists(bold) || !std::filesystem::exists(regular))
            GTEST_SKIP() << "fonts-noto-cjk is not installed";
        m_tree = m_dir.file("tree/");
        content::TableValidator survey(resources());
        // The survey over the real resources must pass before its named resources are used to
        // build the tree.
        ASSERT_TRUE(survey.validate().empty());
        ValueMap frames;
        for (const content::NamedResource& resource : survey.namedResources())
        {
            switch (resource.kind)
            {
            case content::NamedResource::Kind::Sound:
                // Sounds go in the root of the tree with a one-byte body, since only their
                // existence is checked here.
                touch(m_tree + resource.name);
                break;
            case content::NamedResource::Kind::Image:
            case content::NamedResource::Kind::Font:
                // Each image or font name gets a PNG header in both folders, and the hd size is
                // double the sd size.
                png(m_tree + "sd/" + resource.name, 670, 1000);
                png(m_tree + "hd/" + resource.name, 1340, 2000);
                break;
            case content::NamedResource::Kind::Frame:
                // Each named frame gets an empty entry, and a single All.plist in each folder
                // lists them all.
                frames[resource.name] = Value(ValueMap());
                break;
            }
        }
        for (const char* folder : {"sd/", "hd/"})
            ASSERT_TRUE(
                files()->writeValueMapToFile(ValueMap{{"frames", Value(frames)}}, m_tree + folder + "All.plist"));
        files()->createDirectory(m_tree + "fonts/");
        // The fonts are reached through symlinks under the game's font names, so the glyph checks
        // read the system faces.
        std::filesystem::create_symlink(bold, m_tree + "fonts/GameSans-Heavy.ttf");
        std::filesystem::create_symlink(regular, m_tree + "fonts/GameSans-Medium.ttf");
    }

    static void touch(const std::string& path)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // One byte is written; the parent folders are created first, because names may include
        // subfolders.
        std::ofstream(path, std::ios::binary) << "x";
    }

    // Just the signature and header of a PNG: the size is all the checks read.
    static void png(const std::string& path, uint32_t width, uint32_t height)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The 8-byte PNG signature, then the IHDR chunk's length (13) and type; bytes 16 to 23
        // receive the width and height.
        unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        for (int i = 0; i < 4; ++i)
        {
            // Stored big-endian: for example 670 = 0x29E gives the bytes 0, 0, 0x02, 0x9E.
            header[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
            header[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
        }
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof(header));
    }

    std::string m_tree;
};

TEST_F(TreeTest, FindsEveryNamedResource)
{
    const auto problems = validate(m_tree);
    EXPECT_TRUE(problems.empty()) << describe(problems);
}

TEST_F(TreeTest, RefusesAMissingVoiceFile)
{
    std::filesystem::remove(m_tree + "302001.caf");
    const auto problems = validate(m_tree);
    EXPECT_TRUE(reports(problems, "VoiceItem", "typeno", "sound 302001.caf")) << describe(problems);
}

TEST_F(TreeTest, RefusesAMissingHeroineVoice)
{
    std::filesystem::remove(m_tree + "700003.caf");
    const auto problems = validate(m_tree);
    EXPECT_TRUE(reports(problems, "SerifuItem", "typeno", "sound 700003.caf")) << describe(problems);
}

TEST_F(TreeTest, RefusesAMissingCostume)
{
    std::filesystem::remove(m_tree + "hd/c_600.png");
    const auto problems = validate(m_tree);
    EXPECT_TRUE(reports(problems, "StoryInfo", "flash", "image c_600.png")) << describe(problems);
}

TEST_F(TreeTest, RefusesACostumeOfAnotherSize)
{
    // Overwrites only the sd copy with a width of 600 instead of 670, so the size check must
    // compare each folder's image.
    png(m_tree + "sd/c_300.png", 600, 1000);
    const auto problems = validate(m_tree);
    EXPECT_TRUE(reports(problems, "StoryInfo", "chara", "c_300.png is 600x1000")) << describe(problems);
}

TEST_F(TreeTest, RefusesAMissingFrame)
{
    // Only the sd sheet loses the frame; the hd sheet still has it, so the sd lookup alone must be
    // refused.
    ValueMap sheet = files()->getValueMapFromFile(m_tree + "sd/All.plist");
    sheet["frames"].asValueMap().erase("cb_frame_136");
    ASSERT_TRUE(files()->writeValueMapToFile(sheet, m_tree + "sd/All.plist"));
    const auto problems = validate(m_tree);
    EXPECT_TRUE(reports(problems, "TrevanidLastInfo", "id", "frame cb_frame_136")) << describe(problems);
}

TEST_F(TreeTest, RefusesAFontWithoutAGlyph)
{
    // A Latin-only face cannot draw the Chinese texts.
    const std::string latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(latin))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // The old link is removed first, because create_symlink fails when the path already exists.
    std::filesystem::remove(m_tree + "fonts/GameSans-Medium.ttf");
    std::filesystem::create_symlink(latin, m_tree + "fonts/GameSans-Medium.ttf");
    const auto problems = validate(m_tree);
    ASSERT_FALSE(problems.empty());
    // The font problem must come first and name the font table and the linked path as its row.
    EXPECT_EQ(problems.front().table, "fonts");
    EXPECT_EQ(problems.front().row, "fonts/GameSans-Medium.ttf");
}

} // namespace
