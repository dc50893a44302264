// Scripted plays of the lab over the game's generated resources on a
// 320 x 480 phone: its first tutorial typed over the footer, and a visit with
// the shop message, the aquarium and a level-up, quit in the middle of a
// second one.
#include "engine/core/FileUtils.h"
#include "engine/core/Value.h"

#include "PlayRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

/// Runs `script` (written as NAME.play) with the fixed seed and time; the output folder.
std::string playLab(const test::TempDir& dir, const std::string& name, const char* script, const std::string& options,
                    std::string& output)
{
    const std::string file = dir.file(name + ".play");
    std::ofstream(file) << script;
    const std::string out = dir.file(name);
    const int code = test::runPlay("--script " + file + " --out " + out + " --seed 7 --local-time 2030-05-01T10:00" +
                                       " --profile 320x480 " + options,
                                   output);
    EXPECT_EQ(code, 0) << output;
    return out;
}

// A new game: the title starts the first tutorial; the lab types its three lines over the footer, a tap
// mid-line completes it, and the hand sends the player to the first aquarium.
const char* const kTutorial = R"(wait 2
open LabScene
wait 60
screenshot typing
tap 160 240
expect-text 欢迎来到海边的研究所！
tap 160 240
expect-sound Sound_SerifuTap 0.05 5
wait 200
expect-text 在这里可以培育各种各样的海洋生物哦。
tap 160 240
wait 200
expect-text 先点一下这个水族馆吧！
screenshot hand
tap 250 198
expect-sound Sound_Tap 0.2 5
expect-scene AquariumScene 60
)";

TEST(LabPlay, FirstTutorialTypesOverTheFooterAndLeadsToTheFirstAquarium)
{
    test::TempDir dir;
    std::string shots[2];
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        std::string output;
        const std::string out = playLab(dir, "run" + std::to_string(run), kTutorial, "--scene TitleScene", output);
        for (const char* shot : {"/typing.png", "/hand.png"})
        {
            const std::string bytes = test::fileBytes(out + shot);
            EXPECT_GT(bytes.size(), 1000u) << shot;
            shots[run] += bytes;
        }
    }
    EXPECT_TRUE(shots[0] == shots[1]) << "two runs draw the same frames";
}

/// Tutorial done, aquariums 0 and 2 open, 1,000 points, a creature of aquarium 2 saved 500 s before the play
/// (ready to grow).
std::string visitSaves(const test::TempDir& dir)
{
    const std::string saves = dir.file("saves");
    fs::create_directories(saves);
    const long long savedAt = test::localSeconds(2030, 5, 1, 10) - 500;
    const engine::ValueMap creature{
        {"id", engine::Value(102)},           {"next_id", engine::Value(103)},
        {"second", engine::Value(1)},         {"kona", engine::Value("101")},
        {"disp_time", engine::Value("0.0")},  {"houchi_time", engine::Value(std::to_string(savedAt))},
        {"death_time", engine::Value(100000)}};
    engine::FileUtils* files = engine::FileUtils::getInstance();
    EXPECT_TRUE(files->writeValueMapToFile({{"TutorialFlg", engine::Value("1")},
                                            {"TutorialMazeruFlg", engine::Value("1")},
                                            {"ShiikuPointKey", engine::Value("1000")},
                                            {"TrevanidCntKey_2", engine::Value("1")},
                                            {"TrevanidMapInfo_2_0", engine::Value(creature)}},
                                           test::recordsIn(saves) + ".GameData.svd"));
    EXPECT_TRUE(files->writeValueMapToFile({{"AquariumID_2", engine::Value("1")}},
                                           test::recordsIn(saves) + ".AquariumData.svd"));
    return saves;
}

// From the title: (160, 240) anywhere on the title, (224, 338) closed card 3, (215, 149) the message's stop, (250, 198)
// card 0, (284, 453) the aquarium's back button, (272, 453) the level-up button, (265, 327) the first row's button,
// (160, 150) the announcement's OK.
const char* const kLabVisit = R"(wait 2
tap 160 240
expect-sound Sound_Tap 0.2 5
expect-scene LabScene 60
expect-sound Sound_Bell 0.2 60
expect-text 可以成长哦！ 30
screenshot cards
tap 224 338
expect-sound Sound_Tap 0.2 5
wait 20
expect-text 要前往商店吗
screenshot message
tap 215 149
expect-sound Sound_Tap 0.2 5
wait 10
tap 250 198
expect-scene AquariumScene 60
wait 30
tap 284 453
expect-scene LabScene 60
expect-sound Sound_Bell 0.2 60
tap 272 453
wait 30
screenshot levelup
tap 265 327
expect-sound Sound_Gauge 0.2 10
expect-sound Sound_LvUp 0.2 120
wait 60
screenshot announcement
tap 160 150
expect-sound Sound_Tap 0.2 10
expect-save GameData AquariumLevelKey_0 2
expect-save GameData ShiikuPointKey 800
tap 265 327
expect-sound Sound_Gauge 0.2 10
wait 20
kill
)";

// The rerun finds what the first level-up wrote: the quit run left nothing of its own.
const char* const kAfterQuit = R"(expect-save GameData AquariumLevelKey_0 2
expect-save GameData ShiikuPointKey 800
wait 2
open LabScene
expect-text 800pt 30
)";

TEST(LabPlay, VisitWithMessageAquariumAndLevelUpThenAQuitMidRun)
{
    test::TempDir dir;
    const std::string saves = visitSaves(dir);
    std::string shots[2];
    std::string killed;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        std::string output;
        killed = playLab(dir, "visit" + std::to_string(run), kLabVisit, "--scene TitleScene --saves " + saves, output);
        EXPECT_NE(output.find("passed up to its kill"), std::string::npos) << output;
        for (const char* shot : {"/cards.png", "/message.png", "/levelup.png", "/announcement.png"})
        {
            const std::string bytes = test::fileBytes(killed + shot);
            EXPECT_GT(bytes.size(), 1000u) << shot;
            shots[run] += bytes;
        }
    }
    EXPECT_TRUE(shots[0] == shots[1]) << "two runs draw the same frames";
    std::string output;
    playLab(dir, "rerun", kAfterQuit, "--scene PlaceholderLayer --saves " + killed + "/documents", output);
}

} // namespace
