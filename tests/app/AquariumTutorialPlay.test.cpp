// Scripted first launch over the game's generated resources on a 320 x 480 phone: the lab's tutorial sends
// the player to the first tank, which teaches the egg, the item-use popup, hatching and catching; the
// heroine's tutorial leads through a gift to the end of the first tutorial; back in the tank the mixing
// tutorial runs, then an egg is bought from cell 0 and the app is killed; a rerun shows the same tank and
// points. With effects off, and with her first line's voice undecodable, the heroine's tutorial still ends,
// saved before a kill.
#include "engine/core/FileUtils.h"
#include "engine/core/Value.h"

#include "PlayRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

// Taps at (160, 240) and (160, 300) advance the lines; (160, 135) is the item button, (60, 210) cell 0,
// (92, 143) the panel's use button, (160, 138) the item-use popup's button, (160, 90) the new-creature
// effect's OK, (32, 75) the heroine button, (97, 75) the lab tab and (250, 198) the lab's first card. On the
// heroine screen (280, 265) is the present button, (48, 362) the gift popup's first creature, (160, 100) its
// give button and (298, 180) its close button. The
// tutorial's egg stands in the middle of the tank, where its final stage is tapped.
const char* const kToHeroine = R"(wait 2
open LabScene
wait 60
tap 160 240
tap 160 240
wait 200
tap 160 240
wait 200
tap 250 198
expect-scene AquariumScene 60
wait 120
expect-text 点这里打开道具栏。
tap 160 135
wait 30
tap 60 210
wait 20
tap 92 143
expect-sound Sound_Kona 0.8 5
expect-sound Sound_Cancel 0.2 10
expect-text 蛋 60
wait 120
screenshot egg
tap 160 240
expect-sound Sound_SerifuTap 0.05 5
wait 120
tap 160 240
wait 120
tap 160 240
wait 120
tap 160 240
wait 30
tap 160 138
expect-sound Sound_Tap 0.2 5
wait 150
tap 160 240
expect-sound Sound_Birth 0.8 5
wait 90
tap 160 300
wait 60
tap 160 300
wait 120
screenshot guide
drag 2 150 318 150 10
drag 2 180 318 180 10
drag 2 210 318 210 10
drag 2 240 318 240 10
drag 2 270 318 270 10
drag 2 300 318 300 10
drag 2 330 318 330 10
drag 2 360 318 360 10
drag 2 390 318 390 10
drag 2 420 318 420 10
expect-sound Sound_TrevaniGet 0.2 5
wait 60
tap 160 90
wait 30
drag 2 150 318 150 10
drag 2 180 318 180 10
drag 2 210 318 210 10
drag 2 240 318 240 10
drag 2 270 318 270 10
drag 2 300 318 300 10
drag 2 330 318 330 10
drag 2 360 318 360 10
drag 2 390 318 390 10
drag 2 420 318 420 10
wait 200
expect-text 抓好了！点下面的按钮去见她吧。
screenshot navi
tap 32 75
expect-scene GirlScene 60
expect-save ZukanData ZukanID_0 4
wait 100
tap 160 300
wait 10
tap 160 300
expect-text 谢谢你来看我！点礼物按钮试试吧。 400
)";

// The heroine's tutorial from her first line to its end: step -1, saved at once.
const char* const kHeroineTutorial = R"(wait 150
screenshot heroine
tap 280 265
wait 60
tap 48 362
wait 60
tap 160 100
expect-scene VoiceEventLayer 240
wait 200
tap 160 240
wait 200
tap 160 240
expect-scene GirlScene 60
wait 60
tap-frame btn_close02.png
expect-text 好开心！送礼物会让亲密度上升哦。 200
wait 120
tap 160 240
wait 120
tap 160 240
wait 120
tap 160 240
wait 120
tap 160 240
expect-save GameData TutorialFlg 1
expect-save GameData ShiikuPointKey 40
)";

// Back in the tank the mixing tutorial runs, an egg is bought from cell 0 and the app is killed.
const char* const kMixing = R"(tap 97 75
expect-scene LabScene 60
wait 60
tap 250 198
expect-scene AquariumScene 60
wait 120
tap 160 300
wait 90
tap 160 300
wait 90
tap 160 300
wait 90
tap 160 300
wait 90
tap 160 300
wait 90
tap 160 300
wait 10
screenshot mixed
tap 160 135
wait 60
tap 60 210
wait 20
tap 92 143
expect-sound Sound_Kona 0.8 5
expect-save GameData TrevanidCntKey_0 1
expect-save GameData TutorialMazeruFlg 1
wait 30
kill
)";

const char* const kRerun = R"(wait 2
open AquariumScene
expect-text 1/5只 60
expect-text 40pt
)";

int run(const test::TempDir& dir, const std::string& name, const std::string& script, const std::string& options,
        std::string& output)
{
    const std::string file = dir.file(name + ".play");
    std::ofstream(file) << script;
    return test::runPlay("--script " + file + " --out " + dir.file(name) +
                             " --seed 11 --local-time 2030-01-01T09:00 --profile 320x480 " + options,
                         output);
}

TEST(AquariumTutorialPlay, FirstLaunchThroughBothTutorialsIntoPlay)
{
    test::TempDir dir;
    const std::string script = std::string(kToHeroine) + kHeroineTutorial + kMixing;
    std::string shots[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        std::string output;
        const std::string name = "first" + std::to_string(pass);
        EXPECT_EQ(run(dir, name, script, "--scene TitleScene", output), 0) << output;
        EXPECT_NE(output.find("passed up to its kill"), std::string::npos) << output;
        for (const char* shot : {"/egg.png", "/guide.png", "/navi.png", "/heroine.png", "/mixed.png"})
        {
            const std::string bytes = test::fileBytes(dir.file(name) + shot);
            EXPECT_GT(bytes.size(), 1000u) << shot;
            shots[pass] += bytes;
        }
    }
    EXPECT_TRUE(shots[0] == shots[1]) << "two runs draw the same frames";

    std::string output;
    EXPECT_EQ(run(dir, "rerun", kRerun, "--scene PlaceholderLayer --saves " + dir.file("first0/documents"), output), 0)
        << output;
}

// The voice file of the heroine's first line in these plays (seed 11); the checks on its warning fail the
// play should the line drawn change.
const char* const kFirstLineVoice = "307001.caf";

/// A first launch whose heroine's first line brings no end of its voice.
struct SilentVoice
{
    const char* name;
    /// False: the save has sound effects, voices with them, turned off as the settings screen does.
    bool effects;
    /// The first line's voice file holds bytes no decoder reads.
    bool undecodable;
    /// The checks once her line is over.
    const char* afterLine;
};

const SilentVoice kSilentVoices[] = {
    {"effects-off", false, false, "expect-save GameData SESoundKey 0\n"},
    {"undecodable-voice", true, true,
     "expect-log \"AudioCache: cannot read\"\nexpect-log \"GirlScene: the heroine's voice is gone without an end\"\n"},
};

/// `script` without its `expect-sound` lines.
std::string withoutSounds(const std::string& script)
{
    std::istringstream in(script);
    std::string kept;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("expect-sound ", 0) != 0)
            kept += line + "\n";
    }
    return kept;
}

/// The generated resources, `voice` among them replaced by bytes that are no sound.
std::string resourcesWithUndecodable(const test::TempDir& dir, const std::string& voice)
{
    const fs::path root = dir.file("resources");
    fs::create_directories(root);
    for (const fs::directory_entry& entry : fs::directory_iterator(GAME_RESOURCES_DIR))
    {
        if (entry.path().filename() != voice)
            fs::create_symlink(entry.path(), root / entry.path().filename());
    }
    std::ofstream(root / voice) << std::string(2048, '\x5a');
    return root.string();
}

std::string savesWithEffectsOff(const test::TempDir& dir)
{
    const fs::path saves = dir.file("saves");
    fs::create_directories(saves);
    EXPECT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(
        {{"SESoundKey", engine::Value("0")}},
        (saves / (engine::FileUtils::getBundleIdentifier() + ".GameData.svd")).string()));
    return saves.string();
}

// Without a voice's end the heroine's tutorial still runs from its first line to step -1, saved before a kill.
TEST(AquariumTutorialPlay, HeroineTutorialEndsWhenHerVoiceBringsNoEnd)
{
    for (const SilentVoice& voice : kSilentVoices)
    {
        SCOPED_TRACE(voice.name);
        test::TempDir dir;
        std::string script = std::string(kToHeroine) + voice.afterLine + kHeroineTutorial + "kill\n";
        if (!voice.effects)
            script = withoutSounds(script);
        // The one warning of the run: the voice that cannot be read.
        if (voice.undecodable)
            script = "allow-warning \"" + std::string(kFirstLineVoice) + ": Format not recognised\"\n" + script;
        std::string options = "--scene TitleScene";
        if (!voice.effects)
            options += " --saves " + savesWithEffectsOff(dir);
        if (voice.undecodable)
            options += " --resources " + resourcesWithUndecodable(dir, kFirstLineVoice);
        std::string output;
        EXPECT_EQ(run(dir, voice.name, script, options, output), 0) << output;
        EXPECT_NE(output.find("passed up to its kill"), std::string::npos) << output;
        const engine::ValueMap game = engine::FileUtils::getInstance()->getValueMapFromFile(
            dir.file(voice.name) + "/documents/" + engine::FileUtils::getBundleIdentifier() + ".GameData.svd");
        const auto done = game.find("TutorialFlg");
        ASSERT_NE(done, game.end());
        EXPECT_EQ(done->second.asString(), "1");
    }
}

} // namespace
