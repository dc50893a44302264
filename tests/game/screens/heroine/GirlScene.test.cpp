// The heroine screen and its part of the first tutorial, on the generated resources in a 320 x 568 view.
#include "game/screens/heroine/GirlScene.h"

#include "engine/core/FileUtils.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/DataFiles.h"
#include "game/data/ExpDM.h"
#include "game/data/GSUtil.h"
#include "game/data/GSUtilIOS.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/Girl.h"
#include "game/screens/InsideBand.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/NodeBox.h"
#include "game/screens/OnProfileWindow.h"
#include "game/screens/ProfileWindows.h"
#include "game/screens/SaveAllSources.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/Serifu.h"
#include "game/screens/WidgetFixture.h"
#include "game/screens/heroine/PresentLayer.h"
#include "game/screens/mission/MissionLayer.h"

#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>

namespace
{

using AudioEngine = engine::experimental::AudioEngine;

GameSettings* settings()
{
    return GameSettings::getInstance();
}

// GameData as it is on disk, not GameSettings' memory, so a test can tell whether a change was
// saved.
engine::ValueMap girlSavedGameData()
{
    return engine::FileUtils::getInstance()->getValueMapFromFile(DataFiles::recordPath("GameData"));
}

class GirlSceneTest : public test::WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (HasFatalFailure())
            return;
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Tutorial_TurorialSheet.plist");
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("TrevanidZukan_TrevanidZukan.plist");
        // Chapter 3 with 100 points to reach and none earned. Tutorials are marked done, the
        // heroine is shown and both sounds are off. Tests needing sound or the tutorial change
        // these after SetUp.
        settings()->setStoryID(3);
        settings()->setCurrentStoryID(3);
        settings()->setExpPoint(100);
        settings()->setNowExpPoint(0);
        settings()->setTutorialFlg(true);
        settings()->setTutorialMazeruFlg(true);
        settings()->setTutorialStep(-1);
        settings()->setAnnDispFlg(true);
        settings()->setSESound(false);
        settings()->setBGMSound(false);
    }

    GirlScene* enter()
    {
        // Replaces the running scene and runs three frames before the screen's registered instance
        // is read; that instance may be null if creation failed.
        director->replaceScene(GirlScene::createScene());
        frames(3);
        return GirlScene::getInstance();
    }

    bool runUntil(const std::function<bool()>& done, int limit = 900)
    {
        // `done` is checked before each frame, so a condition already true costs no frame. At most
        // `limit` frames run, 900 by default.
        for (int i = 0; i < limit; ++i)
        {
            if (done())
                return true;
            // Sound is mixed a frame at a time, so voices end as they would on a device.
            if (!AudioEngine::waitUntilIdle(30.0))
                return false;
            if (AudioEngine::getImpl())
            {
                // 735 frames of two 16-bit samples are pulled for each game frame, so the mixer
                // advances in step with frame().
                std::vector<int16_t> out(735 * 2);
                AudioEngine::renderLoopback(out.data(), 735);
            }
            frame();
        }
        // One last check after the final frame, so a condition met on that frame still counts.
        return done();
    }

    /// Greeting typed, a tap, the random line typed.
    void talk(GirlScene* screen)
    {
        // An ASSERT failure here only returns from talk, so callers check HasFatalFailure
        // afterwards, as the tests below do.
        ASSERT_TRUE(runUntil([screen] { return screen->getWaitTapFlg(); }));
        // (160, 300) lies inside the 320 x 568 view.
        tap(160, 300);
        ASSERT_TRUE(runUntil([screen] { return screen->getSerifu()->isSerifuFinished(); }));
    }

    bool footerEnabled(GirlScene* screen)
    {
        auto* footer = dynamic_cast<MenuComponent*>(screen->getComponent("MenuComponent"));
        // A missing component or menu counts as disabled, as does a menu that is switched off.
        return footer && footer->getMenu() && footer->getMenu()->isEnabled();
    }
};

TEST_F(GirlSceneTest, LoveGaugeIsNowOverTheChaptersPointsAndStoresItsWholePercent)
{
    engine::RefPtr<ExpDM> table(ExpDM::create());
    // The chapter table's points for chapter 3 become the max when none is set.
    const int chapterPoints = table->getExp(3);
    ASSERT_GT(chapterPoints, 0);
    struct Case
    {
        int now, max;
        float gauge;
        const char* label;
        int stored, storedMax;
    };
    // 30 of 120 is exactly 25%. 119 of 120 is about 99.17% on the gauge but 99% in the label and
    // the stored value, so the whole percent is cut down, not rounded. 0 of 0 means no max is set,
    // so the max comes from the chapter table and 0 points give 0%.
    const Case cases[] = {
        {30, 120, 25.0f, "25%", 25, 120},
        {119, 120, 100.0f * 119 / 120, "99%", 99, 120},
        {0, 0, 0.0f, "0%", 0, chapterPoints},
    };
    for (const Case& c : cases)
    {
        // Each case is labelled by its max, which differs in all three.
        SCOPED_TRACE(c.max);
        settings()->setNowExpPoint(c.now);
        settings()->setExpPoint(c.max);
        GirlScene* screen = enter();
        ASSERT_NE(screen, nullptr);
        EXPECT_NEAR(screen->getLoveGauge()->getPercentage(), c.gauge, 0.001f);
        EXPECT_EQ(screen->getLoveLabel()->getString(), c.label);
        // getLovePoint holds the whole percent the label shows.
        EXPECT_EQ(settings()->getLovePoint(), c.stored);
        EXPECT_EQ(settings()->getExpPoint(), c.storedMax) << "an unset max comes from the chapter table";
    }
}

TEST_F(GirlSceneTest, ChapterWithoutPointsShowsAFullGaugeAndSaysSo)
{
    test::LogCapture log;
    // Chapter 99 stands for a chapter with no points in the table. With max 0 the screen shows a
    // full gauge, stores 100 despite 5 points earned, and logs a warning.
    settings()->setCurrentStoryID(99);
    settings()->setExpPoint(0);
    settings()->setNowExpPoint(5);
    GirlScene* screen = enter();
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(screen->getLoveGauge()->getPercentage(), 100.0f);
    EXPECT_EQ(screen->getLoveLabel()->getString(), "100%");
    EXPECT_EQ(settings()->getLovePoint(), 100);
    EXPECT_TRUE(log.contains("gauge shows full", engine::LogLevel::Warning));
}

TEST_F(GirlSceneTest, MoneyIsShownInGroupsOfThreeAndSavedByTheSaveAll)
{
    settings()->setMoney(123456);
    GirlScene* screen = enter();
    ASSERT_NE(screen, nullptr);
    // 123456 is grouped in threes as 123,456.
    EXPECT_EQ(screen->getMoneyLabel()->getString(), "123,456");
    screen->setMoney(4321);
    // After SaveAllSources::set(nullptr), getGirlMoney reports 4321, the amount given to setMoney,
    // rather than the 123456 in GameSettings.
    SaveAllSources::set(nullptr);
    int money = 0;
    EXPECT_TRUE(SaveAllSources::get()->getGirlMoney(money));
    EXPECT_EQ(money, 4321);
}

TEST_F(GirlSceneTest, GreetingThenATapGivesAVoicedLineUnlockedOnDiskThenThePresentButton)
{
    GirlScene* screen = enter();
    ASSERT_NE(screen, nullptr);
    // Just after entering she is nearly transparent, with opacity below 20.
    EXPECT_LT(screen->getGirl()->getSprite()->getOpacity(), 20) << "she fades in";
    talk(screen);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(screen->getGirl()->getSprite()->getOpacity(), 255);
    EXPECT_EQ(screen->getSerifuState(), -1);
    EXPECT_EQ(screen->getSerifuEndState(), -1);
    const int id = screen->getSerifu()->getSerifuID();
    // An id of -1 means a line without a voice, so there is nothing to find on disk.
    if (id != -1)
    {
        const engine::ValueMap voices =
            engine::FileUtils::getInstance()->getValueMapFromFile(DataFiles::recordPath("VoiceZukanItem"));
        EXPECT_EQ(voices.count("ZukanID_" + std::to_string(id)), 1u) << "the line's voice is unlocked at once";
    }
    // After the line, the present button appears within 60 frames and the footer is enabled again.
    EXPECT_TRUE(runUntil([screen] { return screen->getPresentItem()->isVisible(); }, 60));
    EXPECT_TRUE(footerEnabled(screen));
}

TEST_F(GirlSceneTest, WithTheHeroineHiddenThePresentButtonComesInAtOnce)
{
    settings()->setAnnDispFlg(false);
    GirlScene* screen = enter();
    ASSERT_NE(screen, nullptr);
    // With the heroine hidden there is no greeting to wait for: the button appears within 90
    // frames and the line bubble stays hidden.
    EXPECT_TRUE(runUntil([screen] { return screen->getPresentItem()->isVisible(); }, 90));
    EXPECT_FALSE(screen->getSerifuBubble()->isVisible());
    EXPECT_EQ(screen->getGirl()->getSprite()->getOpacity(), 0);
}

TEST_F(GirlSceneTest, MissionListOverTheGiftPopupHandsItsControlsBackOnClose)
{
    // With k creatures held the gift list scrolls only for more than five.
    for (int held : {2, 6})
    {
        SCOPED_TRACE(held);
        // The second round adds ids 2-5 to the 0-1 set in the first round, so it holds 6
        // creatures.
        for (int id = 0; id < held; ++id)
            ZukanDM::getInstance()->getDict()->setObject(engine::__String::create("1"),
                                                         "ZukanID_" + std::to_string(id));
        GirlScene* screen = enter();
        ASSERT_NE(screen, nullptr);
        screen->presentTapped(nullptr);
        frames(30);
        PresentLayer* present = PresentLayer::getInstance();
        ASSERT_NE(present, nullptr);
        EXPECT_FALSE(footerEnabled(screen));
        // While the popup is open the dim layer sits at 60 and the head bar at 70, above it.
        EXPECT_EQ(screen->getDimLayer()->getLocalZOrder(), 60);
        EXPECT_EQ(screen->getHeadBar()->getLocalZOrder(), 70);

        screen->missionTapped(nullptr);
        frames(10);
        ASSERT_NE(MissionLayer::getInstance(), nullptr);
        // The mission list lifts the dim layer to 90, and the popup's menu and scrolling are
        // switched off beneath it.
        EXPECT_EQ(screen->getDimLayer()->getLocalZOrder(), 90);
        EXPECT_FALSE(present->getMenu()->isEnabled());
        EXPECT_FALSE(present->getScrollView()->isTouchEnabled());
        MissionLayer::getInstance()->backTapped(nullptr);
        frames(2);
        EXPECT_EQ(MissionLayer::getInstance(), nullptr);
        EXPECT_NE(screen->getChildByTag(GirlScene::kPresentTag), nullptr) << "the gift popup stays";
        EXPECT_TRUE(present->getMenu()->isEnabled());
        // Scrolling comes back only if the list scrolls at all: off with 2 held, on with 6.
        EXPECT_EQ(present->getScrollView()->isTouchEnabled(), held > 5);
        // After the missions close, the dim layer drops to 50, not back to 60.
        EXPECT_EQ(screen->getDimLayer()->getLocalZOrder(), 50);
        EXPECT_TRUE(screen->getMissionItem()->isEnabled());

        screen->popupClosed();
        frames(2);
        // popupClosed removes the popup and hides the dim layer, and the footer and present button
        // are enabled again.
        EXPECT_EQ(screen->getChildByTag(GirlScene::kPresentTag), nullptr);
        EXPECT_FALSE(screen->getDimLayer()->isVisible());
        EXPECT_TRUE(footerEnabled(screen));
        EXPECT_TRUE(screen->getPresentItem()->isEnabled());
    }
}

TEST_F(GirlSceneTest, BackKeyLeavesTheGameRunning)
{
    GirlScene* screen = enter();
    ASSERT_NE(screen, nullptr);
    engine::EventKeyboard released(static_cast<engine::EventKeyboard::KeyCode>(6), false);
    // The key's release is dispatched through the event dispatcher. After three frames the same
    // instance is still running as GirlScene, so the key neither ended the game nor left the
    // screen.
    director->getEventDispatcher()->dispatchEvent(&released);
    frames(3);
    EXPECT_EQ(GirlScene::getInstance(), screen);
    EXPECT_EQ(runningScreen(), "GirlScene");
}

TEST_F(GirlSceneTest, MusicChangesOnlyWhenComingFromAnotherRoomAndStaysOneStream)
{
    settings()->setBGMSound(true);
    // Music is already playing before the first visit, so the odd visits have a stream to keep.
    GSUtilSound::getInstance()->playBGM("BGMRoom", true, 0.3f);
    for (int visit = 0; visit < 20; ++visit)
    {
        SCOPED_TRACE(visit);
        // Even visits arrive from room type 1 and odd visits from room type 0.
        const bool fromLab = visit % 2 == 0;
        settings()->setRoomType(fromLab ? 1 : 0);
        const int before = settings()->getBgmAudioID();
        enter();
        frames(200);
        ASSERT_TRUE(AudioEngine::waitUntilIdle(test::kGenerousWait.count()));
        // After 200 frames exactly one stream plays, so a change of music never leaves the old
        // stream running alongside the new one.
        EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1u);
        EXPECT_EQ(settings()->getBgmAudioID() != before, fromLab) << "only another room's music is replaced";
        EXPECT_NEAR(AudioEngine::getVolume(settings()->getBgmAudioID()), 0.3f, 0.01f);
        // Whichever room the visit came from, the screen leaves the room type at 0.
        EXPECT_EQ(settings()->getRoomType(), 0);
    }
}

class GirlSceneTutorialTest : public GirlSceneTest
{
protected:
    void SetUp() override
    {
        GirlSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        // Both tutorial flags off and step 20 start the heroine screen's part of the first
        // tutorial.
        settings()->setTutorialFlg(false);
        settings()->setTutorialMazeruFlg(false);
        settings()->setTutorialStep(20);
    }

    void TearDown() override
    {
        GirlSceneTest::TearDown();
        // The random source is cleared after the base teardown, so a fixed source set by a test
        // does not reach later tests.
        GSUtil::getInstance()->setRandomSource(nullptr);
    }

    /// Every heroine line's voice file replaced by bytes no decoder reads.
    void breakVoices()
    {
        // Recursively walks every vector and map in the line table.
        std::function<void(const engine::Value&)> walk = [&](const engine::Value& value)
        {
            if (value.getType() == engine::Value::Type::VECTOR)
            {
                for (const engine::Value& item : value.asValueVector())
                    walk(item);
            }
            else if (value.getType() == engine::Value::Type::MAP)
            {
                const engine::ValueMap& row = value.asValueMap();
                auto typeno = row.find("typeno");
                // Every map with a non-empty typeno gets a file named <typeno>.caf in the test
                // folder, holding text no decoder reads.
                if (typeno != row.end() && !typeno->second.asString().empty())
                    std::ofstream(dir.file(typeno->second.asString() + ".caf")) << "not a sound at all";
                for (const auto& entry : row)
                    walk(entry.second);
            }
        };
        walk(engine::Value(engine::FileUtils::getInstance()->getValueMapFromFile(std::string(GAME_RESOURCES_DIR) +
                                                                                 "/SerifuItem.plist")));
        std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
        // The test folder goes first on the search path, so those files are found instead of the
        // real voices of the same name.
        paths.insert(paths.begin(), dir.path());
        engine::FileUtils::getInstance()->setSearchPaths(paths);
        // The back end keeps each name's first decode while it lives: a line heard before would
        // still play from its good decode. A fresh one reads the broken files.
        AudioEngine::end();
    }

    /// Step 20 up to the tutorial's first line typed with the present button in.
    void throughFirstLine(GirlScene* screen)
    {
        // At step 20 the footer and the mission button stay off while the tutorial holds the
        // screen.
        EXPECT_FALSE(footerEnabled(screen));
        EXPECT_FALSE(screen->getMissionItem()->isEnabled());
        talk(screen);
        ASSERT_FALSE(HasFatalFailure());
        // After her line, the tutorial bubble appears within 900 frames, then the present button
        // within 300 more, with the step at 21.
        ASSERT_TRUE(runUntil([screen] { return screen->getTutorialBubble()->isVisible(); }, 900))
            << "the tutorial goes on after her line";
        ASSERT_TRUE(runUntil([screen] { return screen->getPresentItem()->isVisible(); }, 300));
        EXPECT_EQ(settings()->getTutorialStep(), 21);
    }
};

TEST_F(GirlSceneTutorialTest, RunsFromTheGiftToTheEndAndSavesItsEndAtOnce)
{
    GirlScene* screen = enter();
    ASSERT_NE(screen, nullptr);
    throughFirstLine(screen);
    ASSERT_FALSE(HasFatalFailure());
    frames(60);
    // The ring is a child of the present button, found by kRingTag.
    engine::Node* ring = screen->getPresentItem()->getChildByTag(GirlScene::kRingTag);
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(screen->getHand(), nullptr);
    EXPECT_TRUE(screen->getHand()->isVisible());
    frames(60);
    int rings = 0;
    // Rings are counted after 60 more frames; a second entrance of the button would have added
    // another.
    for (engine::Node* child : screen->getPresentItem()->getChildren())
        rings += child->getTag() == GirlScene::kRingTag;
    EXPECT_EQ(rings, 1) << "the button comes in once";

    // Tapping the button hides the hand, the ring and the bubble, and opens the popup under
    // kPresentTag.
    tapOn(screen->getPresentItem());
    frames(2);
    EXPECT_FALSE(screen->getHand()->isVisible());
    EXPECT_FALSE(ring->isVisible());
    EXPECT_FALSE(screen->getTutorialBubble()->isVisible());
    ASSERT_NE(screen->getChildByTag(GirlScene::kPresentTag), nullptr);

    // The gift popup closes at the end of its own steps.
    settings()->setTutorialStep(30);
    screen->tutorialCloseTapped();
    EXPECT_EQ(screen->getChildByTag(GirlScene::kPresentTag), nullptr);
    // (160, 284) is the middle of the 320 x 568 view.
    EXPECT_EQ(screen->getTutorialBubble()->getPosition(), engine::Vec2(160.0f, 284.0f)) << "a phone centres it";
    // The step moves on to 31 within 120 frames, and a ring is added to the screen itself.
    ASSERT_TRUE(runUntil([] { return settings()->getTutorialStep() == 31; }, 120));
    EXPECT_NE(screen->getChildByTag(GirlScene::kRingTag), nullptr) << "the head ring";

    // Three taps move the step from 31 to 32, 33 and then 41: the step after 33 is 41, not 34.
    const int steps[] = {32, 33, 41};
    for (int expected : steps)
    {
        SCOPED_TRACE(expected);
        ASSERT_TRUE(runUntil([screen] { return screen->getTutorialSerifu()->isSerifuFinished(); }, 300));
        frames(2);
        tap(160, 300);
        frames(2);
        EXPECT_EQ(settings()->getTutorialStep(), expected) << "step 33 ends as 41";
    }
    // The footer stays off until the last line of the tutorial has been tapped away.
    EXPECT_FALSE(footerEnabled(screen));
    ASSERT_TRUE(runUntil([screen] { return screen->getTutorialSerifu()->isSerifuFinished(); }, 300));
    frames(2);
    tap(160, 300);
    frames(1);
    // The final tap ends the tutorial: step -1, flag set, and "1" already in GameData on disk
    // without a separate save.
    EXPECT_EQ(settings()->getTutorialStep(), -1);
    EXPECT_TRUE(settings()->getTutorialFlg());
    EXPECT_EQ(girlSavedGameData()["TutorialFlg"].asString(), "1") << "on disk at once";
    EXPECT_TRUE(footerEnabled(screen));
    EXPECT_TRUE(screen->getMissionItem()->isEnabled());
    EXPECT_FALSE(screen->getTutorialBubble()->isVisible());

    // The next visit runs no tutorial: the present button follows her line.
    screen = enter();
    talk(screen);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(runUntil([screen] { return screen->getPresentItem()->isVisible(); }, 60));
    EXPECT_FALSE(screen->getTutorialBubble()->isVisible());
    EXPECT_EQ(settings()->getTutorialStep(), -1);
}

TEST_F(GirlSceneTutorialTest, ATabletKeepsTheBubbleUnderTheHeadBar)
{
    // Forces the tablet answer so the tablet placement is used.
    GSUtilIOS::setPadQuery([] { return true; });
    GirlScene* screen = enter();
    ASSERT_NE(screen, nullptr);
    const engine::Vec2 placed = screen->getTutorialBubble()->getPosition();
    settings()->setTutorialStep(30);
    screen->tutorialCloseTapped();
    // Closing the popup leaves the bubble where it was placed, unlike the phone case above, which
    // centres it.
    EXPECT_EQ(screen->getTutorialBubble()->getPosition(), placed);
    // Reset so later tests get the default device answer.
    GSUtilIOS::setPadQuery(nullptr);
}

TEST_F(GirlSceneTutorialTest, GoesOnWhateverBecomesOfHerVoice)
{
    struct Case
    {
        const char* name;
        bool effects;
        bool broken;
    };
    const Case cases[] = {{"effects on", true, false}, {"effects off", false, false}, {"undecodable", true, true}};
    // Every case hears the same lines: the broken voices are names the first case already played.
    GSUtil::getInstance()->setRandomSource([] { return 0u; });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The step is put back to 20, since each case's run through the first line leaves it at
        // 21.
        settings()->setTutorialStep(20);
        settings()->setSESound(c.effects);
        if (c.broken)
            breakVoices();
        test::LogCapture log;
        GirlScene* screen = enter();
        ASSERT_NE(screen, nullptr);
        throughFirstLine(screen);
        // Only the undecodable case logs "gone without an end", yet all three reach step 21
        // through throughFirstLine.
        EXPECT_EQ(log.contains("gone without an end"), c.broken);
    }
}

/// The heroine's screen in her first tutorial on the window of each kind of device.
class GirlSceneProfileTest : public test::OnProfileWindow<GirlSceneTutorialTest>
{
};

// The bubble that points at the present button with its ring and hand leaves the button in sight: above it under
// the head bar where there is room, else in the line bubble's place under it, the line waiting out of sight.
TEST_P(GirlSceneProfileTest, TheFirstTutorialBubbleLeavesThePresentButtonAndTheBarsInSight)
{
    GirlScene* screen = enter();
    ASSERT_NE(screen, nullptr);
    throughFirstLine(screen);
    ASSERT_FALSE(HasFatalFailure());
    frames(30);
    const ScreenBands& bands = screen->getBands();
    const engine::Rect button = NodeBox::world(screen->getPresentItem());
    const engine::Rect bubble = NodeBox::world(screen->getTutorialBubble());
    // Each band is given lower edge first in world y. Above spans from the button's top to the
    // bottom of the head row; under spans from the top of the footer to the button's bottom.
    const test::Band above{button.getMaxY(), bands.topRowBottom};
    const test::Band under{bands.footerTop, button.getMinY()};
    const bool aboveButton = test::insideBand(bubble, above);
    EXPECT_TRUE(aboveButton || test::insideBand(bubble, under)) << test::insideBand(bubble, above).message();
    // The line bubble is visible exactly when the tutorial bubble sits above the button. When the
    // tutorial bubble takes the line's place under the button, the line is hidden.
    EXPECT_EQ(screen->getSerifuBubble()->isVisible(), aboveButton) << "the line waits out of sight under it";
    EXPECT_FALSE(bubble.intersectsRect(NodeBox::world(screen->getMissionItem())));
}

// In the gift popup over her screen the tutorial bubble first stands under the popup's close button, clear of the
// creature the hand points at; once it is picked, above its name strip and under her head bar, clear of the give
// button.
TEST_P(GirlSceneProfileTest, TheGiftTutorialBubbleLeavesWhatTheHandPointsAtInSight)
{
    // Step 1 is the gift part of the tutorial, and one creature held gives the list one entry to
    // point at.
    settings()->setTutorialStep(1);
    ZukanDM::getInstance()->getDict()->setObject(engine::__String::create("1"), "ZukanID_0");
    GirlScene* screen = enter();
    ASSERT_NE(screen, nullptr);
    screen->presentTapped(nullptr);
    frames(60);
    PresentLayer* present = PresentLayer::getInstance();
    ASSERT_NE(present, nullptr);
    ASSERT_FALSE(present->getScrollMenu()->getChildren().empty());
    engine::Node* first = present->getScrollMenu()->getChildren().at(0);
    const engine::Rect close = NodeBox::world(present->getCloseButton());
    engine::Rect bubble = NodeBox::world(present->getSerifuBg());
    // A band with no lower edge: the bubble must lie wholly below the bottom of the close button.
    EXPECT_TRUE(test::insideBand(bubble, {-std::numeric_limits<float>::infinity(), close.getMinY()}));
    EXPECT_FALSE(bubble.intersectsRect(NodeBox::world(first)));

    present->trevanidTapped(first);
    frames(30);
    bubble = NodeBox::world(present->getSerifuBg());
    // After the pick, the band runs from the top of the description panel to the bottom of the
    // head row.
    const test::Band aboveStrip{NodeBox::world(present->getDescriptionPanel()).getMaxY(),
                                screen->getBands().topRowBottom};
    EXPECT_TRUE(test::insideBand(bubble, aboveStrip));
    // Shrinking to fit may not go below kLeastScale.
    EXPECT_GE(present->getSerifuBg()->getScale(), LayoutFit::kLeastScale);
    EXPECT_FALSE(bubble.intersectsRect(NodeBox::world(present->getPresentButton())));
}

// One run of the suite per profile window, each named by test::profileName.
INSTANTIATE_TEST_SUITE_P(Profiles, GirlSceneProfileTest, ::testing::ValuesIn(test::kProfileWindows), test::profileName);

} // namespace
