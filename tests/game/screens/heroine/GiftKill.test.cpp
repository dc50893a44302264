#include "engine/core/FileUtils.h"
#include "engine/core/Scheduler.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/DataFiles.h"
#include "game/screens/GSUtilScreens.h"

#include "GiftFixture.h"
#include "support/FullDiskFileUtils.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace
{

const char* const kRecords[] = {"GameData", "MissionSaveData", "ZukanData", "VoiceZukanItem"};

std::string readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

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

// The process is killed at a moment of a gift: at each write boundary of its step, or at a frame of its
// count-ups and lights. After the restart has finished what the step left, either the copies are still held and
// nothing was paid, or money, experience, counters and stock all show the gift once; the voice a gift unlocks
// is on disk before its event exists; and a key another holder of the encyclopedia added before the gift is
// never lost once the stock is written.
TEST_F(GiftKillTest, AGiftKilledAtAnyMomentIsWholeOrNotAtAll)
{
    holdThreeSaved(1);
    // Another screen's catch, in memory only until somebody saves the shared record.
    ZukanDM::create()->addCatch(9);

    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    present->selectTrevanid(0);

    std::map<std::string, std::string> before;
    for (const char* record : kRecords)
        before[record] = readBytes(DataFiles::recordPath(record));
    const std::string intent = DataFiles::recordPath(SaveStep::kIntentRecord);

    // Moments 0-5: the step's boundaries; above: the frame (moment - 5) after the tap.
    const std::vector<std::string> boundaries{"start", "intent", "MissionSaveData", "GameData", "ZukanData", "done"};
    const int boundaryCount = static_cast<int>(boundaries.size());
    std::vector<int> moments{0, 1, 2, 3, 4, 5};
    std::mt19937 draws(40);
    for (int i = 0; i < 50; ++i)
        moments.push_back(boundaryCount + std::uniform_int_distribution<int>(0, 100)(draws));

    for (int moment : moments)
    {
        SCOPED_TRACE(moment < boundaryCount ? boundaries[moment] : "frame " + std::to_string(moment - 6));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            if (moment < boundaryCount)
            {
                SaveStep::setBoundaryHook(
                    [at = boundaries[moment]](const std::string& boundary)
                    {
                        if (boundary == at)
                            raise(SIGKILL);
                    });
            }
            present->presentTapped(present->getPresentButton());
            engine::Scheduler* scheduler = director->getScheduler();
            for (int frame = 0;; ++frame)
            {
                if (VoiceEventLayer::getInstance())
                {
                    const engine::ValueMap voices = savedRecord("VoiceZukanItem");
                    const int shown = VoiceEventLayer::getInstance()->getVoiceZukanId();
                    if (voices.count("ZukanID_" + std::to_string(shown)) == 0)
                        _exit(3);
                }
                if (frame + boundaryCount >= moment)
                    raise(SIGKILL);
                // No drawing: the renderer's threads do not exist in the child process.
                scheduler->update(1.0f / 60.0f);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended otherwise: status " << status << " (3: an event before its voice was saved)";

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

        for (const char* record : kRecords)
            writeBytes(DataFiles::recordPath(record), before[record]);
        std::remove(intent.c_str());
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

} // namespace
