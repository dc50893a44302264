/*
 * Checks how MissionList::build turns the chapter, the affection points, the mission save counters
 * and the creature and voice dictionaries into ordered mission lines, how percentOf truncates, and
 * when isChapterCleared reports a chapter done. The fixture writes the mission tables once per
 * test, and writeFullRow then replaces the info table with a single chapter-3 row. Each test sets
 * the settings and counters it needs before it calls build or isChapterCleared, so the results
 * depend only on that state.
 */
#include "game/screens/mission/MissionList.h"

#include "game/screens/StoryFixture.h"

#include <gtest/gtest.h>

namespace
{

class MissionListTest : public test::StoryTest
{
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        // A fatal failure in the story setup leaves no usable data files, so the mission tables
        // are not written on top of it.
        if (HasFatalFailure())
            return;
        writeMissionTables();
    }

    /// A chapter-3 row with every kind of mission.
    void writeFullRow(const std::vector<std::string>& rare)
    {
        // In the expectations below, present_cnt 8 becomes the "gift 8 creatures" target,
        // zk_comp_cnt 98 the creature-collection target and vo_comp_cnt 100 the voice target.
        engine::ValueMap row =
            test::textRow({{"story_memo", "3"}, {"present_cnt", "8"}, {"zk_comp_cnt", "98"}, {"vo_comp_cnt", "100"}})
                .asValueMap();
        engine::ValueVector targets;
        for (const std::string& target : rare)
            targets.push_back(engine::Value(target));
        // Each entry of the rare list gives one line in list order: {"2", "1"} yields the "2只普通"
        // line and then the "1只RARE" line.
        row["rare"] = engine::Value(targets);
        // A single trevanid entry gives the last line, a one-gift mission.
        row["trevanid"] = engine::Value(engine::ValueVector{engine::Value("2")});
        writeTable("MissionInfo", "info", {engine::Value(row)});
    }

    // Collecting the titles lets a whole order be compared in one assertion, so a misplaced line
    // shows the full list on failure.
    static std::vector<std::string> titles(const std::vector<MissionList::Line>& lines)
    {
        std::vector<std::string> out;
        for (const MissionList::Line& line : lines)
            out.push_back(line.title);
        return out;
    }
};

TEST_F(MissionListTest, TheAffectionLineComesFirst)
{
    struct Case
    {
        int chapter;
        int love;
        const char* title;
        const char* progress;
        const char* icon;
        bool done;
    };
    // Love 99 is not enough and 100 marks the line done. In these expectations the icon name ends
    // in 00 while a line is pending and in 01 once it is done. Chapter 10 takes the final-chapter
    // title, and love 0 shows 0%.
    for (const Case& c : {Case{3, 99, "第3话100%", "99%", "icon_mission_100.png", false},
                          Case{3, 100, "第3话100%", "100%", "icon_mission_101.png", true},
                          Case{10, 0, "最终话100%", "0%", "icon_mission_100.png", false}})
    {
        SCOPED_TRACE(c.title);
        settings()->setStoryID(c.chapter);
        settings()->setLovePoint(c.love);
        const std::vector<MissionList::Line> lines = MissionList::build();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].title, c.title);
        EXPECT_EQ(lines[0].progress, c.progress);
        EXPECT_EQ(lines[0].icon, c.icon);
        EXPECT_EQ(lines[0].done, c.done);
    }
    settings()->setStoryID(3);
    // An empty info table still gives the affection line, so build never returns an empty list
    // here.
    writeTable("MissionInfo", "info", {});
    EXPECT_EQ(MissionList::build().size(), 1u) << "no row: the affection line alone";
}

TEST_F(MissionListTest, LinesInFixedOrderWithTheirProgress)
{
    settings()->setStoryID(3);
    writeFullRow({"2", "1"});
    // Nine gifts against a target of 8 shows "9只 / 8只" without clamping and still counts as done.
    MissionSaveData::getInstance()->setPresentCnt(9);
    MissionSaveData::getInstance()->setRareCnt(1, 1);
    MissionSaveData::getInstance()->setRareCnt(2, 1);
    MissionSaveData::getInstance()->setTrevanidCnt(1, 1);
    // With 39 of 40 creatures collected, the rate is 97.5, which truncates to 97 and stays below
    // the 98 target.
    for (int id = 0; id < 39; ++id)
        ZukanDM::getInstance()->getDict()->setObject(engine::__String::create("1"),
                                                     engine::StringUtils::format("ZukanID_%d", id));
    // The test expects these 37 voice entries to count as the full voice set, shown as 100%.
    for (int id = 0; id < 37; ++id)
        VoiceZukanDM::getInstance()->getDict()->setObject(engine::__String::create("0"),
                                                          engine::StringUtils::format("ZukanID_%d", id));

    const std::vector<MissionList::Line> lines = MissionList::build();
    EXPECT_EQ(titles(lines), (std::vector<std::string>{"第3话100%", "赠送を8只生物", "生物图鉴收集率98%",
                                                       "语音收集率100%", "2只普通", "1只RARE", "赠送一只海星"}));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1].progress, "9只 / 8只");
    EXPECT_TRUE(lines[1].done);
    EXPECT_EQ(lines[2].progress, "97%") << "39 of 40";
    EXPECT_FALSE(lines[2].done);
    EXPECT_EQ(lines[2].icon, "icon_mission_500.png");
    EXPECT_EQ(lines[3].progress, "100%") << "all 37 voices";
    EXPECT_TRUE(lines[3].done);
    EXPECT_EQ(lines[3].icon, "icon_mission_401.png");
    EXPECT_EQ(lines[4].progress, "1只 / 2只");
    EXPECT_FALSE(lines[4].done);
    EXPECT_EQ(lines[5].progress, "1只 / 1只");
    EXPECT_TRUE(lines[5].done);
    EXPECT_EQ(lines[5].icon, "icon_mission_301.png");
    EXPECT_EQ(lines[6].progress, "1只 / 1只") << "done after the first gift of that creature";
    EXPECT_TRUE(lines[6].done);
    EXPECT_EQ(lines[6].index, 1);
    EXPECT_EQ(lines[6].rareLv, 1);
}

TEST_F(MissionListTest, PercentagesTruncateInSinglePrecision)
{
    struct Case
    {
        int collected;
        float total;
        int percent;
    };
    // Truncation rather than rounding: 39/40 gives 97.5 and shows 97, 1/40 gives 2.5 and shows 2,
    // 29/40 gives 72.5 and shows 72, and 36/37 gives about 97.3 and shows 97.
    for (const Case& c : {Case{39, 40.0f, 97}, Case{40, 40.0f, 100}, Case{1, 40.0f, 2}, Case{29, 40.0f, 72},
                          Case{37, 37.0f, 100}, Case{36, 37.0f, 97}, Case{1, 37.0f, 2}, Case{0, 37.0f, 0}})
        EXPECT_EQ(MissionList::percentOf(c.collected, c.total), c.percent) << c.collected << "/" << c.total;
}

TEST_F(MissionListTest, TheChapterIsClearedWhenLoveIsFullAndEveryMissionDone)
{
    settings()->setStoryID(3);
    // A single rare target of "0" needs no catch, so that mission is complete with no counter set.
    writeFullRow({"0"});
    for (int id = 0; id < 40; ++id)
        ZukanDM::getInstance()->getDict()->setObject(engine::__String::create("1"),
                                                     engine::StringUtils::format("ZukanID_%d", id));
    for (int id = 0; id < 37; ++id)
        VoiceZukanDM::getInstance()->getDict()->setObject(engine::__String::create("1"),
                                                          engine::StringUtils::format("ZukanID_%d", id));
    // Eight gifts exactly meets the present_cnt target of 8.
    MissionSaveData::getInstance()->setPresentCnt(8);
    MissionSaveData::getInstance()->setTrevanidCnt(1, 1);
    settings()->setLovePoint(99);
    EXPECT_FALSE(MissionList::isChapterCleared());
    settings()->setLovePoint(100);
    EXPECT_TRUE(MissionList::isChapterCleared()) << "a rarity target of 0 is done at once";
    // Setting the trevanid count back to 0 reopens the gift mission, so a full love gauge alone
    // does not clear the chapter.
    MissionSaveData::getInstance()->setTrevanidCnt(1, 0);
    EXPECT_FALSE(MissionList::isChapterCleared());
}

} // namespace
