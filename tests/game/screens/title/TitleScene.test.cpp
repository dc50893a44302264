/*
 * Tests the title screen: which voice the clock or a tap picks, where a tap leads and what colour
 * the fade passes through, that a second tap during the fade is ignored, which title image each
 * screen type draws, and which item icon sheet is loaded. TitleSceneTest builds on
 * ContentSyncFixture. Its SetUp gives the audio engine the director's scheduler and loads the
 * UI.plist frames, and TearDown undoes these steps in reverse before the base teardown runs. Tests
 * that show the title more than once destroy the sprite frame cache and reload UI.plist between
 * rounds, so each round starts from the same frames.
 */
#include "game/screens/title/TitleScene.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/PropertyList.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/TransitionScene.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/screens/ContentSyncFixture.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/ShellScreens.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>

class TitleSceneTest : public test::ContentSyncFixture
{
protected:
    void SetUp() override
    {
        // The title plays music and voices: mixed into nothing here.
        setenv("ALSOFT_DRIVERS", "null", 0);
        ContentSyncFixture::SetUp();
        // After a fatal failure in the base SetUp, the audio and sprite setup below are skipped
        // rather than run against a broken fixture.
        if (HasFatalFailure())
            return;
        engine::experimental::AudioEngine::setScheduler(director->getScheduler());
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("UI.plist");
    }
    void TearDown() override
    {
        // end() runs before the scheduler is cleared, so the audio engine never holds a null
        // scheduler while it is still running.
        engine::experimental::AudioEngine::end();
        engine::experimental::AudioEngine::setScheduler(nullptr);
        engine::SpriteFrameCache::destroyInstance();
        ContentSyncFixture::TearDown();
    }

    void showTitle()
    {
        director->replaceScene(TitleScene::createScene());
        // One frame puts the new scene on stage before the test inspects it.
        frame();
    }
    /// Taps the title and runs the fade; the name of the layer on stage afterwards.
    std::string tapAndFade(engine::Color4B* middle = nullptr)
    {
        // This runs up to 200 frames. If the fade ends at frame 30, for example, the loop breaks
        // at i == 30.
        tap(32, 32);
        for (int i = 0; i < 200; ++i)
        {
            frame();
            // Frame 15 is sampled as the middle of the fade, which is how callers tell black from
            // white.
            if (i == 15 && middle)
                *middle = readPixel(32, 32);
            // The first 10 frames are never treated as the end of the fade, because the transition
            // may not be running yet right after the tap.
            if (i > 10 && !dynamic_cast<engine::TransitionScene*>(director->getRunningScene()))
                break;
        }
        engine::Scene* running = director->getRunningScene();
        // With no running scene, the loop iterates an empty Vector and the method returns "".
        for (engine::Node* child : running ? running->getChildren() : engine::Vector<engine::Node*>())
            if (dynamic_cast<engine::Layer*>(child))
                return child->getName();
        return "";
    }
};

TEST(TitleSceneVoiceTest, TimeOfDayVoice)
{
    // hhmm packs hours times 100 plus minutes, so 1859 means 18:59. The cases sit on each side of
    // the 0400, 1200 and 1900 boundaries.
    const struct
    {
        int hhmm;
        int voice;
    } cases[] = {{0, 923}, {359, 923}, {400, 921}, {1159, 921}, {1200, 922}, {1859, 922}, {1900, 923}, {2359, 923}};
    for (const auto& c : cases)
        EXPECT_EQ(TitleScene::timeVoice(c.hhmm), c.voice) << c.hhmm;
}

TEST(TitleSceneVoiceTest, EarlyStoryAlwaysPlaysTheTitleVoiceLaterOnesMixInTheTimeOfDay)
{
    GSUtil* util = GSUtil::getInstance();
    // A fixed seed makes the 40 random picks below repeatable.
    util->seedRandom(11);
    // For stories 0 to 2, the tap voice is "910" whatever the hour.
    for (int story : {0, 1, 2})
        for (int hhmm : {359, 1200, 2000})
            EXPECT_EQ(TitleScene::tapVoice(story, hhmm), "910");
    const struct
    {
        int hhmm;
        const char* timeVoice;
    } cases[] = {{359, "923"}, {400, "921"}, {1159, "921"}, {1200, "922"}, {1859, "922"}, {1900, "923"}};
    for (const auto& c : cases)
    {
        std::set<std::string> heard;
        // At story 3, 40 taps must produce exactly two voices: "910" and the voice for that time
        // of day.
        for (int i = 0; i < 40; ++i)
            heard.insert(TitleScene::tapVoice(3, c.hhmm));
        EXPECT_EQ(heard, (std::set<std::string>{"910", c.timeVoice})) << c.hhmm;
    }
}

TEST_F(TitleSceneTest, TutorialNotFinishedGoesToTheStoryTitleCard)
{
    GameSettings* settings = GameSettings::getInstance();
    // The tutorial flag is left unset, so showTitle resets step 4 to 0. In the ending test the
    // flag is set, and step 4 survives.
    settings->setTutorialStep(4);
    settings->setStoryBackFlg(true);
    showTitle();
    EXPECT_EQ(TitleScene::getInstance()->getName(), "TitleScene");
    EXPECT_TRUE(ShellScreens::get()->isTitleOnStage());
    EXPECT_EQ(settings->getTutorialStep(), 0);
    EXPECT_TRUE(settings->getTitleShownFlg());
    engine::Color4B middle;
    EXPECT_EQ(tapAndFade(&middle), "StoryTitleScene");
    // Every channel below 30 in the mid-fade sample means the fade passes through black.
    EXPECT_LT(std::max({middle.r, middle.g, middle.b}), 30) << "through black";
    EXPECT_FALSE(settings->getStoryBackFlg());
    EXPECT_EQ(TitleScene::getInstance(), nullptr) << "the title has gone";
    EXPECT_FALSE(ShellScreens::get()->isTitleOnStage());
}

TEST_F(TitleSceneTest, EndingGoesThroughWhiteOnceThenTheLab)
{
    GameSettings* settings = GameSettings::getInstance();
    settings->setTutorialFlg(true);
    // The first ending with room type 2 fades through white to StoryTitleScene and clears both
    // values. The second round uses room type 3 with the ending flag now false, and it goes to
    // LabScene through black.
    settings->setEndingFirstFlg(true);
    settings->setRoomType(2);
    settings->setTutorialStep(4);
    showTitle();
    EXPECT_EQ(settings->getTutorialStep(), 4) << "a finished tutorial keeps its step";
    engine::Color4B middle;
    EXPECT_EQ(tapAndFade(&middle), "StoryTitleScene");
    EXPECT_GT(std::min({middle.r, middle.g, middle.b}), 225) << "through white";
    EXPECT_FALSE(settings->getEndingFirstFlg());
    EXPECT_EQ(settings->getRoomType(), 0);

    settings->setRoomType(3);
    showTitle();
    EXPECT_EQ(tapAndFade(&middle), "LabScene");
    EXPECT_LT(std::max({middle.r, middle.g, middle.b}), 30) << "through black";
    EXPECT_EQ(settings->getRoomType(), 0);
}

TEST_F(TitleSceneTest, SecondTapDuringTheFadeDoesNothing)
{
    int made = 0;
    // A counting factory replaces the StoryTitleScene entry, so `made` records how many
    // destinations the taps built.
    ScreenRegistry::add("StoryTitleScene",
                        [&made]
                        {
                            ++made;
                            return engine::Scene::create();
                        });
    showTitle();
    tap(32, 32);
    frame();
    // The fade is confirmed as running before the second tap lands.
    ASSERT_NE(dynamic_cast<engine::TransitionScene*>(director->getRunningScene()), nullptr);
    tap(20, 20);
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_EQ(made, 1);
}

// The title image for the screen type, drawn over the white layer and pattern: the 64 x 64 view shows the
// image's top centre.
TEST_F(TitleSceneTest, DrawsTheTitleImageOfTheScreenType)
{
    // One screenshot is kept per type; the final check shows the two types draw different screens.
    std::vector<uint8_t> shots[2];
    for (int type : {4, 5})
    {
        SCOPED_TRACE(type);
        GameSettings::getInstance()->setScreenType(type);
        showTitle();
        frame();
        engine::Image image;
        ASSERT_TRUE(image.initWithImageFile("img_title_" + std::to_string(type) + ".png"));
        ASSERT_EQ(image.getWidth() % 2, 0);
        // This centres the 64-pixel-wide view on the image. An image 640 wide gives left = 320 -
        // 32 = 288.
        const int left = image.getWidth() / 2 - kWidth / 2;
        const unsigned char* pixels = image.getData();
        int compared = 0;
        // Sampling every third pixel gives 22 x 22 = 484 samples, and more than 20 of them must be
        // opaque.
        for (int y = 0; y < kHeight; y += 3)
            for (int x = 0; x < kWidth; x += 3)
            {
                // Rows are flipped: view row y is compared with image row kHeight - 1 - y, so view
                // row 0 is image row 63. Each RGBA pixel takes 4 bytes.
                const size_t at = static_cast<size_t>(((kHeight - 1 - y) * image.getWidth() + left + x) * 4);
                // Only fully opaque pixels are compared, because translucent ones blend with the
                // pattern behind.
                if (pixels[at + 3] != 255)
                    continue; // the pattern shows through
                const engine::Color4B drawn = readPixel(x, y);
                EXPECT_NEAR(drawn.r, pixels[at], 3) << x << "," << y;
                EXPECT_NEAR(drawn.g, pixels[at + 1], 3) << x << "," << y;
                EXPECT_NEAR(drawn.b, pixels[at + 2], 3) << x << "," << y;
                ++compared;
            }
        EXPECT_GT(compared, 20);
        shots[type - 4] = readPixels();
    }
    EXPECT_NE(shots[0], shots[1]);
}

TEST_F(TitleSceneTest, DownloadedItemSheetIsUsedWithItsOwnImage)
{
    const std::string bundle = GSUtil::getInstance()->getBundleIdentifier();
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    // The server's sheet pair is copied into the writable path under its bundle-prefixed name, as
    // a finished download would leave it.
    for (const char* extension : {".plist", ".png"})
        test::writeBytes(writable + bundle + ".ItemIcon_ItemSheet" + extension,
                         test::readBytes(served(bundle + ".ItemIcon_ItemSheet" + extension)));
    showTitle();
    engine::Texture2D* downloaded =
        director->getTextureCache()->getTextureForKey(writable + bundle + ".ItemIcon_ItemSheet.png");
    ASSERT_NE(downloaded, nullptr);
    engine::SpriteFrame* icon = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("item_icon_100");
    ASSERT_NE(icon, nullptr);
    // The icon comes from the texture cached under the downloaded path, and the bundled
    // ItemIcon_ItemSheet.plist is never loaded.
    EXPECT_EQ(icon->getTexture(), downloaded);
    EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("ItemIcon_ItemSheet.plist"));
}

// A downloaded sheet without a usable image of its own is not cut over anything, and one whose frames draw
// nothing (installed before the sync checked them) is not used: the app's own pair is.
TEST_F(TitleSceneTest, IncompleteDownloadedSheetFallsBackToTheAppsOwn)
{
    const std::string bundle = GSUtil::getInstance()->getBundleIdentifier();
    const std::string stem = engine::FileUtils::getInstance()->getWritablePath() + bundle + ".ItemIcon_ItemSheet";
    const std::string plist = test::readBytes(served(bundle + ".ItemIcon_ItemSheet.plist"));
    const std::string png = test::readBytes(served(bundle + ".ItemIcon_ItemSheet.png"));
    const struct
    {
        const char* name;
        std::string plist;
        std::string image; // empty: none
        const char* warning;
    } cases[] = {
        {"no image", plist, "", "lacks its plist or a usable image"},
        {"HTML image", plist, "<html>Not Found</html>", "lacks its plist or a usable image"},
        {"frames of 0 x 0", std::regex_replace(plist, std::regex("\\{96,96\\}\\}"), "{0,0}}"), png,
         "cannot be drawn (frame item_icon_"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This guards that the rewrite left the frame name intact.
        ASSERT_NE(c.plist.find("item_icon_100"), std::string::npos);
        test::writeBytes(stem + ".plist", c.plist);
        // Any image left by the previous case is removed first; an empty image string means no
        // file is written.
        std::remove((stem + ".png").c_str());
        if (!c.image.empty())
            test::writeBytes(stem + ".png", c.image);
        test::LogCapture log;
        showTitle();
        EXPECT_TRUE(log.contains(c.warning, engine::LogLevel::Warning)) << test::allLines(log);
        EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("ItemIcon_ItemSheet.plist"));
        engine::SpriteFrame* icon = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("item_icon_100");
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(icon->getTexture(), nullptr);
        EXPECT_GT(icon->getRect().size.width, 0);
        // Nothing is cached under the rejected download's image path.
        EXPECT_EQ(director->getTextureCache()->getTextureForKey(stem + ".png"), nullptr);
        // The cache is rebuilt from UI.plist so the next case starts without any item sheet.
        engine::SpriteFrameCache::destroyInstance();
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("UI.plist");
    }
}

TEST_F(TitleSceneTest, WithoutADownloadTheAppsOwnSheetIsLoadedAtEveryScale)
{
    // Both content scales must find the bundled sheet. The scale is reset to 1 afterwards so later
    // tests are not affected.
    for (float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        director->setContentScaleFactor(scale);
        showTitle();
        EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("ItemIcon_ItemSheet.plist"));
        EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("item_icon_100"), nullptr);
        engine::SpriteFrameCache::destroyInstance();
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("UI.plist");
    }
    director->setContentScaleFactor(1.0f);
}
