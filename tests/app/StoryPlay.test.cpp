// Scripted plays of the story over the game's generated resources: from the
// mission clear scene through a chapter's ending, the next chapter's card and
// opening, the missions popup, to the lab; quitting mid-story; the first
// ending through the title to the last chapter.
#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/renderer/Image.h"

#include "PlayRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

engine::Value text(const std::string& value)
{
    return engine::Value(value);
}

/// The game's resources with chapter 3's ending replaced by one that has voices, a change of music, a flash
/// and a keyworded line.
std::string storyResources(const test::TempDir& dir)
{
    const fs::path root = dir.file("resources");
    fs::create_directories(root);
    for (const fs::directory_entry& entry : fs::directory_iterator(GAME_RESOURCES_DIR))
    {
        if (entry.path().filename() != "StoryInfo.plist")
            fs::create_symlink(entry.path(), root / entry.path().filename());
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::ValueMap table = files->getValueMapFromFile(std::string(GAME_RESOURCES_DIR) + "/StoryInfo.plist");
    engine::ValueVector rows;
    for (const engine::Value& row : table["info"].asValueVector())
    {
        const engine::ValueMap& fields = row.asValueMap();
        if (!(fields.at("story").asInt() == 3 && fields.at("oped").asInt() == 1))
            rows.push_back(row);
    }
    engine::ValueMap keyword{
        {"strong_word", text("秘密")}, {"color_r", text("248")}, {"color_g", text("82")}, {"color_b", text("145")}};
    const engine::ValueMap ending[] = {
        {{"story", text("3")},
         {"oped", text("1")},
         {"user", text("0")},
         {"word", text("这是只有我们知道的秘密哦。")},
         {"chara", text("c_200")},
         {"storyBG", text("StoryBG03")},
         {"bgm", text("BGMStory02")},
         {"voice", text("10350")},
         {"charaAction", text("2")},
         {"waitTime", text("0.2")},
         {"keyword", engine::Value(engine::ValueVector{engine::Value(keyword)})}},
        {{"story", text("3")},
         {"oped", text("1")},
         {"user", text("1")},
         {"word", text("真漂亮。")},
         {"changebgm", text("BGMStory03")}},
        {{"story", text("3")},
         {"oped", text("1")},
         {"user", text("0")},
         {"word", text("原来是会发光的水母呀！")},
         {"voice", text("10352")},
         {"flash", text("c_300")}},
        {{"story", text("3")}, {"oped", text("1")}, {"user", text("2")}, {"word", text("我们约好了。")}},
    };
    for (const engine::ValueMap& row : ending)
        rows.push_back(engine::Value(row));
    table["info"] = engine::Value(rows);
    EXPECT_TRUE(files->writeValueMapToFile(table, (root / "StoryInfo.plist").string()));
    return root.string();
}

/// A game in chapter 3 with love full and the first tutorial done.
std::string storyChapterThreeSaves(const test::TempDir& dir)
{
    const fs::path saves = dir.file("saves");
    fs::create_directories(saves);
    const std::string prefix = (saves / engine::FileUtils::getBundleIdentifier()).string();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    EXPECT_TRUE(files->writeValueMapToFile({{"StoryIDKey", text("3")},
                                            {"LovePointKey", text("100")},
                                            {"ExpPointKey", text("60")},
                                            {"NowExpPointKey", text("60")},
                                            {"TutorialFlg", text("1")},
                                            {"TutorialMazeruFlg", text("1")}},
                                           prefix + ".GameData.svd"));
    EXPECT_TRUE(files->writeValueMapToFile({{"PresentCntkey", engine::Value(8)}, {"RareCntkey_1", engine::Value(4)}},
                                           prefix + ".MissionSaveData.svd"));
    return saves.string();
}

/// Pixels of the keyword's colour (248, 82, 145) where the bubble's line is typed.
int keywordPixels(const std::string& png)
{
    engine::RefPtr<engine::Image> image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    if (!image->initWithImageFile(png))
        return -1;
    const int channels = image->getRenderFormat() == engine::Texture2D::PixelFormat::RGBA8888 ? 4 : 3;
    int count = 0;
    const unsigned char* data = image->getData();
    // The line's first row, inside the bubble (PNG rows run top down).
    for (int y = 325; y < 365; ++y)
    {
        for (int x = 25; x < 300; ++x)
        {
            const unsigned char* p = data + channels * (y * image->getWidth() + x);
            if (std::abs(p[0] - 248) < 24 && std::abs(p[1] - 82) < 24 && std::abs(p[2] - 145) < 24)
                ++count;
        }
    }
    return count;
}

engine::ValueMap gameData(const std::string& folder)
{
    return engine::FileUtils::getInstance()->getValueMapFromFile(test::recordsIn(folder) + ".GameData.svd");
}

/// Runs `script` (written as NAME.play) from the placeholder screen on a 320 x 480 phone; the output folder.
std::string playStory(const test::TempDir& dir, const std::string& name, const char* script, const std::string& saves,
                      const std::string& resources, std::string& output, const std::string& scene = "PlaceholderLayer")
{
    const std::string file = dir.file(name + ".play");
    std::ofstream(file) << script;
    const std::string out = dir.file(name);
    const int code =
        test::runPlay("--script " + file + " --out " + out + " --saves " + saves + " --resources " + resources +
                          " --seed 7 --local-time 2026-12-13T10:00 --profile 320x480" + " --scene " + scene,
                      output);
    EXPECT_EQ(code, 0) << output;
    return out;
}

// Taps at (160, 300) advance the rows; 60 frames let a short line finish typing; (268, 387) is the missions
// popup's back button.
const char* const kChapterPlay =
    R"(# mission clear -> chapter 3's ending -> chapter 4's card and opening -> missions -> lab
wait 2
open MissionClearLayer
expect-scene MissionClearLayer
expect-sound Sound_MissionClear 0.7 30
expect-sound 927 0.7 30
wait 190
tap 160 50
expect-sound Sound_Tap 0.2 10
expect-scene StoryLayer 60
expect-sound 10350 1 120
wait 60
screenshot keyword
tap 160 300
expect-sound Sound_SerifuTap 0.05 10
wait 60
screenshot plain
tap 160 300
expect-sound 10352 1 10
expect-sound Sound_Warp 0.2 10
wait 10
screenshot flash
wait 420
tap 160 300
wait 60
tap 160 300
expect-scene StoryTitleScene 150
expect-sound Sound_StoryTitle 0.4 90
wait 140
screenshot card
expect-scene StoryLayer 300
wait 200
tap 160 300
wait 120
tap 160 300
wait 120
tap 160 300
wait 120
tap 160 300
wait 120
tap 160 300
expect-text 第4话100% 30
screenshot missions
tap 268 387
expect-sound Sound_Cancel 0.2 10
expect-scene LabScene 60
expect-save GameData StoryIDKey 4
expect-save GameData LovePointKey 0
expect-save MissionSaveData PresentCntkey 0
)";

TEST(StoryPlay, MissionClearThroughTheEndingToTheNextChapterAndTheLab)
{
    test::TempDir dir;
    const std::string resources = storyResources(dir);
    const std::string saves = storyChapterThreeSaves(dir);
    std::string shots[2];
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        std::string output;
        const std::string out = playStory(dir, "run" + std::to_string(run), kChapterPlay, saves, resources, output);
        if (HasFailure())
            return;
        const std::string documents = out + "/documents";
        engine::ValueMap game = gameData(documents);
        EXPECT_EQ(game["StoryIDKey"].asString(), "4");
        for (const char* key : {"LovePointKey", "ExpPointKey", "NowExpPointKey", "WaitExpPointKey"})
            EXPECT_EQ(game[key].asInt(), 0) << key;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        engine::ValueMap counters = files->getValueMapFromFile(test::recordsIn(documents) + ".MissionSaveData.svd");
        EXPECT_EQ(counters["PresentCntkey"].asInt(), 0);
        EXPECT_EQ(counters["RareCntkey_1"].asInt(), 0);
        engine::ValueMap voices = files->getValueMapFromFile(test::recordsIn(documents) + ".VoiceZukanItem.svd");
        EXPECT_FALSE(voices.empty()) << "chapter 4 unlocks the love-0 voices";
        EXPECT_GT(keywordPixels(out + "/keyword.png"), 20) << "the keyword is drawn in the row's colour";
        EXPECT_EQ(keywordPixels(out + "/plain.png"), 0) << "a line without keyword has none";
        for (const char* shot : {"keyword.png", "flash.png", "card.png", "missions.png"})
            shots[run] += test::fileBytes(out + "/" + shot);
        EXPECT_GT(shots[run].size(), 3000u);
    }
    EXPECT_TRUE(shots[0] == shots[1]) << "two runs draw the same frames";
}

// Quit during chapter 3's ending, before it ends.
const char* const kKillInEnding = R"(wait 2
open MissionClearLayer
wait 190
tap 160 50
expect-scene StoryLayer 60
wait 140
tap 160 300
wait 60
kill
)";

// After the restart the chapter is still 3 with its love and counters; the ending plays from its first row.
const char* const kAfterKillInEnding = R"(wait 2
expect-save GameData StoryIDKey 3
expect-save GameData LovePointKey 100
expect-save MissionSaveData PresentCntkey 8
open MissionClearLayer
wait 190
tap 160 50
expect-scene StoryLayer 60
expect-sound 10350 1 120
wait 60
expect-text 这是只有我们知道的秘密哦。
)";

TEST(StoryPlay, QuitDuringAnEndingKeepsTheChapterAndReplaysTheEndingFromItsStart)
{
    test::TempDir dir;
    const std::string resources = storyResources(dir);
    std::string output;
    const std::string killed = playStory(dir, "killed", kKillInEnding, storyChapterThreeSaves(dir), resources, output);
    EXPECT_NE(output.find("passed up to its kill"), std::string::npos) << output;
    output.clear();
    playStory(dir, "restarted", kAfterKillInEnding, killed + "/documents", resources, output);
}

// Quit a moment into chapter 4's opening (its first row sets the base costume c_200 and the room GameBack101):
// after the restart both are kept and the title leads to the lab.
const char* const kAfterKillInOpening = R"(expect-save GameData StoryIDKey 4
expect-save GameData CharaNameKey c_200
expect-save GameData BackNameKey GameBack101
wait 2
tap 160 240
expect-scene LabScene 60
)";

TEST(StoryPlay, QuitDuringTheNextChaptersOpeningKeepsItsCostumeAndRoom)
{
    test::TempDir dir;
    const std::string resources = storyResources(dir);
    const std::string full = kChapterPlay;
    const std::string cut = "expect-scene StoryLayer 300\n";
    const size_t at = full.find(cut);
    ASSERT_NE(at, std::string::npos);
    const std::string script = full.substr(0, at + cut.size()) + "wait 30\nkill\n";
    std::string output;
    const std::string killed = playStory(dir, "killed", script.c_str(), storyChapterThreeSaves(dir), resources, output);
    EXPECT_NE(output.find("passed up to its kill"), std::string::npos) << output;
    output.clear();
    playStory(dir, "title", kAfterKillInOpening, killed + "/documents", resources, output, "TitleScene");
}

// Chapter 9's ending -> the first ending card -> its tap -> the title -> its tap -> chapter 10's card and a
// moment of its opening, then quit.
const char* const kLastEnding = R"(wait 2
open MissionClearLayer
wait 190
tap 160 50
expect-scene StoryLayer 60
wait 120
tap 160 300
wait 90
tap 160 300
wait 90
tap 160 300
wait 90
tap 160 300
wait 300
tap 160 240
wait 390
expect-scene StoryLayer
screenshot ending
tap 160 240
expect-scene TitleScene 60
wait 60
tap 160 240
expect-scene StoryTitleScene 120
expect-sound Sound_StoryTitle 0.4 90
expect-scene StoryLayer 400
wait 30
kill
)";

// After the quit the title leads to the lab: the card was seen, the opening's costume and room are kept.
const char* const kAfterLastEnding = R"(expect-save GameData StoryIDKey 10
expect-save GameData EndingFirstFlgKey false
expect-save GameData CharaNameKey c_500
expect-save GameData BackNameKey GameBack102
wait 2
tap 160 240
expect-scene LabScene 60
)";

TEST(StoryPlay, TheFirstEndingCardLeadsThroughTheTitleToTheLastChapter)
{
    test::TempDir dir;
    const std::string resources = storyResources(dir);
    const std::string saves = dir.file("saves9");
    fs::create_directories(saves);
    EXPECT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile({{"StoryIDKey", text("9")},
                                                                       {"LovePointKey", text("100")},
                                                                       {"TutorialFlg", text("1")},
                                                                       {"TutorialMazeruFlg", text("1")}},
                                                                      test::recordsIn(saves) + ".GameData.svd"));
    std::string output;
    const std::string out = playStory(dir, "ending", kLastEnding, saves, resources, output);
    EXPECT_NE(output.find("passed up to its kill"), std::string::npos) << output;
    EXPECT_GT(test::fileBytes(out + "/ending.png").size(), 1000u);
    output.clear();
    playStory(dir, "title", kAfterLastEnding, out + "/documents", resources, output, "TitleScene");
}

} // namespace
