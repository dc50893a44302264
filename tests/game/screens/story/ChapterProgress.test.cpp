#include "game/screens/story/ChapterProgress.h"

#include "game/data/DataFiles.h"
#include "game/screens/StoryFixture.h"

#include "tests/game/screens/GrantBeforeStep.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

class ChapterProgressTest : public test::StoryTest
{
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        if (HasFatalFailure())
            return;
        writeHeroineLines();
    }

    /// A chapter half way through its ending: love full, raising values and gift counters filled.
    void fillChapter(int chapter)
    {
        settings()->setStoryID(chapter);
        settings()->setExpPoint(70);
        settings()->setNowExpPoint(70);
        settings()->setWaitExpPoint(5);
        settings()->setLovePoint(100);
        MissionSaveData::getInstance()->setPresentCnt(8);
        MissionSaveData::getInstance()->setRareCnt(1, 4);
        MissionSaveData::getInstance()->setTrevanidCnt(2, 1);
    }
};

TEST_F(ChapterProgressTest, VoicesUnlockedByTheChapterReached)
{
    struct Case
    {
        int chapter;
        std::vector<int> unlocked;
    };
    for (const Case& c : {Case{2, {}}, Case{3, {}}, Case{4, {5, 7}}, Case{6, {5, 7}}, Case{7, {6}}, Case{10, {6}}})
    {
        SCOPED_TRACE(c.chapter);
        VoiceZukanDM::resetInstance();
        engine::__Dictionary* record = VoiceZukanDM::getInstance()->getDict();
        ChapterProgress::unlockChapterVoices(c.chapter);
        std::vector<int> got;
        for (int id = -1; id < 10; ++id)
        {
            if (record->objectForKey(engine::StringUtils::format("ZukanID_%d", id)))
                got.push_back(id);
        }
        EXPECT_EQ(got, c.unlocked);
    }
}

TEST_F(ChapterProgressTest, AProcessEndedAfterAnyWriteRestartsInAConsistentChapter)
{
    for (int from : {3, 9, 10})
    {
        SCOPED_TRACE(from);
        const std::string documents = dir.file("documents-" + std::to_string(from));
        setenv("ENGINE_WRITABLE_DIR", documents.c_str(), 1);
        resetRecords();
        fillChapter(from);
        // The files as a kill at each write boundary leaves them (every write replaces one file whole).
        std::vector<std::string> writes;
        SaveStep::setBoundaryHook(
            [&](const std::string& boundary)
            {
                const std::string copy = documents + "-after-" + std::to_string(writes.size());
                std::filesystem::copy(documents, copy, std::filesystem::copy_options::recursive);
                writes.push_back(boundary);
            });
        const ChapterProgress::Result result = ChapterProgress::advance();
        SaveStep::setBoundaryHook(nullptr);
        EXPECT_EQ(writes, (std::vector<std::string>{"start", "intent", "VoiceZukanItem", "GameData", "MissionSaveData",
                                                    "done"}));
        EXPECT_EQ(result.nextChapter, from < 10 ? from + 1 : 10);
        EXPECT_EQ(result.allDone, from == 10);

        // Each copy is what a restart after that boundary finds; the restart finishes the step.
        for (size_t i = 0; i < writes.size(); ++i)
        {
            SCOPED_TRACE(writes[i]);
            setenv("ENGINE_WRITABLE_DIR", (documents + "-after-" + std::to_string(i)).c_str(), 1);
            resetRecords();
            GameSettings* restarted = GameSettings::getInstance();
            MissionSaveData* counters = MissionSaveData::getInstance();
            const bool advanced = i >= 1;
            if (from < 10)
                EXPECT_EQ(restarted->getStoryID(), advanced ? from + 1 : from);
            else
                EXPECT_EQ(restarted->getStoryCompFlg(), advanced);
            EXPECT_EQ(restarted->getLovePoint(), advanced ? 0 : 100) << "never the new chapter at the old love";
            EXPECT_EQ(restarted->getExpPoint(), advanced ? 0 : 70) << "nor at the old capacity";
            EXPECT_EQ(restarted->getNowExpPoint(), advanced ? 0 : 70);
            EXPECT_EQ(restarted->getWaitExpPoint(), advanced ? 0 : 5);
            if (from == 9)
            {
                EXPECT_EQ(restarted->getEndingFirstFlg(), advanced) << "the last chapter's card follows the title";
            }
            // The old chapter never loses its counters, the new one never starts with them.
            EXPECT_EQ(counters->getPresentCnt(), advanced ? 0 : 8);
            EXPECT_EQ(counters->getRareCnt(1), advanced ? 0 : 4);
            EXPECT_EQ(counters->getTrevanidCnt(2), advanced ? 0 : 1);
            EXPECT_FALSE(std::filesystem::exists(DataFiles::recordPath(SaveStep::kIntentRecord)));
            const char* voice = from == 3 ? "ZukanID_5" : "ZukanID_6";
            EXPECT_EQ(VoiceZukanDM::getInstance()->getDict()->objectForKey(voice) != nullptr, advanced)
                << "the next chapter's voices come with it";
        }
    }
}

TEST_F(ChapterProgressTest, WithoutHeroineLinesTheVoiceRecordIsStillSaved)
{
    writeTable("SerifuItem", "other", {});
    VoiceZukanDM::getInstance()->getDict()->setObject(engine::__String::create("1"), "ZukanID_3");
    settings()->setStoryID(5);
    ChapterProgress::advance();
    EXPECT_EQ(savedText(savedRecord("VoiceZukanItem"), "ZukanID_3"), "1");
    EXPECT_EQ(savedText(savedRecord("GameData"), "StoryIDKey"), "6");
}

// The pre-registration bonus or a gold pack whose save of GameData did not reach the disk, then a chapter
// change, killed after its intent or with GameData refused: the grant is paid once.
TEST_F(ChapterProgressTest, AChapterChangeAfterAnUnsavedGrantPaysTheGrantOnce)
{
    fillChapter(3);
    settings()->setMoney(700);
    ASSERT_TRUE(settings()->save());
    const auto prepare = []
    {
        MissionSaveData::resetInstance();
        VoiceZukanDM::resetInstance();
    };
    test::GrantBeforeStep::check(
        prepare, [] { ChapterProgress::advance(); }, [] {}, 700, dir.file("grant"));
}

} // namespace
