// Scripted plays on the phone profile (hd): the heroine gallery, its voice
// list and zoom, the story list and the settings, then a kill right after a
// switch and a restart that must keep it; and the collection hub, the
// encyclopedia with its creature pages, a catch in between, and the profile,
// with footer changes from pushed screens.
#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/renderer/Image.h"

#include "PlayRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

/// The pixels of the rectangle x 280-350, y 300-850 (frame pixels, rows top down) of a screenshot.
std::string pictureMiddle(const fs::path& png)
{
    engine::RefPtr<engine::Image> image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    if (!image->initWithImageFile(png.string()) || image->getWidth() < 350 || image->getHeight() < 850)
        return "";
    const int channels = image->getRenderFormat() == engine::Texture2D::PixelFormat::RGBA8888 ? 4 : 3;
    std::string pixels;
    for (int y = 300; y < 850; ++y)
    {
        const unsigned char* row = image->getData() + channels * (y * image->getWidth() + 280);
        pixels.append(reinterpret_cast<const char*>(row), static_cast<size_t>(channels * 70));
    }
    return pixels;
}

size_t differingPixels(const std::string& a, const std::string& b)
{
    if (a.size() != b.size() || a.empty())
        return SIZE_MAX;
    const size_t channels = a.size() / (70 * 550);
    size_t count = 0;
    for (size_t i = 0; i < a.size(); i += channels)
        count += a.compare(i, channels, b, i, channels) != 0;
    return count;
}

/// Chapter 3 with the first tutorial done and voice 0 unlocked, never heard.
std::string collectionChapterThreeSaves(const test::TempDir& dir)
{
    const fs::path saves = dir.file("saves");
    fs::create_directories(saves);
    const std::string prefix = (saves / engine::FileUtils::getBundleIdentifier()).string();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    EXPECT_TRUE(files->writeValueMapToFile({{"StoryIDKey", engine::Value("3")},
                                            {"TutorialFlg", engine::Value("1")},
                                            {"TutorialMazeruFlg", engine::Value("1")}},
                                           prefix + ".GameData.svd"));
    EXPECT_TRUE(files->writeValueMapToFile({{"ZukanID_0", engine::Value("0")}}, prefix + ".VoiceZukanItem.svd"));
    return saves.string();
}

// Window points on the 320 x 568 design: (280, 284) the page's right arrow, (38, 150) the voice button,
// (163, 392) the list's first row, (38, 208) the zoom button, (272, 540) the back button, (245, 444) the
// music switch.
const char* const kTour = R"(# gallery -> voice list -> voice -> zoom -> story list -> settings, music off, kill
wait 2
open CollectionAnSwipeLayer
expect-scene CollectionAnSwipeLayer
wait 30
tap 280 284
wait 20
screenshot gallery
tap 38 150
wait 20
screenshot voices
tap 163 392
expect-sound 301001 1.0 5
expect-save VoiceZukanItem ZukanID_0 1
tap 38 208
wait 5
pinch 160 300 40 300 6
wait 30
screenshot zoom-max
pinch 160 300 40 300 6
wait 30
screenshot zoom-max-again
pinch 160 300 300 20 6
wait 30
screenshot zoom-min
pinch 160 300 300 20 6
wait 30
screenshot zoom-min-again
tap 272 540
wait 5
open CollectionStoryLayer
expect-scene CollectionStoryLayer
expect-music BGMGirl01 0.3 5
wait 30
screenshot stories
open SettingLayer
expect-scene SettingLayer
wait 70
screenshot settings
tap 245 444
expect-music none 2
expect-save GameData BGMSoundKey 0
kill
)";

const char* const kRestart = R"(# the switch stayed off: the title and the settings are silent
wait 2
open TitleScene
expect-scene TitleScene
wait 60
expect-music none
expect-save GameData BGMSoundKey 0
open SettingLayer
expect-scene SettingLayer
wait 70
expect-music none
screenshot settings-after-restart
)";

TEST(CollectionPlay, GalleryVoicesZoomStoriesAndSettingsThenASwitchSurvivesAKill)
{
    test::TempDir dir;
    const std::string saves = collectionChapterThreeSaves(dir);
    std::ofstream(dir.file("tour.play")) << kTour;
    std::ofstream(dir.file("restart.play")) << kRestart;

    const std::string out = dir.file("out");
    std::string output;
    int code = test::runPlay("--script " + dir.file("tour.play") + " --out " + out + " --saves " + saves +
                                 " --seed 3 --local-time 2026-12-13T10:00 --scene PlaceholderLayer",
                             output);
    ASSERT_EQ(code, 0) << output;
    EXPECT_NE(output.find("passed up to its kill"), std::string::npos) << output;
    for (const char* shot : {"gallery", "voices", "zoom-max", "zoom-min", "stories", "settings"})
        EXPECT_GT(fs::file_size(fs::path(out) / (std::string(shot) + ".png")), 3000u) << shot;
    // A pinch beyond the range leaves the zoom at its bound: a second one changes nothing.
    // The picture's middle, where the drifting wallpaper never shows.
    const std::string zoomMax = pictureMiddle(fs::path(out) / "zoom-max.png");
    const std::string zoomMin = pictureMiddle(fs::path(out) / "zoom-min.png");
    ASSERT_FALSE(zoomMax.empty());
    // Half-transparent strokes let a little of the drifting wallpaper through: a few pixels may differ.
    const size_t pixels = 70 * 550;
    EXPECT_LT(differingPixels(zoomMax, pictureMiddle(fs::path(out) / "zoom-max-again.png")), pixels / 20);
    EXPECT_LT(differingPixels(zoomMin, pictureMiddle(fs::path(out) / "zoom-min-again.png")), pixels / 20);
    EXPECT_GT(differingPixels(zoomMax, zoomMin), pixels / 2);

    const std::string restarted = dir.file("restarted");
    output.clear();
    code = test::runPlay("--script " + dir.file("restart.play") + " --out " + restarted + " --saves " + out +
                             "/documents --seed 3 --local-time 2026-12-13T10:05 --scene PlaceholderLayer",
                         output);
    ASSERT_EQ(code, 0) << output;
}

/// Chapter 3, tutorials done; caught: 37 (new), 20 (looked at) and 0 (new); creature 9 catchable in tank 0.
std::string encyclopediaSaves(const test::TempDir& dir)
{
    const fs::path saves = dir.file("zukan-saves");
    fs::create_directories(saves);
    const std::string prefix = (saves / engine::FileUtils::getBundleIdentifier()).string();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    EXPECT_TRUE(files->writeValueMapToFile({{"StoryIDKey", engine::Value("3")},
                                            {"TutorialFlg", engine::Value("1")},
                                            {"TutorialMazeruFlg", engine::Value("1")},
                                            {"TrevanidLastCntKey_0", engine::Value("1")},
                                            {"TrevanidLastInfo_0_0", engine::Value("9")}},
                                           prefix + ".GameData.svd"));
    EXPECT_TRUE(files->writeValueMapToFile({{"ZukanID_37", engine::Value("1")},
                                            {"ZukanFlg_37", engine::Value("1")},
                                            {"ZukanID_20", engine::Value("2")},
                                            {"ZukanFlg_20", engine::Value("0")},
                                            {"ZukanID_0", engine::Value("1")},
                                            {"ZukanFlg_0", engine::Value("1")}},
                                           prefix + ".ZukanData.svd"));
    EXPECT_TRUE(files->writeValueMapToFile({{"ZukanID_0", engine::Value("0")}}, prefix + ".VoiceZukanItem.svd"));
    return saves.string();
}

// Window points on the 320 x 568 design: (160, 389) the hub's gallery button, (160, 229) its encyclopedia
// button, (117, 468) the grid's cell of creature 37, (280, 284) the pages' right arrow, (272, 540) their back
// button, y 76 the footer's tabs (x 32, 96, 160, 224, 288), (160, 259) the share notice's OK over a new catch
// (then the popup's own OK, named), (160, 309) the hub's story button, (176, 543) the gallery's profile button,
// (160, 183) the settings' staff-credit button.
const char* const kEncyclopedia =
    R"(# hub -> grid -> pages -> back -> pages -> footer to the lab -> a catch -> footer -> grid -> stories -> gallery
# -> profile -> footer to the settings -> credits
wait 2
open CollectionScene
expect-scene CollectionScene
wait 60
screenshot hub
tap 160 229
expect-sound Sound_Tap 0.2 5
expect-scene CollectionZukan 60
wait 60
screenshot grid
tap 117 423
expect-sound Sound_SelectTrevani 0.2 5
expect-scene CollectionZukanSwipeLayer 60
expect-text 月之女王 30
wait 30
screenshot pages
tap 280 284
expect-sound Sound_Tap 0.2 5
expect-text 银月鱼 40
wait 10
screenshot pages-next
tap 272 540
expect-sound Sound_Cancel 0.2 5
expect-scene CollectionZukan 10
wait 10
screenshot grid-back
tap 117 423
expect-scene CollectionZukanSwipeLayer 60
wait 30
tap 96 76
expect-scene LabScene 60
expect-save ZukanData ZukanFlg_37 0
expect-save ZukanData ZukanFlg_0 1
wait 60
screenshot lab
open AquariumScene
expect-scene AquariumScene 60
wait 60
drag 2 240 318 240 10
drag 2 270 318 270 10
drag 2 300 318 300 10
drag 2 330 318 330 10
drag 2 360 318 360 10
drag 2 390 318 390 10
drag 2 420 318 420 10
drag 2 450 318 450 10
drag 2 480 318 480 10
expect-sound Sound_TrevaniGet 0.2
wait 60
tap 160 259
wait 20
tap-frame btn_ok.png
wait 30
tap 160 76
expect-scene CollectionScene 60
expect-save ZukanData ZukanID_9 1
expect-save ZukanData ZukanFlg_9 1
expect-save ZukanData ZukanFlg_37 0
wait 60
tap 160 229
expect-scene CollectionZukan 60
wait 60
drag 160 150 160 450 20
wait 60
screenshot grid-after-catch
tap 160 76
expect-scene CollectionScene 60
wait 60
tap 160 309
expect-scene CollectionStoryLayer 60
wait 30
screenshot stories-from-hub
tap 272 540
expect-scene CollectionScene 60
wait 60
tap 160 389
expect-scene CollectionAnSwipeLayer 60
wait 60
tap 176 543
expect-scene ProfileLayer 60
wait 40
screenshot profile
tap 160 300
expect-sound 920 1.0 5
tap 160 300
wait 30
tap 288 76
expect-scene SettingLayer 60
expect-save ZukanData ZukanID_9 1
wait 60
screenshot settings-from-profile
tap 160 183
wait 60
screenshot credits
)";

TEST(CollectionPlay, HubGridPagesACatchAndTheProfileWithTheFooterInBetween)
{
    test::TempDir dir;
    const std::string saves = encyclopediaSaves(dir);
    std::ofstream(dir.file("encyclopedia.play")) << kEncyclopedia;

    const std::string out = dir.file("out");
    std::string output;
    const int code = test::runPlay("--script " + dir.file("encyclopedia.play") + " --out " + out + " --saves " + saves +
                                       " --seed 3 --local-time 2026-12-13T10:00 --scene PlaceholderLayer",
                                   output);
    ASSERT_EQ(code, 0) << output;
    for (const char* shot : {"hub", "grid", "pages", "pages-next", "grid-back", "lab", "grid-after-catch", "profile",
                             "stories-from-hub", "settings-from-profile", "credits"})
        EXPECT_GT(fs::file_size(fs::path(out) / (std::string(shot) + ".png")), 3000u) << shot;
    // The page turned: the picture differs.
    EXPECT_NE(test::fileBytes(out + "/pages.png"), test::fileBytes(out + "/pages-next.png"));
}

} // namespace
