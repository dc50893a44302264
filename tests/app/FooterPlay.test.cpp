// Scripted plays of the footer over the game's generated resources, in a game whose first tutorial is over:
// tab changes play the tap, change the screen and count towards the advertisement; the tenth tap on the shop's
// own tab grants the pre-registration gold once, on disk before a kill.
#include "engine/core/FileUtils.h"
#include "engine/core/Value.h"

#include "PlayRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

/// A game past its tutorials with 5 gold ("MoneyKey").
std::string tutorialDoneSaves(const test::TempDir& dir)
{
    const std::string saves = dir.file("saves");
    std::filesystem::create_directories(saves);
    EXPECT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(
        {{"TutorialFlg", engine::Value("1")},
         {"TutorialMazeruFlg", engine::Value("1")},
         {"MoneyKey", engine::Value("5")}},
        saves + "/" + engine::FileUtils::getBundleIdentifier() + ".GameData.svd"));
    return saves;
}

/// Runs `script` (written as NAME.play) on the default phone with the seed and clock of the footer's checks.
std::string playFooter(const test::TempDir& dir, const std::string& name, const std::string& script,
                       const std::string& saves, std::string& output)
{
    const std::string file = dir.file(name + ".play");
    std::ofstream(file) << script;
    const std::string out = dir.file(name);
    const int code = test::runPlay("--script " + file + " --out " + out + " --saves " + saves +
                                       " --scene PlaceholderLayer --seed 3 --local-time 2030-01-01T10:00",
                                   output);
    EXPECT_EQ(code, 0) << output;
    return out;
}

/// `count` taps on the shop tab, two frames apart.
std::string shopTabTaps(int count)
{
    std::string taps;
    for (int i = 0; i < count; ++i)
        taps += "tap 224 76\nwait 2\n";
    return taps;
}

// Footer tabs at y 76: heroine 32, lab 96, collection 160, shop 224.
const char* const kTabs = R"(wait 2
open GirlScene
expect-scene GirlScene 60
tap 32 76
wait 40
expect-scene GirlScene
tap 96 76
expect-sound Sound_Tap 0.2 5
expect-scene LabScene 60
expect-save UserDefault TabPopupKey 1
tap 160 76
expect-sound Sound_Tap 0.2 5
expect-scene CollectionScene 60
expect-save UserDefault TabPopupKey 2
tap 224 76
expect-sound Sound_Tap 0.2 5
expect-scene ShopScene 60
expect-save UserDefault TabPopupKey 3
wait 30
)";

TEST(FooterPlay, TabsCountTheirChangesAndTheTenthShopTapGrantsTheBonusOnce)
{
    test::TempDir dir;
    std::string output;
    // Nine taps on the shop's own tab change nothing; the tenth writes the flag and the gold at once.
    const std::string script = std::string(kTabs) + shopTabTaps(9) +
                               "expect-scene ShopScene\n"
                               "expect-save UserDefault TabPopupKey 3\n"
                               "expect-save GameData MoneyKey 5\n" +
                               shopTabTaps(1) +
                               "expect-save GameData Yoyaku10FlgKey true\n"
                               "expect-save GameData MoneyKey 1005\n"
                               "kill\n";
    const std::string killed = playFooter(dir, "taps", script, tutorialDoneSaves(dir), output);
    EXPECT_NE(output.find("passed up to its kill"), std::string::npos) << output;

    // After the kill the grant is on disk; with the flag set, ten more taps grant nothing.
    output.clear();
    const std::string again = "expect-save GameData Yoyaku10FlgKey true\n"
                              "expect-save GameData MoneyKey 1005\n"
                              "wait 2\n"
                              "open ShopScene\n"
                              "expect-scene ShopScene 60\n"
                              "wait 30\n" +
                              shopTabTaps(10) +
                              "wait 30\n"
                              "background\n"
                              "wait 2\n"
                              "expect-save GameData MoneyKey 1005\n";
    playFooter(dir, "again", again, killed + "/documents", output);
}

} // namespace
