#include "engine/core/FileUtils.h"
#include "engine/core/Scheduler.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/DataFiles.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/heroine/GirlScene.h"
#include "game/screens/mission/MissionList.h"

#include "GiftFixture.h"
#include "support/FullDiskFileUtils.h"
#include "support/LogCapture.h"
#include "support/SaveSnapshot.h"
#include "tests/game/screens/GrantBeforeStep.h"
#include "tests/game/screens/StepKill.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

const char* const kRecords[] = {"GameData", "MissionSaveData", "ZukanData", "VoiceZukanItem"};

class GiftKillTest : public test::GiftTest
{
protected:
    /// Silent sounds, 1000 gold, 100 experience, three copies of creature 0 (and `others` of creature 4) held
    /// and 7 gifts counted, all saved.
    void holdThreeSaved(int others)
    {
        GameSettings* settings = GameSettings::getInstance();
        // Sounds stay off: the audio workers do not exist in a child process.
        settings->setSESound(false);
        settings->setBGMSound(false);
        host->money = 1000;
        settings->setMoney(1000);
        settings->setNowExpPoint(100);
        hold(0, 3);
        if (others > 0)
            hold(4, others);
        MissionSaveData::getInstance()->setPresentCnt(7);
        settings->save();
        ZukanDM::getInstance()->save();
        VoiceZukanDM::getInstance()->save();
    }
};

// The process is killed at a moment of a gift: at each write boundary of its step, or at each frame of its
// count-ups and lights (a kill leaves the records as they are on disk at that moment, so one run copies them
// at every moment and each copy is restarted from). After the restart has finished what the step left, either the
// copies are still held and nothing was paid, or money, experience, counters and stock all show the gift once; the
// voice a gift unlocks is on disk before its event exists; and a key another holder of the encyclopedia added before
// the gift is never lost once the stock is written.
TEST_F(GiftKillTest, AGiftKilledAtAnyMomentIsWholeOrNotAtAll)
{
    holdThreeSaved(1);
    // Another screen's catch, in memory only until somebody saves the shared record.
    ZukanDM::create()->addCatch(9);

    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    present->selectTrevanid(0);

    const std::string intent = DataFiles::recordPath(SaveStep::kIntentRecord);
    std::vector<std::string> files;
    for (const char* record : kRecords)
        files.push_back(DataFiles::recordPath(record));
    files.push_back(intent);
    const std::string before = dir.file("kill-before");
    ASSERT_TRUE(test::SaveSnapshot::take(files, before));

    // Moments 0-5: the step's boundaries; from 6 on: the frame (moment - 6) after the tap, before it runs.
    const std::vector<std::string> boundaries{"start", "intent", "MissionSaveData", "GameData", "ZukanData", "done"};
    const int boundaryCount = static_cast<int>(boundaries.size());
    constexpr int kFrames = 101;
    const auto killedAt = [this](int moment) { return dir.file("kill-at-" + std::to_string(moment)); };

    // One run of the gift, in a child process so that this one keeps the popup as it was before the tap. The
    // records copied at each moment are what a kill there leaves.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        bool copied = true;
        std::set<int> reached;
        SaveStep::setBoundaryHook(
            [&](const std::string& boundary)
            {
                const int moment =
                    static_cast<int>(std::find(boundaries.begin(), boundaries.end(), boundary) - boundaries.begin());
                // A kill would have ended the process at the first one.
                if (moment < boundaryCount && reached.insert(moment).second)
                    copied = test::SaveSnapshot::take(files, killedAt(moment)) && copied;
            });
        present->presentTapped(present->getPresentButton());
        engine::Scheduler* scheduler = director->getScheduler();
        for (int frame = 0; frame < kFrames; ++frame)
        {
            if (VoiceEventLayer::getInstance())
            {
                const engine::ValueMap voices = savedRecord("VoiceZukanItem");
                const int shown = VoiceEventLayer::getInstance()->getVoiceZukanId();
                if (voices.count("ZukanID_" + std::to_string(shown)) == 0)
                    _exit(3);
            }
            copied = test::SaveSnapshot::take(files, killedAt(boundaryCount + frame)) && copied;
            // No drawing: the renderer's threads do not exist in the child process.
            scheduler->update(1.0f / 60.0f);
        }
        _exit(copied ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child ended otherwise: status " << status
        << " (3: an event before its voice was saved; 4: the records could not be copied)";

    for (int moment = 0; moment < boundaryCount + kFrames; ++moment)
    {
        SCOPED_TRACE(moment < boundaryCount ? boundaries[moment] : "frame " + std::to_string(moment - boundaryCount));
        ASSERT_TRUE(test::SaveSnapshot::restore(files, killedAt(moment))) << "the gift never reached this moment";

        // What the restart does before it reads any record.
        EXPECT_TRUE(SaveStep::finishLeftover());
        EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(intent));
        const engine::ValueMap zukan = savedRecord("ZukanData");
        const engine::ValueMap game = savedRecord("GameData");
        const engine::ValueMap counters = savedRecord("MissionSaveData");
        if (moment == 0)
        {
            EXPECT_EQ(savedText(zukan, "ZukanID_0"), "3");
            EXPECT_EQ(savedText(game, "MoneyKey"), "1000");
            EXPECT_EQ(savedText(game, "NowExpPointKey"), "100");
            EXPECT_EQ(savedText(counters, "PresentCntkey"), "7");
        }
        else
        {
            EXPECT_EQ(savedText(zukan, "ZukanID_0"), "0");
            EXPECT_EQ(savedText(game, "MoneyKey"), "1150");
            EXPECT_EQ(savedText(game, "NowExpPointKey"), "130");
            EXPECT_EQ(savedText(counters, "PresentCntkey"), "10");
            if (moment >= 4)
            {
                EXPECT_EQ(savedText(zukan, "ZukanID_9"), "1") << "the other holder's catch was dropped";
            }
        }
        ASSERT_TRUE(test::SaveSnapshot::restore(files, before));
    }
}

// The disk is full when the gift's stock is written, and stays full through the quit's save-all (the voice
// record and GameSettings). After a start with room, the gift is whole: paid and its copies gone.
TEST_F(GiftKillTest, AGiftWhoseStockCannotBeWrittenOutlivesTheQuitsSaveAll)
{
    holdThreeSaved(0);
    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    present->selectTrevanid(0);

    test::FullDiskFileUtils* disk = test::FullDiskFileUtils::install();
    {
        test::LogCapture log;
        disk->fail(".ZukanData.svd");
        present->presentTapped(present->getPresentButton());
        frames(10);
        GSUtilScreens::getInstance()->saveAll();
        EXPECT_TRUE(log.contains("waits behind the unfinished one", engine::LogLevel::Error));
    }

    // The next start, with room on the disk.
    disk->makeRoom();
    SaveStep::forgetProcess();
    EXPECT_TRUE(SaveStep::finishLeftover());
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(DataFiles::recordPath(SaveStep::kIntentRecord)));
    EXPECT_EQ(savedText(savedRecord("ZukanData"), "ZukanID_0"), "0") << "the copies given are gone";
    EXPECT_EQ(savedText(savedRecord("GameData"), "MoneyKey"), "1150");
    EXPECT_EQ(savedText(savedRecord("MissionSaveData"), "PresentCntkey"), "10");
}

// The pre-registration bonus or a gold pack whose save of GameData did not reach the disk, then a gift,
// killed after its intent or with GameData refused: the grant is paid once.
TEST_F(GiftKillTest, AGiftAfterAnUnsavedGrantPaysTheGrantOnce)
{
    holdThreeSaved(0);
    PresentLayer* present = nullptr;
    const auto prepare = [&]
    {
        ZukanDM::resetInstance();
        MissionSaveData::resetInstance();
        VoiceZukanDM::resetInstance();
        host->money = GameSettings::getInstance()->getMoney();
        present = openPresent();
        ASSERT_NE(present, nullptr);
        present->selectTrevanid(0);
    };
    test::GrantBeforeStep::check(
        prepare, [&] { present->presentTapped(present->getPresentButton()); }, [this] { restage(); }, 1150,
        dir.file("grant"));
}

// A kill after any write of a gift (each write of its step, each save of the gauge as it counts up), then a new
// start: the missions panel and the heroine screen show one love percentage, the one the points give.
TEST_F(GiftKillTest, AfterAKillAtAnyWriteTheMissionsAndTheHeroineShowOneLovePercent)
{
    GameSettings::getInstance()->setLovePoint(10); // as the heroine screen stored it for 100 of 1000 points
    holdThreeSaved(0);                             // the gift: 30 points, 10% to 13%, one percent every 10 frames
    const test::StepKill records({kRecords[0], kRecords[1], kRecords[2], kRecords[3]});
    PresentLayer* present = nullptr;
    const auto restart = []
    {
        GameSettings::resetInstance();
        MissionSaveData::resetInstance();
        ZukanDM::resetInstance();
        VoiceZukanDM::resetInstance();
        SaveStep::forgetProcess();
    };
    const auto give = [&] { present->presentTapped(present->getPresentButton()); };
    const auto killedAfterFrames = [&](int count)
    {
        return [&, count]
        {
            const pid_t child = fork();
            if (child == 0)
            {
                give();
                for (int frame = 0; frame < count; ++frame)
                    director->getScheduler()->update(1.0f / 60.0f);
                raise(SIGKILL);
            }
            int status = 0;
            return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
                   WTERMSIG(status) == SIGKILL;
        };
    };
    struct Moment
    {
        std::string name;
        std::function<bool()> kill;
        const char* love;
    };
    std::vector<Moment> moments;
    for (const char* boundary : {"start", "intent", "MissionSaveData", "GameData", "ZukanData", "done"})
        moments.push_back({boundary, [&, boundary] { return bool(test::StepKill::kill(boundary, give)); },
                           std::string(boundary) == "start" ? "10%" : "13%"});
    for (int count : {1, 12, 25, 31})
        moments.push_back({"frame " + std::to_string(count), killedAfterFrames(count), "13%"});

    for (const Moment& moment : moments)
    {
        SCOPED_TRACE(moment.name);
        records.restore();
        restart();
        restage();
        host->money = GameSettings::getInstance()->getMoney();
        present = openPresent();
        ASSERT_NE(present, nullptr);
        present->selectTrevanid(0);
        ASSERT_TRUE(moment.kill());

        restart();
        const std::vector<MissionList::Line> missions = MissionList::build();
        ASSERT_FALSE(missions.empty());
        EXPECT_EQ(missions.front().progress, moment.love);
        director->replaceScene(GirlScene::createScene());
        frames(3);
        ASSERT_NE(GirlScene::getInstance(), nullptr);
        EXPECT_EQ(GirlScene::getInstance()->getLoveLabel()->getString(), moment.love);
    }
}

} // namespace
