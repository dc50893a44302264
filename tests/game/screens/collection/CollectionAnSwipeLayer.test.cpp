/*
 * Tests the swipeable picture gallery: a circular pager of CollectionAnLayer pages with title,
 * profile and back buttons, a zoom mode, and a voice strip that plays and scrolls an unlocked
 * voice line. open fakes the screens the gallery can go to, shows its scene, lets it settle for 20
 * ticks and returns the running instance, which most tests then drive with taps and ticks. Pages
 * are also tested alone, built on a picture number and refreshed, for their lock state and start
 * zoom. The last test repeats the voice strip checks for every profile window.
 */
#include "game/screens/collection/CollectionAnSwipeLayer.h"

#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/MenuItemToggle.h"
#include "engine/ui/extension/ScrollView.h"

#include "game/data/GameSettings.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/collection/CollectionAnLayer.h"
#include "game/screens/collection/CollectionFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

class CollectionAnSwipeLayerTest : public test::CollectionTest
{
protected:
    CollectionAnSwipeLayer* open()
    {
        // Faked screens give the back and profile buttons somewhere to go, and screensMade records
        // each one made.
        fakeScreen("CollectionScene");
        fakeScreen("ProfileLayer");
        show(CollectionAnSwipeLayer::createScene());
        ticks(20);
        return CollectionAnSwipeLayer::getInstance();
    }

    /// The pictures of the three pages from left to right as they stand on screen.
    static std::vector<int> picturesLeftToRight(CollectionAnSwipeLayer* gallery)
    {
        std::vector<std::pair<float, int>> pages;
        for (engine::Layer* page : gallery->getPager()->getPages())
        {
            auto* picture = dynamic_cast<CollectionAnLayer*>(page);
            // A page's world x is where its origin stands on screen, so sorting by it gives the
            // order seen, whatever order getPages keeps.
            pages.emplace_back(page->convertToWorldSpace(engine::Vec2::ZERO).x, picture->getPictureNo());
        }
        std::sort(pages.begin(), pages.end());
        std::vector<int> pictures;
        for (const auto& page : pages)
            pictures.push_back(page.second);
        return pictures;
    }

    MenuComponent* footer(CollectionAnSwipeLayer* gallery)
    {
        return dynamic_cast<MenuComponent*>(gallery->getComponent("MenuComponent"));
    }
};

TEST_F(CollectionAnSwipeLayerTest, StartsOnPictureOneBetweenSixAndTwoAndTurnsRoundInSix)
{
    CollectionAnSwipeLayer* gallery = open();
    ASSERT_NE(gallery, nullptr);
    // Picture 1 shows with 6 to its left and 2 to its right, and the shown page's menu is enabled.
    EXPECT_EQ(picturesLeftToRight(gallery), (std::vector<int>{6, 1, 2}));
    EXPECT_EQ(gallery->currentPageLayer()->getPictureNo(), 1);
    EXPECT_TRUE(gallery->currentPageLayer()->getMenu()->isEnabled());

    const int expected[] = {2, 3, 4, 5, 6, 1};
    for (int shown : expected)
    {
        gallery->nextPage();
        ticks(20);
        EXPECT_EQ(gallery->currentPageLayer()->getPictureNo(), shown);
        // Neighbours wrap over six: 6 comes before 1, and 1 comes after 6.
        const int before = shown < 2 ? 6 : shown - 1;
        const int after = shown >= 6 ? 1 : shown + 1;
        EXPECT_EQ(picturesLeftToRight(gallery), (std::vector<int>{before, shown, after}));
    }
    // One step back from 1 wraps to 6.
    gallery->prevPage();
    ticks(20);
    EXPECT_EQ(gallery->currentPageLayer()->getPictureNo(), 6);
}

// The profile button stands beside the title, and the voice ticker runs between the speaker and play buttons.
TEST_F(CollectionAnSwipeLayerTest, ControlsLeaveTheTitleAndTheTickerUncovered)
{
    CollectionAnSwipeLayer* gallery = open();
    const engine::Rect title = gallery->getTitleSprite()->getBoundingBox();
    EXPECT_FALSE(gallery->getProfileItem()->getBoundingBox().intersectsRect(title));
    EXPECT_FALSE(gallery->getProfileItem()->getBoundingBox().intersectsRect(gallery->getBackItem()->getBoundingBox()));
    const engine::Rect box = gallery->getTextBox()->getBoundingBox();
    EXPECT_LT(gallery->getVoiceItem()->getBoundingBox().getMaxX(), box.getMinX());
    EXPECT_GT(gallery->getPlayToggle()->getBoundingBox().getMinX(), box.getMaxX());
}

TEST_F(CollectionAnSwipeLayerTest, AnArrowTappedTwiceQuicklyTurnsOnePage)
{
    CollectionAnSwipeLayer* gallery = open();
    // The node tagged 101 serves as the right arrow; two taps before the turn ends move on only to
    // picture 2.
    engine::Node* right = gallery->currentPageLayer()->getMenu()->getChildByTag(101);
    ASSERT_NE(right, nullptr);
    tapOn(right);
    tapOn(right);
    ticks(30);
    EXPECT_EQ(gallery->currentPageLayer()->getPictureNo(), 2);
}

TEST_F(CollectionAnSwipeLayerTest, ZoomModeLocksPagingPinchesWithinItsRangeAndBackLeavesItFirst)
{
    CollectionAnSwipeLayer* gallery = open();
    CollectionAnLayer* page = gallery->currentPageLayer();
    engine::extension::ScrollView* view = page->getScrollView();
    // Outside zoom mode the picture's scroll view takes no touches, leaving swipes to the pager,
    // and it starts at the minimum zoom.
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_FLOAT_EQ(view->getZoomScale(), CollectionAnLayer::minimumZoom());

    // Entering zoom hides the controls, text box, title and footer and hands touches to the scroll
    // view.
    tapOn(gallery->getZoomItem());
    tick();
    EXPECT_TRUE(gallery->getZoomFlg());
    EXPECT_FALSE(gallery->getControlMenu()->isVisible());
    EXPECT_FALSE(gallery->getTextBox()->isVisible());
    EXPECT_FALSE(gallery->getTitleSprite()->isVisible());
    EXPECT_FALSE(footer(gallery)->getMenu()->isVisible());
    EXPECT_TRUE(view->isTouchEnabled());

    // A swipe pans the picture, not the pages.
    down(260, 300);
    for (int x = 240; x >= 60; x -= 20)
    {
        move(static_cast<float>(x), 300);
        tick();
    }
    up(60, 300);
    ticks(20);
    // After a 200-point swipe the same page and picture remain, so the pager stayed locked.
    EXPECT_EQ(gallery->currentPageLayer(), page);
    EXPECT_EQ(page->getPictureNo(), 1);

    // Two fingers, ids 1 and 2, centred on x 160, move apart or together in six steps from
    // distance from to distance to.
    auto pinch = [this](float from, float to)
    {
        down(160 - from / 2, 300, 1);
        down(160 + from / 2, 300, 2);
        tick();
        for (int step = 1; step <= 6; ++step)
        {
            const float d = from + (to - from) * static_cast<float>(step) / 6.0f;
            move(160 - d / 2, 300, 1);
            move(160 + d / 2, 300, 2);
            tick();
        }
        up(160 - to / 2, 300, 1);
        up(160 + to / 2, 300, 2);
        tick();
    };
    // Spreading from 40 to 300 points asks for 7.5 times the zoom, but it stops at 3.
    pinch(40, 300);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 3.0f);
    // Pinching 300 down to 10 stops at minimumZoom rather than going below it.
    pinch(300, 10);
    EXPECT_FLOAT_EQ(view->getZoomScale(), CollectionAnLayer::minimumZoom());

    // The first back only leaves zoom mode and opens no screen; the second goes back to
    // CollectionScene.
    tapOn(gallery->getBackItem());
    tick();
    EXPECT_FALSE(gallery->getZoomFlg());
    EXPECT_TRUE(gallery->getControlMenu()->isVisible());
    EXPECT_TRUE(footer(gallery)->getMenu()->isVisible());
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_TRUE(screensMade.empty());
    tapOn(gallery->getBackItem());
    ticks(40);
    EXPECT_EQ(screensMade, std::vector<std::string>{"CollectionScene"});
}

TEST_F(CollectionAnSwipeLayerTest, WithoutAnUnlockedVoiceTheBoxIsDimmedAndTheVoiceButtonsOff)
{
    CollectionAnSwipeLayer* gallery = open();
    EXPECT_EQ(gallery->getVoiceId(), -1);
    EXPECT_EQ(gallery->getTextBox()->getOpacity(), 120);
    EXPECT_FALSE(gallery->getVoiceItem()->isEnabled());
    EXPECT_FALSE(gallery->getPlayToggle()->isVisible());
    EXPECT_EQ(gallery->getVoiceLabel()->getString(), "");
}

TEST_F(CollectionAnSwipeLayerTest, TheFirstUnlockedVoiceIsShownAndTheCompleteFlagScansId37)
{
    // Only voice 37 is unlocked; with the complete flag set it is found, and its line has no
    // break.
    unlockVoices({37}, "1");
    GameSettings::getInstance()->setVoiceCompFlg(true);
    CollectionAnSwipeLayer* gallery = open();
    EXPECT_EQ(gallery->getVoiceId(), 37);
    EXPECT_TRUE(gallery->getPlayToggle()->isVisible());
    EXPECT_FALSE(gallery->getVoiceLabel()->getString().empty());
    EXPECT_EQ(gallery->getVoiceLabel()->getString().find('\n'), std::string::npos);
}

TEST_F(CollectionAnSwipeLayerTest, ThePlayButtonWaitsForTheVoiceOrComesBackAtOnceWhenNoneStarts)
{
    // Voices 2 and 5 are unlocked, and the lower one, 2, is chosen.
    unlockVoices({2, 5}, "1");
    CollectionAnSwipeLayer* gallery = open();
    ASSERT_EQ(gallery->getVoiceId(), 2);
    engine::MenuItemToggle* play = gallery->getPlayToggle();

    // Tapping play selects the toggle's second item and disables it while the voice plays, and a
    // set audio id shows that a voice started.
    tapOn(play);
    tick();
    EXPECT_EQ(play->getSelectedIndex(), 1u);
    EXPECT_FALSE(play->isEnabled());
    EXPECT_NE(gallery->getAudioId(), -1);
    // The value ticks returns over five frames is above 100 here and at most kSilent below.
    EXPECT_GT(ticks(5), 100) << "the voice is heard";
    int frames = 0;
    // The wait is bounded at 60 * 15 frames, 15 s, so a voice that never ends fails the test
    // rather than hanging it.
    while (!play->isEnabled() && frames++ < 60 * 15)
        tick();
    EXPECT_TRUE(play->isEnabled()) << "enabled again when the voice ended";
    EXPECT_EQ(play->getSelectedIndex(), 0u);

    // With sound effects off no voice starts, so the toggle stays enabled on item 0.
    GameSettings::getInstance()->setSESound(false);
    tapOn(play);
    tick();
    EXPECT_TRUE(play->isEnabled());
    EXPECT_EQ(play->getSelectedIndex(), 0u);
    EXPECT_LE(ticks(5), kSilent);
}

TEST_F(CollectionAnSwipeLayerTest, PicturesAreSilhouettesUntilTheirChapter)
{
    // A white card behind one page: a locked picture is black where it is drawn.
    engine::LayerColor* card = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255));
    scene->addChild(card);
    struct Case
    {
        int chapter;
        int picture;
        bool locked;
    };
    // In these cases a picture is unlocked once the current chapter reaches its number: 6 opens at
    // chapter 6 and 4 at chapter 10, while 2 stays locked at chapter 1.
    for (const Case& c : {Case{1, 1, false}, Case{1, 2, true}, Case{1, 6, true}, Case{5, 6, true}, Case{6, 6, false},
                          Case{10, 4, false}})
    {
        SCOPED_TRACE(testing::Message() << "chapter " << c.chapter << " picture " << c.picture);
        GameSettings::getInstance()->setCurrentStoryID(c.chapter);
        int picture = c.picture;
        CollectionAnLayer* page = CollectionAnLayer::create(&picture);
        scene->addChild(page);
        page->refresh();
        frame();
        // The surface shows the window's lower left 64 x 64 points: bring the picture's middle there.
        engine::Sprite* shown = page->getPicture();
        const engine::Rect box = shown->getBoundingBox();
        const engine::Vec2 middle = shown->getParent()->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
        page->setPosition(engine::Vec2(32.0f, 32.0f) - middle);
        frame();
        int drawn = 0;
        int black = 0;
        const std::vector<uint8_t> pixels = readPixels();
        // Near-white pixels are the card; every other pixel counts as drawn, and as black when all
        // three channels are under 16.
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        {
            const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
            if (r > 245 && g > 245 && b > 245)
                continue;
            ++drawn;
            black += r < 16 && g < 16 && b < 16;
        }
        // At least 2000 of the surface's 64 x 64 = 4096 pixels must be drawn, so the ratios
        // measure the picture.
        ASSERT_GT(drawn, 2000) << "the picture covers the surface";
        // A locked picture must be over 90% black and an unlocked one under 10%.
        if (c.locked)
            EXPECT_GT(black, drawn * 9 / 10);
        else
            EXPECT_LT(black, drawn / 10);
        EXPECT_EQ(page->getLockLabel()->isVisible(), c.locked);
        // Each page is removed before the next case builds its own.
        page->removeFromParent();
    }
}

TEST_F(CollectionAnSwipeLayerTest, ARefreshedPageStartsAgainAtItsStartZoomAndOffset)
{
    int picture = 3;
    CollectionAnLayer* page = CollectionAnLayer::create(&picture);
    scene->addChild(page);
    engine::extension::ScrollView* view = page->getScrollView();
    // The start offset is read before zoom and offset are changed, so refresh must restore both.
    const engine::Vec2 start = view->getContentOffset();
    view->setZoomScale(2.0f);
    view->setContentOffset(engine::Vec2(-300.0f, -200.0f));
    page->refresh();
    EXPECT_FLOAT_EQ(view->getZoomScale(), CollectionAnLayer::minimumZoom());
    EXPECT_EQ(view->getContentOffset(), start);
    EXPECT_FLOAT_EQ(start.x, 20.0f) << "a phone of ordinary height";
}

} // namespace

TEST_F(CollectionAnSwipeLayerTest, TheProfileIsPushedOnceAndOpensAgainAfterItsReturn)
{
    CollectionAnSwipeLayer* gallery = open();
    ASSERT_NE(gallery, nullptr);
    // Two quick taps still push one ProfileLayer, leaving two scenes on the stack.
    tapOn(gallery->getProfileItem());
    tapOn(gallery->getProfileItem());
    ticks(40);
    EXPECT_EQ(director->getSceneStackSize(), 2u);
    EXPECT_EQ(runningScreen(), "ProfileLayer");
    // Popping returns to the gallery, and one more tap pushes the profile again: two ProfileLayers
    // are made in all.
    director->popScene();
    ticks(3);
    EXPECT_EQ(runningScreen(), "CollectionAnSwipeLayer");
    tapOn(gallery->getProfileItem());
    ticks(40);
    EXPECT_EQ(director->getSceneStackSize(), 2u);
    EXPECT_EQ(screensMade, (std::vector<std::string>{"ProfileLayer", "ProfileLayer"}));
}

namespace
{

using VoiceStripFitTest = test::OnProfileWindow<CollectionAnSwipeLayerTest>;

// Each voice line, shown from the list, starts at (30, 2) in the strip at size 12, its glyphs inside the strip's
// window (the strip drawn at 0.95 about its middle) from the top to the bottom and from the left end on; then the
// ticker carries it out to the left by 1.2 times its width and brings it back to (30, 2).
TEST_P(VoiceStripFitTest, EveryVoiceLineStartsAtThirtyTwoAtTwelvePoints)
{
    // All 38 voice ids, 0 to 37, are unlocked so that setupVoice can show each one.
    std::initializer_list<int> all = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                      19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37};
    unlockVoices(all, "1");
    GameSettings::getInstance()->setVoiceCompFlg(true);
    // Silent, so that no voice has to be mixed.
    GameSettings::getInstance()->setSESound(false);
    CollectionAnSwipeLayer* gallery = open();
    ASSERT_NE(gallery, nullptr);
    engine::Sprite* strip = gallery->getTextBox();
    // The window is the strip scaled by 0.95 about its middle in world space; only its left,
    // bottom and top edges are checked.
    const engine::Vec2 middle = strip->convertToWorldSpace(
        engine::Vec2(strip->getContentSize().width / 2.0f, strip->getContentSize().height / 2.0f));
    const engine::Size window = strip->getContentSize() * 0.95f;
    engine::Label* line = gallery->getVoiceLabel();
    for (int id : all)
    {
        SCOPED_TRACE(id);
        // Each line's glyph box from getTextBounds, taken to world space, must start inside the
        // window and lie between its bottom and top.
        gallery->setupVoice(id);
        EXPECT_EQ(line->getTTFConfig().fontSize, 12);
        EXPECT_EQ(line->getAnchorPoint(), engine::Vec2(0.0f, 0.0f));
        EXPECT_EQ(line->getPosition(), engine::Vec2(30.0f, 2.0f));
        const engine::Rect ink = line->getTextBounds();
        ASSERT_GT(ink.size.width, 0.0f);
        const engine::Vec2 low = line->convertToWorldSpace(ink.origin);
        const engine::Vec2 high = line->convertToWorldSpace(engine::Vec2(ink.getMaxX(), ink.getMaxY()));
        EXPECT_GE(low.x, middle.x - window.width / 2.0f);
        EXPECT_GE(low.y, middle.y - window.height / 2.0f);
        EXPECT_LE(high.y, middle.y + window.height / 2.0f);
    }
    // The last line set, id 37's, is the one the ticker then moves.
    const engine::Vec2 start = line->getPosition();
    const float width = line->getContentSize().width;
    // 60 ticks are the one-second wait and 210 are half of the 7 s run, so the line has moved half
    // of 1.2 widths: 0.6 of its width to the left.
    ticks(60 + 210);
    EXPECT_NEAR(line->getPositionX(), start.x - 0.6f * width, 0.05f * width) << "half way through the 7 s run";
    // 240 more ticks finish the run's other 210 and land inside the next wait, back at (30, 2).
    ticks(240);
    EXPECT_EQ(line->getPosition(), engine::Vec2(30.0f, 2.0f)) << "and back to the start, where it waits a second";
}

// Each entry of kProfileWindows runs the whole test once, named by profileName.
INSTANTIATE_TEST_SUITE_P(Profiles, VoiceStripFitTest, ::testing::ValuesIn(test::kProfileWindows), test::profileName);

} // namespace
