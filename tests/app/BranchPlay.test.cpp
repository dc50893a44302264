// Scripted plays that reach, as a player does, the screen branches no other play sees, each on a 320 x 480 and
// a 640 x 1136 phone with its screenshots layout-checked: the aquarium's video offer with a video that plays to
// its end, and with no video ready until the 10 s time-out; the raising-failed notice after an hour away from
// a tank; the heroine's mission button and the mission list it opens, then the settings' staff credits; the
// second ending card after the last chapter's ending. Two runs of the shortest play draw the same frames.
#include "engine/core/FileUtils.h"
#include "engine/core/Value.h"

#include "PlayRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>

namespace
{

namespace fs = std::filesystem;

const char* const kBranchTime = "2030-05-01T10:00";

struct BranchProfile
{
    const char* name;
    const char* size;
};

void PrintTo(const BranchProfile& phone, std::ostream* out)
{
    *out << phone.size;
}

/// Tutorials done; tank 0 holds one creature of the second stage (one the video speeds up), saved 10 s before
/// the play; the video offer's visit counter one short of its default threshold of 10.
std::string tankSaves(const test::TempDir& dir)
{
    const std::string saves = dir.file("tank-saves");
    fs::create_directories(saves);
    const long long savedAt = test::localSeconds(2030, 5, 1, 10) - 10;
    const engine::ValueMap creature{
        {"id", engine::Value(102)},          {"next_id", engine::Value(103)},
        {"second", engine::Value(1)},        {"kona", engine::Value("101")},
        {"disp_time", engine::Value("0.0")}, {"houchi_time", engine::Value(std::to_string(savedAt))},
        {"death_time", engine::Value(1800)}, {"growth_time", engine::Value(120)}};
    engine::FileUtils* files = engine::FileUtils::getInstance();
    EXPECT_TRUE(files->writeValueMapToFile({{"TutorialFlg", engine::Value("1")},
                                            {"TutorialMazeruFlg", engine::Value("1")},
                                            {"ShiikuPointKey", engine::Value("1000")},
                                            {"TrevanidCntKey_0", engine::Value("1")},
                                            {"TrevanidMapInfo_0_0", engine::Value(creature)}},
                                           test::recordsIn(saves) + ".GameData.svd"));
    EXPECT_TRUE(files->writeValueMapToFile({{"MovieAdCntKey", engine::Value(9)}}, saves + "/UserDefault.plist"));
    return saves;
}

/// A game in chapter 3 at 90 % love, seven of its eight gifts given.
std::string heroineSaves(const test::TempDir& dir)
{
    const std::string saves = dir.file("heroine-saves");
    fs::create_directories(saves);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    EXPECT_TRUE(files->writeValueMapToFile({{"StoryIDKey", engine::Value("3")},
                                            {"ExpPointKey", engine::Value("100")},
                                            {"NowExpPointKey", engine::Value("90")},
                                            {"LovePointKey", engine::Value("90")},
                                            {"MoneyKey", engine::Value("1000")},
                                            {"TutorialFlg", engine::Value("1")},
                                            {"TutorialMazeruFlg", engine::Value("1")}},
                                           test::recordsIn(saves) + ".GameData.svd"));
    EXPECT_TRUE(files->writeValueMapToFile({{"PresentCntkey", engine::Value(7)}, {"RareCntkey_1", engine::Value(4)}},
                                           test::recordsIn(saves) + ".MissionSaveData.svd"));
    return saves;
}

/// The last chapter with love full: its mission clear leads to its ending.
std::string lastChapterSaves(const test::TempDir& dir)
{
    const std::string saves = dir.file("last-saves");
    fs::create_directories(saves);
    EXPECT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile({{"StoryIDKey", engine::Value("10")},
                                                                       {"LovePointKey", engine::Value("100")},
                                                                       {"TutorialFlg", engine::Value("1")},
                                                                       {"TutorialMazeruFlg", engine::Value("1")}},
                                                                      test::recordsIn(saves) + ".GameData.svd"));
    return saves;
}

/// The shipped services settings with no rewarded video ever ready.
std::string noVideoServices(const test::TempDir& dir)
{
    const std::string text = test::fileBytes(std::string(ENGINE_TEST_SOURCE_DIR) + "/app/services.default.json");
    const std::string path = dir.file("no-video.json");
    std::ofstream(path) << std::regex_replace(text, std::regex("\"videoReady\": true"), "\"videoReady\": false");
    return path;
}

// From the title: (160, 240) anywhere on it, (250, 198) the lab's first card. The offer's icon shows on the
// tenth visit to a tank with a creature the video speeds up.
const char* const kToTheOffer = R"(wait 2
tap 160 240
expect-scene LabScene 60
wait 30
tap 250 198
expect-scene AquariumScene 60
wait 60
expect-save UserDefault MovieAdCntKey 0
tap-frame movie.png
expect-sound Sound_Tap 0.2 5
wait 30
)";

// The video plays its 3 s to the end: the reward makes the creature evolve.
const char* const kVideoToItsEnd = R"(screenshot 1-offer
tap-frame btn_yes.png
expect-sound Sound_Tap 0.2 5
wait 100
screenshot 2-video
expect-sound Sound_Kona 0.2 300
wait 30
screenshot 3-rewarded
)";

// No video is ready: after 10 s the load-failure notice. Then an hour away: the creature has died of neglect.
const char* const kVideoTimeOutThenAway = R"(tap-frame btn_yes.png
expect-sound Sound_Tap 0.2 5
wait 540
expect-text 读取动画广告失败， 60
screenshot 1-time-out
tap-frame btn_ok.png
wait 30
away 3600
expect-text 放置太久，养成失败了…… 60
wait 30
screenshot 2-raising-failed
tap-frame btn_ok.png
expect-text 0/5只 30
)";

// The heroine's mission button opens the mission list; back on her screen the footer's settings tab (the
// staff-credit button lies below the fold of a short phone, so the page is dragged up first).
const char* const kMissionsAndCredits = R"(wait 2
tap 160 240
expect-scene LabScene 60
wait 30
tap-frame navi_off_01.png
expect-scene GirlScene 60
wait 60
screenshot 1-heroine
tap-frame btn_mission.png
expect-sound Sound_Tap 0.2 5
expect-text 赠送を8只生物 30
wait 30
screenshot 2-missions
tap-frame btn_back.png
expect-sound Sound_Cancel 0.2 5
wait 20
tap-frame navi_off_05.png
expect-scene SettingLayer 60
drag 160 200 160 330 30
wait 60
tap-frame btn_gotosttaf.png
expect-sound Sound_Tap 0.2 5
wait 30
expect-text "Powerd by"
screenshot 3-credits
)";

// The last chapter's ending played through: the all-chapters flag, then the second ending card; its tap
// leads to the title.
const char* const kSecondEnding = R"(wait 2
open MissionClearLayer
wait 190
tap 160 50
expect-scene StoryLayer 60
wait 120
tap 160 300
wait 90
tap 160 300
wait 420
tap 160 300
wait 90
tap 160 300
wait 90
tap 160 300
wait 90
tap 160 300
expect-text 海边的水族馆，今天也充满了笑声。 120
wait 120
tap 160 300
expect-save GameData StoryCompFlgKey 1
wait 600
screenshot 1-second-ending
tap 160 240
expect-sound Sound_Tap 0.2 5
expect-scene TitleScene 60
)";

class BranchPlay : public ::testing::TestWithParam<BranchProfile>
{
protected:
    /// Runs `script` as play `name` from `scene` on this test's phone; its output folder.
    std::string play(const std::string& name, const std::string& script, const std::string& scene,
                     const std::string& options)
    {
        const std::string file = m_dir.file(name + ".play");
        std::ofstream(file) << script;
        const std::string out = m_dir.file(name);
        std::string output;
        EXPECT_EQ(test::runPlay("--script " + file + " --out " + out + " --seed 7 --local-time " + kBranchTime +
                                    " --profile " + GetParam().size + " --scene " + scene + " " + options,
                                output),
                  0)
            << output;
        return out;
    }

    void expectShots(const std::string& out, std::initializer_list<const char*> shots)
    {
        for (const char* shot : shots)
            EXPECT_GT(test::fileBytes(out + "/" + shot + ".png").size(), 1000u) << shot;
    }

    test::TempDir m_dir;
};

TEST_P(BranchPlay, VideoOfferPlayedToItsEnd)
{
    const std::string out =
        play("video", std::string(kToTheOffer) + kVideoToItsEnd, "TitleScene", "--saves " + tankSaves(m_dir));
    expectShots(out, {"1-offer", "2-video", "3-rewarded"});
    EXPECT_NE(test::fileBytes(out + "/caches/services/video.jsonl").find("\"skipped\":false"), std::string::npos);
}

TEST_P(BranchPlay, VideoOfferTimesOutThenAnHourAwayFailsTheRaising)
{
    const std::string out = play("time-out", std::string(kToTheOffer) + kVideoTimeOutThenAway, "TitleScene",
                                 "--saves " + tankSaves(m_dir) + " --services " + noVideoServices(m_dir));
    expectShots(out, {"1-time-out", "2-raising-failed"});
    EXPECT_EQ(test::fileBytes(out + "/caches/services/video.jsonl").find("\"show\""), std::string::npos)
        << "no video was shown";
}

TEST_P(BranchPlay, HeroineMissionsThenStaffCredits)
{
    const std::string saves = heroineSaves(m_dir);
    const std::string out = play("credits", kMissionsAndCredits, "TitleScene", "--saves " + saves);
    expectShots(out, {"1-heroine", "2-missions", "3-credits"});
    if (std::string(GetParam().name) != "sd" || HasFailure())
        return;
    // The shortest play, run again: the same frames.
    const std::string again = play("credits-again", kMissionsAndCredits, "TitleScene", "--saves " + saves);
    for (const char* shot : {"/1-heroine.png", "/2-missions.png", "/3-credits.png"})
        EXPECT_TRUE(test::fileBytes(out + shot) == test::fileBytes(again + shot)) << shot;
}

TEST_P(BranchPlay, SecondEndingCard)
{
    const std::string out = play("ending", kSecondEnding, "PlaceholderLayer", "--saves " + lastChapterSaves(m_dir));
    expectShots(out, {"1-second-ending"});
}

std::string branchProfileName(const ::testing::TestParamInfo<BranchProfile>& phone)
{
    return phone.param.name;
}

INSTANTIATE_TEST_SUITE_P(Phones, BranchPlay,
                         ::testing::Values(BranchProfile{"sd", "320x480"}, BranchProfile{"hd", "640x1136"}),
                         branchProfileName);

} // namespace
