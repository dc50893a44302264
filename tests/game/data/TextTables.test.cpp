/*
 * Checks the text-table wrappers against small tables written through the data fixture. Each test
 * writes plist tables by name and root key, creates the wrapper, and checks which rows its lookups
 * and random picks return. A random pick is judged by the set of values seen over many draws, so a
 * test passes only if every allowed row comes up and no other row does. For some picks, the
 * current chapter in game settings decides which rows may be returned.
 */
#include "engine/core/__String.h"

#include "game/data/MissionDM.h"
#include "game/data/PushDM.h"
#include "game/data/SerifuDM.h"
#include "game/data/StoryInfoDM.h"
#include "game/data/TutorialDM.h"
#include "game/data/TweetSerifuDM.h"
#include "game/data/VoiceDM.h"

#include "support/LogCapture.h"
#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using test::row;

namespace
{

class TextTablesTest : public test::DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // A fixed seed makes the 200 draws in picks repeat the same way on each run, so a set that
        // misses a row fails every time or never.
        GSUtil::getInstance()->seedRandom(5);
    }

    void atChapter(int chapter) { GameSettings::getInstance()->setCurrentStoryID(chapter); }

    // The values of `field` over many picks.
    static std::set<std::string> picks(const std::function<engine::__Dictionary*()>& pick, const char* field)
    {
        std::set<std::string> seen;
        for (int i = 0; i < 200; ++i)
        {
            engine::__Dictionary* found = pick();
            // A null pick is recorded as "<null>", and a row whose field is missing or not a
            // string is recorded as "<absent>", so both show up in the compared set.
            if (!found)
            {
                seen.insert("<null>");
                continue;
            }
            auto* value = dynamic_cast<engine::__String*>(found->objectForKey(field));
            seen.insert(value ? value->getString() : "<absent>");
        }
        return seen;
    }
};

TEST_F(TextTablesTest, HeroineLinesFollowTheChaptersTier)
{
    ValueVector rows;
    int word = 0;
    // Each tier 0, 3 and 6 gets two rows: one with id -1 and a word "0", "1" or "2", and one with
    // id 10 plus the love value and no word.
    for (int love : {0, 3, 6})
    {
        rows.push_back(Value(row({{"id", Value(-1)}, {"love", Value(love)}, {"word", Value(std::to_string(word++))}})));
        rows.push_back(Value(row({{"id", Value(10 + love)}, {"love", Value(love)}})));
    }
    writeResourceTable("SerifuItem", ValueMap{{"serifu", Value(rows)}});
    SerifuDM* lines = SerifuDM::create();
    auto tier = [lines] { return lines->getRandomTierSerifu(); };
    auto ordinary = [lines] { return lines->getRandomSerifu(); };

    // The tier pick returns only rows of the highest tier at or below the chapter: chapter 4 gives
    // love 3, chapter 7 gives 6, and chapters 0 and 2 give 0. Below every tier, it returns null.
    const std::pair<int, std::set<std::string>> tierCases[] = {{4, {"3"}}, {7, {"6"}}, {2, {"0"}},
                                                               {0, {"0"}}, {6, {"6"}}, {-1, {"<null>"}}};
    for (const auto& [chapter, loves] : tierCases)
    {
        atChapter(chapter);
        EXPECT_EQ(picks(tier, "love"), loves) << chapter;
    }
    // The ordinary pick spreads over every tier at or below the chapter: chapter 4 draws from 0
    // and 3, chapter 9 from all three, and chapter -2 from none.
    const std::pair<int, std::set<std::string>> ordinaryCases[] = {
        {4, {"0", "3"}}, {2, {"0"}}, {9, {"0", "3", "6"}}, {-2, {"<null>"}}};
    for (const auto& [chapter, loves] : ordinaryCases)
    {
        atChapter(chapter);
        EXPECT_EQ(picks(ordinary, "love"), loves) << chapter;
    }
    EXPECT_NE(lines->getData()->objectForKey("serifu"), nullptr);
}

TEST_F(TextTablesTest, VoicesByTypeAndChapter)
{
    writeResourceTable("VoiceItem",
                       ValueMap{{"voice", Value(ValueVector{
                                              Value(row({{"id", Value(1)}, {"typeno", Value(5)}})),
                                              Value(row({{"id", Value(2)}, {"typeno", Value(5)}, {"love", Value(3)}})),
                                              Value(row({{"id", Value(3)}, {"typeno", Value(3000)}})),
                                              Value(row({{"id", Value(4)}, {"typeno", Value(3999)}})),
                                              Value(row({{"id", Value(5)}, {"typeno", Value(4000)}})),
                                              Value(row({{"id", Value(6)}, {"typeno", Value(2999)}})),
                                              Value(row({{"id", Value(7)}})),
                                          })}});
    VoiceDM* voices = VoiceDM::create();
    auto byType = [voices] { return voices->getRandomVoiceByType(5); };
    auto byRange = [voices] { return voices->getRandomVoiceByTypeRange(3); };

    // Row 1 has no love value and becomes a pick only from chapter 1. Row 2, with love 3, joins at
    // chapter 3, and chapter 0 gives nothing.
    atChapter(0);
    EXPECT_EQ(picks(byType, "id"), (std::set<std::string>{"<null>"}));
    atChapter(1);
    EXPECT_EQ(picks(byType, "id"), (std::set<std::string>{"1"}));
    atChapter(3);
    EXPECT_EQ(picks(byType, "id"), (std::set<std::string>{"1", "2"}));
    // Range 3 takes typeno 3000 through 3999, so rows 3 and 4 qualify, while 2999, 4000 and the
    // row without typeno do not.
    EXPECT_EQ(picks(byRange, "id"), (std::set<std::string>{"3", "4"}));
    EXPECT_EQ(voices->getRandomVoiceByTypeRange(-1), nullptr);

    ASSERT_NE(voices->getVoiceById(4), nullptr);
    // The number written for typeno reads back as a string.
    EXPECT_EQ(static_cast<engine::__String*>(voices->getVoiceById(4)->objectForKey("typeno"))->getString(), "3999");
    EXPECT_EQ(voices->getVoiceById(99), nullptr);
}

TEST_F(TextTablesTest, ShareTutorialAndReminderTexts)
{
    // The placeholders are kept as written, and the picks must return both words unchanged.
    writeResourceTable("TweetSerifu", ValueMap{{"serifu", Value(ValueVector{Value(row({{"word", Value("%s!")}})),
                                                                            Value(row({{"word", Value("%s?")}}))})}});
    writeResourceTable("TutorialItem",
                       ValueMap{{"serifu", Value(ValueVector{Value(row({{"id", Value(2)}})),
                                                             Value(row({{"id", Value(2)}, {"word", Value("b")}}))})}});
    ValueVector push;
    for (int i = 0; i < 4; ++i)
        push.push_back(Value(row({{"word", Value("w" + std::to_string(i))}})));
    writeResourceTable("Push", ValueMap{{"status", Value(push)}});

    TweetSerifuDM* share = TweetSerifuDM::create();
    EXPECT_EQ(picks([share] { return share->getRandomSerifu(); }, "word"), (std::set<std::string>{"%s!", "%s?"}));
    TutorialDM* tutorial = TutorialDM::create();
    ASSERT_NE(tutorial->getSerifuById(2), nullptr);
    // Two rows share id 2, and the lookup returns the first one, which has no word.
    EXPECT_EQ(tutorial->getSerifuById(2)->objectForKey("word"), nullptr);
    EXPECT_EQ(tutorial->getSerifuById(3), nullptr);

    PushDM* reminders = PushDM::create();
    // Push rows are looked up by position in the status list: 3 is the fourth row, while 4 and -1
    // fall outside and give an empty map, each logging one problem.
    EXPECT_EQ(reminders->getPushInfo(3).at("word"), Value("w3"));
    test::LogCapture log;
    EXPECT_TRUE(reminders->getPushInfo(4).empty());
    EXPECT_TRUE(reminders->getPushInfo(-1).empty());
    EXPECT_EQ(log.problems().size(), 2u);
}

TEST_F(TextTablesTest, MissingTablesBehaveAsEmpty)
{
    test::LogCapture log;
    atChapter(4);
    EXPECT_EQ(SerifuDM::create()->getRandomSerifu(), nullptr);
    EXPECT_EQ(VoiceDM::create()->getVoiceById(1), nullptr);
    EXPECT_EQ(TweetSerifuDM::create()->getRandomSerifu(), nullptr);
    EXPECT_EQ(TutorialDM::create()->getSerifuById(1), nullptr);
    EXPECT_TRUE(PushDM::create()->getPushInfo(0).empty());
    EXPECT_EQ(MissionDM::create()->getMissionInfo(1), nullptr);
    // A missing story table gives an empty list rather than null.
    EXPECT_EQ(StoryInfoDM::create()->getStoryInfoList(1, 0)->count(), 0);
    EXPECT_TRUE(log.contains("SerifuItem.plist not found", engine::LogLevel::Warning));

    // A table without its root key is empty too.
    writeResourceTable("VoiceItem", ValueMap{{"other", Value(ValueVector{Value(row({{"id", Value(1)}}))})}});
    EXPECT_EQ(VoiceDM::create()->getVoiceById(1), nullptr);
}

TEST_F(TextTablesTest, MissionsAndStoryScript)
{
    writeResourceTable(
        "MissionInfo",
        ValueMap{{"info", Value(ValueVector{
                              Value(row({{"story_memo", Value(1)}, {"present_cnt", Value(3)}})),
                              Value(row({{"story_memo", Value(2)}, {"rare", Value(ValueVector{Value(1)})}})),
                          })}});
    ValueVector script;
    // Each triple is story, oped and word. Only the two rows with story 2 and oped 1 match below,
    // and they keep table order, with words "1" then "3".
    const int rows[][3] = {{1, 1, 0}, {2, 1, 1}, {2, 0, 2}, {2, 1, 3}, {3, 1, 4}};
    for (const auto& r : rows)
        script.push_back(
            Value(row({{"story", Value(r[0])}, {"oped", Value(r[1])}, {"word", Value(std::to_string(r[2]))}})));
    writeResourceTable("StoryInfo", ValueMap{{"info", Value(script)}});

    MissionDM* missions = MissionDM::create();
    // getMissionInfo(2) yields the second row, whose rare list survives as an array, and no row
    // answers 5.
    ASSERT_NE(missions->getMissionInfo(2), nullptr);
    EXPECT_NE(dynamic_cast<engine::__Array*>(missions->getMissionInfo(2)->objectForKey("rare")), nullptr);
    EXPECT_EQ(missions->getMissionInfo(5), nullptr);

    engine::__Array* part = StoryInfoDM::create()->getStoryInfoList(2, 1);
    ASSERT_EQ(part->count(), 2);
    auto word = [part](ssize_t i)
    {
        auto* line = static_cast<engine::__Dictionary*>(part->getObjectAtIndex(i));
        return static_cast<engine::__String*>(line->objectForKey("word"))->getString();
    };
    EXPECT_EQ(word(0), "1");
    EXPECT_EQ(word(1), "3");
}

} // namespace
