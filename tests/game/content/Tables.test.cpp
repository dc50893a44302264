/*
 * Checks the game's tables from end to end: the written tables must pass every validation rule,
 * and writing must give one plist per table plus the strings. The row counts and lookups must
 * match what the data managers read, and the voice, mission and text helpers must agree with the
 * tables. All tests use the ContentTest fixture and share its validate, describe, rows, files,
 * resources and writable helpers.
 */
#include "game/content/tables/Tables.h"

#include "game/data/TrevanidDM.h"
#include "game/data/VoiceDM.h"

#include "tests/game/content/ContentFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using engine::ValueMap;

namespace
{

using TablesTest = test::ContentTest;

TEST_F(TablesTest, WrittenTablesPassEveryRule)
{
    // An empty problem list is the pass condition; describe turns any problems into the failure
    // message, so one run lists every broken rule.
    const auto problems = validate();
    EXPECT_TRUE(problems.empty()) << describe(problems);
}

TEST_F(TablesTest, WritesThirteenTablesAndTheStrings)
{
    test::TempDir dir;
    ASSERT_TRUE(content::writeTables(dir.path() + "out"));
    std::set<std::string> written;
    for (const content::TableFile& table : content::buildTables())
    {
        EXPECT_TRUE(files()->isFileExist(dir.path() + "out/" + table.name + ".plist")) << table.name;
        written.insert(table.name);
    }
    EXPECT_EQ(written.size(), 14u);
    EXPECT_TRUE(written.count("Localizable"));
}

TEST_F(TablesTest, RowsAreWhatTheManagersLookUp)
{
    // Each count is the number of entries that rows returns under that table's root key, so adding
    // or removing a row in the data fails here.
    EXPECT_EQ(rows("TrevanidLastInfo", "status").size(), 40u);
    EXPECT_EQ(rows("TrevanidItem", "status").size(), 40u);
    EXPECT_EQ(rows("TrevanidInfo", "status").size(), 5u);
    EXPECT_EQ(rows("AquariumInfo", "info").size(), 4u);
    EXPECT_EQ(rows("ItemList", "arr").size(), 10u);
    EXPECT_EQ(rows("TutorialItem", "serifu").size(), 25u);

    // A creature's kind, name and voice lines, read the way the gift popup reads them.
    engine::RefPtr<TrevanidDM> kinds(TrevanidDM::create());
    const ValueMap kind = kinds->getInfoByTypeno(100);
    EXPECT_EQ(kind.at("name").asString(), "小圆鱼");
    const int voiceType = kind.at("voicetype").asInt();
    // The current story is set to 1 before VoiceDM is created and queried, so the voice lookups
    // below run with that story set.
    GameSettings::getInstance()->setCurrentStoryID(1);
    engine::RefPtr<VoiceDM> voices(VoiceDM::create());
    ASSERT_NE(voices->getRandomVoiceByTypeRange(voiceType), nullptr);
    ASSERT_NE(voices->getRandomVoiceByType(voiceType), nullptr);
    ASSERT_NE(voices->getRandomVoiceByTypeRange(500), nullptr);
}

TEST_F(TablesTest, EveryMissionAsksForAtLeastOneGift)
{
    // The mission list shows one line per element: a 0 would read "0只普通 0只 / 0只".
    const auto chapters = rows("MissionInfo", "info");
    ASSERT_EQ(chapters.size(), 10u);
    for (const engine::Value& value : chapters)
    {
        const ValueMap& row = value.asValueMap();
        const std::string chapter = row.at("story_memo").asString();
        // A chapter may leave out either list; only the elements that are present must be at least
        // 1.
        for (const char* key : {"rare", "trevanid"})
        {
            auto list = row.find(key);
            if (list == row.end())
                continue;
            for (const engine::Value& target : list->second.asValueVector())
            {
                EXPECT_GE(target.asInt(), 1) << "chapter " << chapter << " " << key;
            }
        }
        for (const char* key : {"present_cnt", "zk_comp_cnt", "vo_comp_cnt"})
        {
            auto target = row.find(key);
            if (target != row.end())
            {
                EXPECT_GE(target->second.asInt(), 1) << "chapter " << chapter << " " << key;
            }
        }
    }
}

TEST_F(TablesTest, DownloadedCopiesCarryTheBundleName)
{
    // writeDownloadFixtures writes each downloadable table to its downloaded path, and validation
    // then runs with the writable folder as its second root.
    ASSERT_TRUE(content::writeDownloadFixtures(writable()));
    for (const std::string& table : content::downloadableTables())
        EXPECT_TRUE(files()->isFileExist(downloadedPath(table))) << table;
    const auto problems = validate("", writable());
    EXPECT_TRUE(problems.empty()) << describe(problems);
}

TEST_F(TablesTest, EveryNamedVoiceHasATimedLine)
{
    content::TableValidator validator(resources());
    // validate runs first and must succeed before namedResources is read.
    ASSERT_TRUE(validator.validate().empty());
    const std::vector<content::VoiceLine> lines = content::voiceLines();
    std::set<std::string> names;
    for (const content::VoiceLine& line : lines)
    {
        EXPECT_TRUE(names.insert(line.name).second) << "twice: " << line.name;
        EXPECT_FALSE(line.text.empty()) << line.name;
        EXPECT_EQ(line.text.find('%'), std::string::npos) << line.name;
    }
    size_t voices = 0;
    for (const content::NamedResource& resource : validator.namedResources())
    {
        // rfind(prefix, 0) == 0 is a prefix test, so the BGM music tracks and every non-sound
        // resource are left out.
        if (resource.kind != content::NamedResource::Kind::Sound || resource.name.rfind("BGM", 0) == 0)
            continue;
        ++voices;
        // Drops a four-character extension, so "302001.caf" becomes the stem "302001".
        const std::string stem = resource.name.substr(0, resource.name.size() - 4);
        EXPECT_TRUE(names.count(stem)) << resource.name << " named by " << resource.table << " " << resource.row;
    }
    // Every counted sound has a line (checked above), and the counts match, so no voice line is
    // left unnamed as long as each sound is listed once.
    EXPECT_EQ(voices, names.size());
}

TEST_F(TablesTest, VoiceLengthFollowsTheText)
{
    // One character would give 0.08 s, but 0.5 is expected, so there is a floor. The second text
    // has 12 characters, not 36 UTF-8 bytes, so length is counted in characters. At 0.08 s each,
    // 200 characters would be 16 s, capped at 3.0.
    EXPECT_DOUBLE_EQ(content::voiceSeconds("好"), 0.5);
    EXPECT_DOUBLE_EQ(content::voiceSeconds("今天的天气真好，我们一起"), 12 * 0.08);
    EXPECT_DOUBLE_EQ(content::voiceSeconds(std::string(200, 'a')), 3.0);
}

TEST_F(TablesTest, AllTextsHoldWhatLabelsShow)
{
    const std::vector<std::string> texts = content::allTexts();
    auto holds = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(holds("小圆鱼"));
    EXPECT_TRUE(holds("加载中…"));
    EXPECT_TRUE(holds("初次相遇"));
    EXPECT_TRUE(holds("水族馆")); // a keyword
    EXPECT_FALSE(holds("c_100")); // file names are not texts
    // The list must also be sorted, which is what a binary search over it would need.
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
}

} // namespace
