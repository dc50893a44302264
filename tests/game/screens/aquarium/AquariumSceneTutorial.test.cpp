/*
 * Drives the aquarium screen's two tutorial scripts, the video icon's visit counter and the
 * rewarded-video flow through a fixture that steps frames, advances simulated time and injects
 * taps. AquariumTutorialTest adds the images the item panel needs and registers a placeholder
 * GirlScene. It also offers helpers that open the scene, place creatures, read the speech line and
 * the tutorial step, and tap a line through to the next step. Progress is read from the
 * GameSettings singleton, so each test seeds its flags and step before open(). AquariumVideoTest
 * installs a VideoPlatform whose readiness depends on how often it was polled, which lets each
 * test choose the moment a video becomes available. TearDown clears the platform pointer and the
 * screen registry.
 */
#include "engine/core/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GSUtilIOS.h"
#include "game/screens/AquariumFixture.h"
#include "game/screens/LabelRPGFont.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/MessageLayer.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/PopupOpeners.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/Serifu.h"
#include "game/screens/ShellScreens.h"
#include "game/screens/aquarium/AquariumScene.h"
#include "game/screens/aquarium/ItemUseLayer.h"
#include "game/screens/aquarium/Trevanid.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using engine::Value;
using engine::ValueMap;
using engine::Vec2;

namespace
{

/// Rewarded video service: ready once `readyAfter` polls have asked.
class VideoPlatform : public GSUtilPlatform
{
public:
    void tweet(const std::string&, const std::string&, const std::function<void(bool)>&) override {}
    void sendScreenName(const std::string&) override {}
    void sendEvent(const std::string&, const std::string&, const std::string&) override {}
    // Counts every poll and reports ready from the readyAfter-th poll on: with readyAfter 2, the
    // first poll makes asked 1 and returns false, and the second makes it 2 and returns true.
    bool canShowVideoAd() override { return ++asked >= readyAfter; }
    // Counts showVideoAd calls, so a test can check both that the ad was shown and that it was
    // shown only once.
    void showVideoAd(const std::string&, const std::string&) override { ++shown; }
    void showInterstitial(bool) override {}
    void setFooterAdVisible(bool) override {}
    void showReviewDialog() override {}
    void openRecommendApps() override {}
    void openMakerHomepage() override {}
    void cancelLocalNotifications() override {}
    void scheduleLocalNotification(const std::string&, const std::string&, int, int, bool) override {}
    std::string localizedString(const std::string&) override { return ""; }

    // With the default of 1000, no test that leaves it alone ever sees a ready video, which is
    // what the ten-second timeout test relies on.
    int readyAfter = 1000;
    int asked = 0;
    int shown = 0;
};

class AquariumTutorialTest : public test::AquariumFixture
{
protected:
    void SetUp() override
    {
        // Stops here if the base setup failed, so no images or registry entries are added to a
        // half-built fixture.
        AquariumFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Gives the registry a placeholder factory for GirlScene, so any switch to that screen
        // during a test creates the placeholder.
        ScreenRegistry::add("GirlScene", [] { return ScreenRegistry::createPlaceholder("GirlScene"); });
        // The item panel's own images.
        for (const auto& f : std::initializer_list<std::pair<const char*, std::pair<int, int>>>{
                 {"bg_itemArea.png", {300, 200}},
                 {"bg_setumei.png", {300, 70}},
                 {"bg_item.png", {70, 100}},
                 {"btn_yameru.png", {100, 40}},
                 {"img_circle04", {60, 60}},
                 {"item_icon_100", {100, 100}},
             })
            addFrame(f.first, f.second.first, f.second.second);
        // Writes a 20 by 10 solid red PNG, then purges the file cache so later lookups do not use
        // entries cached before the file existed.
        test::writeRgbaPng(dir.file("scrollbar_horizontal.png"), 20, 10,
                           [](int, int) { return engine::Color4B(255, 0, 0, 255); });
        files()->purgeCachedEntries();
    }

    void TearDown() override
    {
        // A test may already have removed and cleared the screen itself, as the video icon test
        // does after each visit.
        if (screen)
            screen->removeFromParent();
        screen = nullptr;
        // Drops the platform pointer, which may point at a VideoPlatform member that is destroyed
        // along with the fixture.
        GSUtilIOS::setPlatform(nullptr);
        ScreenRegistry::clear();
        AquariumFixture::TearDown();
    }

    GameSettings* settings() { return GameSettings::getInstance(); }

    // Creates the scene, adds it under the fixture's root scene and keeps it in screen for the
    // helpers and TearDown.
    AquariumScene* open()
    {
        screen = AquariumScene::create();
        EXPECT_NE(screen, nullptr);
        scene->addChild(screen);
        return screen;
    }

    Trevanid* grow(int id, Vec2 at, ValueMap info = {})
    {
        // adopt takes over the creature's initial reference. initTrevanid places it on the
        // screen's creature layer with the given id and map info at the given position.
        const auto t = engine::RefPtr<Trevanid>::adopt(new Trevanid());
        t->initTrevanid(screen->getTrevanidLayer(), id, 1, {}, info, at);
        return t.get();
    }

    // Reads the speech label as it currently stands; while a line is still typing this is only a
    // prefix, so tests wait a second before comparing.
    std::string line() const { return screen->getSerifu()->getLabel()->getString(); }
    int step() { return settings()->getTutorialStep(); }
    /// Whether the next mark turns on or off within the next 0.7 s.
    bool markBlinks()
    {
        // Samples the next mark's visibility once, then watches 42 frames. At 60 frames a second
        // that is 0.7 s, and the first change counts as a blink.
        engine::Sprite* mark = screen->getSerifu()->getNextMark();
        const bool first = mark->isVisible();
        for (int i = 0; i < 42; ++i)
        {
            frame();
            if (mark->isVisible() != first)
                return true;
        }
        return false;
    }
    engine::Menu* footer() const
    {
        // Finds the footer through its component name; a component that is absent or of another
        // type yields null.
        auto* menu = dynamic_cast<MenuComponent*>(screen->getComponent("MenuComponent"));
        return menu ? menu->getMenu() : nullptr;
    }

    /// A tap on the tank away from every creature and button.
    void tapTank() { tap(160.0f, 420.0f); }
    /// Taps until the line has typed out (the first tap only completes it), then once more to go on.
    void finishAndTap()
    {
        // If the line is still typing, the first tap must only complete it and leave the step
        // unchanged. Then, after a 0.2 s wait, a second tap advances, and a frame lets the new
        // step apply.
        if (!screen->getSerifu()->isSerifuFinished())
        {
            const int before = step();
            tapTank();
            EXPECT_EQ(step(), before) << "a tap while typing only completes the line";
        }
        runSeconds(0.2f);
        tapTank();
        frame();
    }

    // The scene under test; null until open() and after a test removes it itself.
    AquariumScene* screen = nullptr;
};

} // namespace

TEST_F(AquariumTutorialTest, FirstTutorialRunsItsLinesStepsAndGuides)
{
    // A cleared tutorial flag with step 3 puts the first tutorial at its beginning when the scene
    // opens.
    settings()->setTutorialFlg(false);
    settings()->setTutorialStep(3);
    open();
    frame();
    // Set up: the footer and back button are off, the hand waits on the item button.
    ASSERT_NE(screen->getTutorialBubble(), nullptr);
    ASSERT_NE(footer(), nullptr);
    EXPECT_FALSE(footer()->isEnabled());
    // A tag-100 child on a button is the guide circle. Here it sits on the item button and must be
    // gone after itemTapped.
    EXPECT_NE(screen->getBtnItem()->getChildByTag(100), nullptr);
    EXPECT_TRUE(screen->getHand()->isVisible());
    EXPECT_TRUE(screen->getTutorialBubble()->isVisible());
    EXPECT_FALSE(screen->getTouchFlg());

    // About half a second after opening, the script moves to step 4. That line has no next mark,
    // because the player must press the item button.
    runSeconds(0.6f);
    EXPECT_EQ(step(), 4);
    EXPECT_FALSE(screen->getSerifu()->getNextMarkFlg());
    runSeconds(1.0f);
    EXPECT_EQ(line(), "Line 103");
    EXPECT_FALSE(markBlinks()) << "the player has to act, no mark invites a tap";
    tapTank();
    EXPECT_EQ(step(), 4) << "taps do not advance a line without next mark";

    // Called directly instead of through a button tap; it moves the step to 5 and takes the hand
    // and the circle away.
    screen->itemTapped();
    EXPECT_EQ(step(), 5);
    EXPECT_FALSE(screen->getHand()->isVisible());
    EXPECT_EQ(screen->getBtnItem()->getChildByTag(100), nullptr);
    // The egg comes in (here straight as the stage before the final one) and the panel closes.
    Trevanid* egg = grow(103, Vec2(60.0f, 250.0f));
    // Closing the item panel moves the step to 6, and that line invites a tap.
    screen->itemLayerClosed();
    EXPECT_EQ(step(), 6);
    EXPECT_TRUE(screen->getSerifu()->getNextMarkFlg());
    runSeconds(1.0f);
    EXPECT_EQ(line(), "Line 105");
    EXPECT_TRUE(markBlinks());

    struct Tap
    {
        const char* line;
        int step;
        bool nextMark;
    };
    for (const Tap& expected : {Tap{"Line 106", 7, true}, Tap{"Line 107", 8, true}, Tap{"Line 108", 9, true}})
    {
        finishAndTap();
        EXPECT_EQ(step(), expected.step);
        EXPECT_EQ(screen->getSerifu()->getNextMarkFlg(), expected.nextMark);
        runSeconds(1.0f);
        EXPECT_EQ(line(), expected.line);
    }
    EXPECT_TRUE(screen->getItemUseFlg());

    // The next tap opens the item-use popup over the grey layer.
    finishAndTap();
    EXPECT_FALSE(screen->getItemUseFlg());
    EXPECT_FALSE(screen->getTutorialBubble()->isVisible());
    EXPECT_TRUE(screen->getGrayLayer()->isVisible());
    engine::Node* holder = screen->getChildByTag(PopupHolder::kTag);
    ASSERT_NE(holder, nullptr);
    ItemUseLayer* use = nullptr;
    // Keeps the first ItemUseLayer found among the holder's children and ignores any later ones.
    for (engine::Node* child : holder->getChildren())
        use = use ? use : dynamic_cast<ItemUseLayer*>(child);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->getItemId(), 202);
    EXPECT_EQ(step(), 9);

    // Its confirmation closes it; 1.5 s later the creature gains one period and evolves.
    PopupOpeners::get()->itemUseCloseTapped();
    EXPECT_EQ(screen->getChildByTag(PopupHolder::kTag), nullptr);
    EXPECT_FALSE(screen->getGrayLayer()->isVisible());
    runSeconds(1.4f);
    EXPECT_EQ(screen->growingCreatures().at(0), egg);
    runSeconds(0.2f);
    ASSERT_EQ(screen->growingCreatures().size(), 1u);
    Trevanid* final = screen->growingCreatures().at(0);
    EXPECT_EQ(final->getID(), 104);
    EXPECT_TRUE(screen->getTutorialBubble()->isVisible());
    runSeconds(0.5f);
    // Half a second after the evolution the step is 10, and tank touch and the guide are on, with
    // no next mark.
    EXPECT_TRUE(screen->getTouchFlg());
    EXPECT_TRUE(screen->getGuideFlg());
    EXPECT_EQ(step(), 10);
    EXPECT_FALSE(screen->getSerifu()->getNextMarkFlg());

    // Tapping the final-stage creature hatches creatures 0; a second later line 110.
    runSeconds(1.0f);
    const Vec2 at = final->getSprite()->getPosition();
    // Taps at the final creature's sprite position, which hatches at least three id-0 creatures
    // and turns touch and the guide off until step 11 a second later.
    tap(at.x, at.y);
    EXPECT_FALSE(screen->getTutorialBubble()->isVisible());
    EXPECT_FALSE(screen->getTouchFlg());
    EXPECT_FALSE(screen->getGuideFlg());
    const std::vector<Trevanid*> hatched = screen->catchableCreatures();
    ASSERT_GE(hatched.size(), 3u);
    for (Trevanid* t : hatched)
        EXPECT_EQ(t->getID(), 0);
    runSeconds(1.1f);
    EXPECT_TRUE(screen->getTutorialBubble()->isVisible());
    EXPECT_EQ(step(), 11);

    // Line 111, then the catch guide: a circle and a hand on every catchable creature.
    finishAndTap();
    EXPECT_EQ(step(), 12);
    runSeconds(0.6f);
    EXPECT_TRUE(screen->getGuideFlg());
    EXPECT_TRUE(screen->getTouchFlg());
    std::vector<Vec2> spots;
    for (Trevanid* t : screen->catchableCreatures())
    {
        EXPECT_GE(t->getSprite()->getChildrenCount(), 2u);
        // Positions are saved now because each creature leaves the scene once it is caught.
        spots.push_back(t->getSprite()->getPosition());
    }
    EXPECT_EQ(line(), "Line 111");

    // A tap hides the bubble while creatures remain.
    runSeconds(1.0f);
    // While creatures remain, a tutorial tap only hides the bubble and keeps step 12.
    screen->tutorialTapped();
    EXPECT_FALSE(screen->getTutorialBubble()->isVisible());
    EXPECT_EQ(step(), 12);

    // Catching them all brings the bubble back with line 112 and the heroine guide.
    screen->setZukanCnt(0, 1); // already known: no first-catch effect in the way
    for (const Vec2& spot : spots)
        screen->huntTrevanid(spot);
    EXPECT_EQ(screen->getTrevanidLastLayer()->getChildrenCount(), 0u);
    runSeconds(1.4f);
    EXPECT_TRUE(screen->getTutorialBubble()->isVisible());
    EXPECT_FALSE(screen->getTouchFlg());
    runSeconds(0.5f);
    EXPECT_EQ(step(), 13);
    EXPECT_FALSE(screen->getSerifu()->getNextMarkFlg());
    runSeconds(0.6f);
    EXPECT_TRUE(screen->getBtnNavi()->isVisible());
    EXPECT_NE(screen->getBtnNavi()->getChildByTag(100), nullptr);
    EXPECT_TRUE(screen->getHand()->isVisible());
    // The hand is lined up horizontally with the navi button it points at.
    EXPECT_FLOAT_EQ(screen->getHand()->getPositionX(), screen->getBtnNavi()->getPositionX());
    runSeconds(1.0f);
    EXPECT_EQ(line(), "Line 112");

    // Tapping the navi button jumps the script from 13 to 20.
    screen->naviTapped();
    EXPECT_EQ(step(), 20);
}

TEST_F(AquariumTutorialTest, MixingTutorialRunsLines300To304AndEnds)
{
    // A finished first tutorial with the mixing tutorial not yet done and step -1 makes the scene
    // start the mixing script at step 50 when it opens.
    settings()->setTutorialFlg(true);
    settings()->setTutorialMazeruFlg(false);
    settings()->setTutorialStep(-1);
    open();
    frame();
    EXPECT_EQ(step(), 50);
    EXPECT_TRUE(screen->getBgMazeru()->isVisible());
    EXPECT_FALSE(screen->getBtnItem()->isEnabled());
    ASSERT_NE(footer(), nullptr);
    EXPECT_FALSE(footer()->isEnabled());
    engine::Node* circle = screen->getBtnMazeru()->getChildByTag(100);
    ASSERT_NE(circle, nullptr);
    // The mixing button's ring exists from the start but stays hidden until step 52.
    EXPECT_FALSE(circle->isVisible());
    runSeconds(0.6f);
    EXPECT_EQ(step(), 51);
    runSeconds(1.0f);
    EXPECT_EQ(line(), "Line 300");

    // Step 52 shows the ring and the hand about 0.6 s later. Steps 53 and 54 hide them again and
    // show the good-material marker.
    finishAndTap();
    EXPECT_EQ(step(), 52);
    runSeconds(0.6f);
    EXPECT_TRUE(circle->isVisible());
    EXPECT_TRUE(screen->getHand()->isVisible());

    finishAndTap();
    EXPECT_EQ(step(), 53);
    finishAndTap();
    EXPECT_EQ(step(), 54);
    EXPECT_FALSE(circle->isVisible());
    EXPECT_FALSE(screen->getHand()->isVisible());
    engine::Node* good = screen->getMtrGood()->getChildByTag(100);
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(good->isVisible());

    // Step 54 goes on to 71, not 55. The hand is removed from the scene rather than hidden.
    finishAndTap();
    EXPECT_EQ(step(), 71) << "step 54 ends at 71";
    EXPECT_FALSE(good->isVisible());
    EXPECT_EQ(screen->getHand(), nullptr);
    runSeconds(1.0f);
    EXPECT_EQ(line(), "Line 304");

    // The last tap ends the script: the step returns to -1, the mixing flag is set, and the item
    // button and footer work again.
    finishAndTap();
    EXPECT_EQ(step(), -1);
    EXPECT_TRUE(settings()->getTutorialMazeruFlg());
    EXPECT_FALSE(screen->getTutorialBubble()->isVisible());
    EXPECT_TRUE(screen->getBtnItem()->isEnabled());
    EXPECT_TRUE(footer()->isEnabled());
}

// Taps quicker than the half second after line 301: the ring and the hand it was to show stay hidden once the
// lines that hide them have come, and nothing points at the mixing button after the tutorial.
TEST_F(AquariumTutorialTest, QuickTapsThroughTheMixingTutorialLeaveNoRingBehind)
{
    settings()->setTutorialFlg(true);
    settings()->setTutorialMazeruFlg(false);
    settings()->setTutorialStep(-1);
    open();
    runSeconds(0.6f);
    EXPECT_EQ(step(), 51);
    engine::Node* circle = screen->getBtnMazeru()->getChildByTag(100);
    ASSERT_NE(circle, nullptr);
    // Every tap five frames apart, as a play taps: the first of each pair completes the line.
    for (int i = 0; i < 11; ++i)
    {
        tapTank();
        for (int f = 0; f < 5; ++f)
            frame();
    }
    runSeconds(1.0f);
    EXPECT_EQ(step(), -1);
    EXPECT_FALSE(circle->isVisible());
    EXPECT_EQ(screen->getHand(), nullptr);
}

TEST_F(AquariumTutorialTest, AMissingLineShowsEmptyAndTheScriptGoesOn)
{
    writeTable("TutorialItem", {{"serifu", Value(engine::ValueVector{})}});
    settings()->setTutorialFlg(true);
    settings()->setTutorialMazeruFlg(false);
    // Capture starts before open() so the warning logged by the script is caught.
    test::LogCapture log;
    open();
    runSeconds(0.7f);
    EXPECT_TRUE(log.contains("AquariumScene: no tutorial line 300", engine::LogLevel::Warning));
    // The empty line counts as finished at once, so a single tap advances from 51 to 52.
    EXPECT_EQ(line(), "");
    EXPECT_TRUE(screen->getSerifu()->isSerifuFinished());
    EXPECT_EQ(step(), 51);
    tapTank();
    EXPECT_EQ(step(), 52);
}

TEST_F(AquariumTutorialTest, ItemUseOnAnEmptyTankOnlyPlaysTheEffect)
{
    settings()->setTutorialFlg(false);
    // Step 9 with no creature grown: the item-use confirmation has nothing to evolve.
    settings()->setTutorialStep(9);
    open();
    runSeconds(0.1f);
    int type = 202;
    // The popup reads its item id through the pointer to the local type. The grey layer is turned
    // on by hand, as the tutorial would do.
    PopupHolder::open(screen, ItemUseLayer::create(&type), 50);
    screen->getGrayLayer()->setVisible(true);
    screen->itemUseCloseTapped();
    EXPECT_EQ(screen->getChildByTag(PopupHolder::kTag), nullptr);
    EXPECT_FALSE(screen->getGrayLayer()->isVisible());
    // 2.5 s is well past the evolution delay; the step stays 9 and no bubble appears.
    runSeconds(2.5f);
    EXPECT_EQ(step(), 9) << "the tutorial waits";
    EXPECT_FALSE(screen->getTutorialBubble()->isVisible());
}

TEST_F(AquariumTutorialTest, VideoIconShowsOnTheTenthVisitWithACreatureMarkedSecond)
{
    settings()->setTutorialFlg(true);
    settings()->setTutorialMazeruFlg(true);
    settings()->setTutorialStep(-1);
    settings()->setMovieAdNextCnt(10);
    struct Visit
    {
        bool second;
        int countBefore;
        bool shown;
        int countAfter;
    };
    // Each visit raises the counter by one. The icon shows only when the raised count reaches the
    // threshold of 10 and a creature marked second exists; then the counter restarts at 0. For
    // example, 9 becomes 10 with such a creature, so the icon is shown and the counter is 0, while
    // 14 becomes 15 without one and nothing is shown.
    const Visit visits[] = {
        {true, 8, false, 9},    // ninth visit
        {true, 9, true, 0},     // tenth: shown, the counter restarts
        {false, 9, false, 10},  // no creature marked "second": the counter still grows
        {false, 14, false, 15}, // ... past the threshold
        {true, 15, true, 0},    // the first visit with one shows it
    };
    for (const Visit& visit : visits)
    {
        SCOPED_TRACE(visit.countBefore);
        settings()->setMovieAdCnt(visit.countBefore);
        settings()->setMovieAdNextCnt(10);
        // Clears slot 0's creature count each visit. A visit with a creature writes a single map
        // marked second, with its idle time set to now.
        settings()->setTrevanidCnt(0, 0);
        if (visit.second)
        {
            settings()->setTrevanidMapInfo(0, 0,
                                           {{"id", Value(102)},
                                            {"kona", Value("1")},
                                            {"second", Value(1)},
                                            {"next_id", Value(103)},
                                            {"disp_time", Value("0.000000")},
                                            {"houchi_time", Value(std::to_string(now))}});
            settings()->setTrevanidCnt(0, 1);
        }
        open();
        frame();
        EXPECT_EQ(screen->getMovie()->isVisible(), visit.shown);
        EXPECT_EQ(settings()->getMovieAdCnt(), visit.countAfter);
        if (visit.shown)
        {
            // After a show, a new threshold is chosen between 10 and 20 inclusive; otherwise it
            // stays at 10.
            EXPECT_GE(settings()->getMovieAdNextCnt(), 10);
            EXPECT_LE(settings()->getMovieAdNextCnt(), 20);
        }
        else
        {
            EXPECT_EQ(settings()->getMovieAdNextCnt(), 10);
        }
        // Removes the screen so the next open() counts as a new visit, and clears the pointer so
        // TearDown does not remove it again.
        screen->removeFromParent();
        screen = nullptr;
    }
}

namespace
{

class AquariumVideoTest : public AquariumTutorialTest
{
protected:
    void SetUp() override
    {
        AquariumTutorialTest::SetUp();
        if (HasFatalFailure())
            return;
        settings()->setTutorialFlg(true);
        settings()->setTutorialMazeruFlg(true);
        settings()->setTutorialStep(-1);
        // The platform is installed before open() so the scene polls this one.
        GSUtilIOS::setPlatform(&platform);
        open();
        // Two creatures, ids 101 and 102; the reward test expects only 102 to evolve.
        young = grow(101, Vec2(60.0f, 250.0f));
        second = grow(102, Vec2(200.0f, 250.0f));
        frame();
        // Forces the icon on, stops its actions and sets it fully opaque, so it can be tapped
        // whatever the visit count or any fade.
        screen->getMovie()->setVisible(true);
        screen->getMovie()->stopAllActions();
        screen->getMovie()->setOpacity(255);
    }

    /// Taps the icon and accepts the offer.
    void accept()
    {
        // Tapping the icon opens the offer message (type 800), greys the screen and disables the
        // footer. Accepting shows the loading layer, hides the icon and turns tank touch off.
        const Vec2 at = screen->getMovie()->getPosition();
        tap(at.x, at.y);
        ASSERT_NE(MessageLayer::getInstance(), nullptr);
        EXPECT_EQ(MessageLayer::getInstance()->getMsgType(), 800);
        EXPECT_TRUE(screen->getGrayLayer()->isVisible());
        EXPECT_FALSE(footer()->isEnabled());
        PopupOpeners::get()->aquariumStartVideoAd();
        EXPECT_TRUE(screen->getLoadingLayer()->isVisible());
        EXPECT_FALSE(screen->getMovie()->isVisible());
        EXPECT_FALSE(screen->getTouchFlg());
        frame();
        // One frame after accepting, the offer message has closed itself.
        EXPECT_EQ(MessageLayer::getInstance(), nullptr);
    }

    void expectEverythingEnabled()
    {
        EXPECT_FALSE(screen->getLoadingLayer()->isVisible());
        EXPECT_TRUE(screen->getTouchFlg());
        EXPECT_TRUE(screen->getBtnItem()->isTouchEnabled());
        EXPECT_TRUE(screen->getBtnMazeru()->isTouchEnabled());
        EXPECT_TRUE(footer()->isEnabled());
    }

    VideoPlatform platform;
    Trevanid* young = nullptr;
    Trevanid* second = nullptr;
};

} // namespace

TEST_F(AquariumVideoTest, AVideoReadyAtTwoSecondsRewardsCreaturesMarkedSecond)
{
    // Ready on the second poll: nothing is shown at 1.05 s, one show has happened by 2.05 s, and
    // ten more seconds bring no second show.
    platform.readyAfter = 2;
    accept();
    runSeconds(1.05f);
    EXPECT_EQ(platform.shown, 0);
    runSeconds(1.0f);
    EXPECT_EQ(platform.shown, 1);
    runSeconds(10.0f);
    EXPECT_EQ(platform.shown, 1) << "the timers stopped";
    EXPECT_EQ(MessageLayer::getInstance(), nullptr);

    const float youngBefore = young->getMapInfo().at("disp_time").asFloat();
    // Records the young creature's disp_time first, so the check after the reward can prove it did
    // not change.
    ShellScreens::get()->videoAdRewarded(0.0f);
    expectEverythingEnabled();
    // The grown map is on disk at once.
    EXPECT_EQ(settings()->getTrevanidMapInfo(0, 1).at("id").asInt(), 102);
    // The stored map for slot (0, 1) is updated at once: still id 102, with disp_time now at least
    // 30.
    EXPECT_GE(settings()->getTrevanidMapInfo(0, 1).at("disp_time").asFloat(), 30.0f);
    EXPECT_FLOAT_EQ(young->getMapInfo().at("disp_time").asFloat(), youngBefore);
    // Only the creature marked "second" evolves.
    frame();
    std::vector<int> ids;
    for (Trevanid* t : screen->growingCreatures())
        ids.push_back(t->getID());
    // After one frame only 102 has evolved, to 103; 101 is unchanged.
    EXPECT_EQ(ids, (std::vector<int>{101, 103}));
}

TEST_F(AquariumVideoTest, ASkippedVideoGivesNothing)
{
    // Ready on the first poll, so the ad is shown by 1.05 s. Closing it without the reward leaves
    // 102 as it was, with disp_time below 30.
    platform.readyAfter = 1;
    accept();
    runSeconds(1.05f);
    EXPECT_EQ(platform.shown, 1);
    ShellScreens::get()->videoAdClosed();
    expectEverythingEnabled();
    frame();
    EXPECT_EQ(second->getID(), 102);
    EXPECT_LT(second->getMapInfo().at("disp_time").asFloat(), 30.0f);
}

TEST_F(AquariumVideoTest, NoVideoWithinTenSecondsShowsTheLoadFailure)
{
    // With the default readiness nothing ever becomes ready. The loading layer stays up through
    // 9.9 s, and by 10.1 s it gives way to message type 1 over the grey layer.
    accept();
    runSeconds(9.9f);
    EXPECT_EQ(MessageLayer::getInstance(), nullptr);
    EXPECT_TRUE(screen->getLoadingLayer()->isVisible());
    runSeconds(0.2f);
    EXPECT_EQ(platform.shown, 0);
    ASSERT_NE(MessageLayer::getInstance(), nullptr);
    EXPECT_EQ(MessageLayer::getInstance()->getMsgType(), 1);
    EXPECT_FALSE(screen->getLoadingLayer()->isVisible());
    EXPECT_TRUE(screen->getGrayLayer()->isVisible());
    // Its OK closes it and gives everything back.
    MessageLayer::getInstance()->yesTapped(nullptr);
    frame();
    EXPECT_EQ(MessageLayer::getInstance(), nullptr);
    EXPECT_FALSE(screen->getGrayLayer()->isVisible());
    expectEverythingEnabled();
    EXPECT_TRUE(screen->getBackItem()->isEnabled());
    runSeconds(10.0f);
    EXPECT_EQ(platform.shown, 0);
}

TEST_F(AquariumVideoTest, AVideoReadyAtTheTenSecondPollIsShown)
{
    // The tenth poll, the last one before the ten-second limit, still shows the video, and no
    // failure message appears.
    platform.readyAfter = 10;
    accept();
    runSeconds(10.1f);
    EXPECT_EQ(platform.shown, 1);
    EXPECT_EQ(MessageLayer::getInstance(), nullptr);
}

TEST_F(AquariumVideoTest, RefusingTheOfferGivesEverythingBack)
{
    const Vec2 at = screen->getMovie()->getPosition();
    tap(at.x, at.y);
    ASSERT_NE(MessageLayer::getInstance(), nullptr);
    // Refusing the offer restores every control and leaves the icon visible for another try.
    MessageLayer::getInstance()->noTapped(nullptr);
    frame();
    EXPECT_EQ(MessageLayer::getInstance(), nullptr);
    EXPECT_FALSE(screen->getGrayLayer()->isVisible());
    expectEverythingEnabled();
    EXPECT_TRUE(screen->getMovie()->isVisible());
}
