/*
 * Tests the aquarium screen: building it, restoring saved growing creatures with credit for time
 * away, growth, evolution and death over frames, the mixing meter, hatch odds, catching with its
 * point count-up and encyclopedia entries, and checkpoints that reach the save files. Saves are
 * written into GameSettings for tank 0 before open() builds the screen, because the screen reads
 * them when it is created and entered. Growth is checked through each creature's "disp_time", and
 * what reached disk through savedGame, which rereads the game record file. Tests that loop over
 * cases reset the creature count and remove the screen at the end of each pass.
 */
#include "game/screens/aquarium/AquariumScene.h"

#include "engine/core/RefPtr.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"

#include "game/screens/AquariumFixture.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/StepKill.h"
#include "game/screens/aquarium/RareEffectLayer.h"
#include "game/screens/aquarium/Trevanid.h"

#include "support/DecimalCommaLocale.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>

using engine::Value;
using engine::ValueMap;
using engine::Vec2;

namespace
{

class AquariumSceneTest : public test::AquariumFixture
{
protected:
    // Detaches a screen still in the scene before the base fixture tears down; tests that remove
    // it themselves set the pointer to null so this step is skipped.
    void TearDown() override
    {
        if (screen)
            screen->removeFromParent();
        screen = nullptr;
        AquariumFixture::TearDown();
    }

    GameSettings* settings() { return GameSettings::getInstance(); }

    /// A saved growing creature of tank 0.
    void save(const ValueMap& map, const ValueMap& carried = {})
    {
        // Appends at the current count and then raises it, so successive saves fill indexes 0, 1,
        // … in call order; a test that loops resets the count to 0 first.
        const int index = settings()->getTrevanidCnt(0);
        settings()->setTrevanidMapInfo(0, index, map);
        settings()->setTrevanidMapKeizokuInfo(0, index, carried);
        settings()->setTrevanidCnt(0, index + 1);
    }
    // "id" and the other keys overwrite any same keys in `extra`; disp goes through "%f", so 10.0
    // is stored as "10.000000", and savedAt as a decimal integer string.
    static ValueMap creature(int id, double disp, int64_t savedAt, ValueMap extra = {})
    {
        extra["id"] = Value(id);
        extra["kona"] = Value("1");
        extra["disp_time"] = Value(engine::StringUtils::format("%f", disp));
        extra["houchi_time"] = Value(engine::StringUtils::format("%lld", static_cast<long long>(savedAt)));
        return extra;
    }

    // Adding the screen to the running scene makes it enter, which is when it builds itself from
    // the saves.
    AquariumScene* open()
    {
        screen = AquariumScene::create();
        EXPECT_NE(screen, nullptr);
        scene->addChild(screen);
        return screen;
    }

    // Uses at(), so asking for a creature the screen does not hold throws instead of reading past
    // the list.
    Trevanid* growing(size_t i) { return screen->growingCreatures().at(i); }
    static float disp(Trevanid* t) { return t->getMapInfo().at("disp_time").asFloat(); }

    /// Adds a creature straight onto the growing layer.
    Trevanid* grow(int id, Vec2 at, ValueMap info = {})
    {
        // Places a creature directly on the growing layer at `at` with no saved counterpart, for
        // tap tests that need it at a known spot.
        const auto t = engine::RefPtr<Trevanid>::adopt(new Trevanid());
        t->initTrevanid(screen->getTrevanidLayer(), id, 1, {}, info, at);
        return t.get();
    }
    Trevanid* catchable(int id, Vec2 at)
    {
        const auto t = engine::RefPtr<Trevanid>::adopt(new Trevanid());
        t->initTrevanidBig(screen->getTrevanidLastLayer(), id);
        // Its actions are stopped so it stays at `at` and a tap there hits it.
        t->getSprite()->stopAllActions();
        t->getSprite()->setPosition(at);
        return t.get();
    }

    // Reads the record file itself, not the in-memory settings, so an assertion sees only what a
    // checkpoint wrote.
    engine::ValueMap savedGame() const
    {
        return files()->getValueMapFromFile(files()->getWritablePath() + engine::FileUtils::getBundleIdentifier() +
                                            ".GameData.svd");
    }

    AquariumScene* screen = nullptr;
};

} // namespace

TEST_F(AquariumSceneTest, EmptyTankBuildsTheScreen)
{
    open();
    // An empty tank; the second entry below must find everything already built and add no
    // children.
    EXPECT_EQ(screen->getCntLabel()->getString(), "0/4只");
    EXPECT_EQ(screen->getPointLabel()->getString(), "0pt");
    EXPECT_NE(screen->getBtnItem(), nullptr);
    EXPECT_TRUE(screen->getBgMazeru()->isVisible());
    EXPECT_EQ(screen->getLoadingLayer(), nullptr); // first tutorial not finished
    EXPECT_TRUE(screen->getEnterFlg());
    // A second entry builds nothing new.
    const size_t children = screen->getChildrenCount();
    screen->onEnter();
    screen->onEnterTransitionDidFinish();
    EXPECT_EQ(screen->getChildrenCount(), children);
    EXPECT_EQ(AquariumScene::getInstance(), screen);
}

TEST_F(AquariumSceneTest, RestoreCreditsTheTimeAwayOnce)
{
    struct Case
    {
        const char* name;
        int64_t savedAt;
        double expected;
        const char* stamp;
    };
    // A stamp never moves backwards: set back and forward again, the clock neither kills nor grants.
    const Case cases[] = {
        {"500 s earlier", now - 500, 510.0, "3000000000"},
        {"same second", now, 10.0, "3000000000"},
        {"clock set back", now + 300, 10.0, "3000000300"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        settings()->setTrevanidCnt(0, 0);
        save(creature(107, 10.0, c.savedAt));
        // Tutorial step 0 stops growth, so only the restore credit shows in disp.
        settings()->setTutorialStep(0); // growth stands still: only the credit counts
        open();
        EXPECT_NEAR(disp(growing(0)), c.expected, 1e-3);
        EXPECT_EQ(growing(0)->getMapInfo().at("houchi_time").asString(), c.stamp);
        screen->removeFromParent();
        screen = nullptr;
    }
}

TEST_F(AquariumSceneTest, BackgroundFlagSetBeforeOpeningCreditsOnce)
{
    save(creature(107, 10.0, now - 500));
    // With the flag already set when the screen opens, the 500 seconds are credited once (510, not
    // 1010) and the first frame clears the flag.
    settings()->setBackgroundFlg(true);
    settings()->setTutorialStep(0);
    open();
    frame();
    EXPECT_FALSE(settings()->getBackgroundFlg());
    EXPECT_NEAR(disp(growing(0)), 510.0, 1e-3);

    // A return from the background credits the seconds since save-all stamped the maps.
    GSUtilScreens::getInstance()->saveAll();
    // saveAll stamps the maps at now; 100 seconds later the next frame credits exactly those: 510
    // + 100 = 610.
    now += 100;
    frame();
    EXPECT_NEAR(disp(growing(0)), 610.0, 1e-3);
}

TEST_F(AquariumSceneTest, GrowthIsTheSameUnderADecimalCommaLocale)
{
    save(creature(107, 1.5, now));
    open();
    // The plain run comes first so its value is the baseline; under the comma locale growth must
    // still add about 1 second and the stored text must keep '.'.
    runSeconds(1.0f);
    const float plain = disp(growing(0));
    test::DecimalCommaLocale comma;
    if (!comma.isActive())
        GTEST_SKIP() << "no de_DE locale";
    runSeconds(1.0f);
    EXPECT_NEAR(disp(growing(0)), plain + 1.0f, 0.02f);
    EXPECT_NE(growing(0)->getMapInfo().at("disp_time").asString().find('.'), std::string::npos);
}

TEST_F(AquariumSceneTest, LifeCycle)
{
    struct Case
    {
        const char* name;
        ValueMap saved;
        float seconds;
        int survivingId; // -1: gone
    };
    // 719 + 2 s passes 720 with no death_time; death_time -1 survives 5000; a final stage ("last")
    // with no next id stays; 29.5 + 1 s crosses the growth time to 103; 800 is already past death,
    // so it dies rather than evolve.
    const Case cases[] = {
        {"no death_time dies at 720", creature(102, 719.0, now, {{"next_id", Value(-1)}}), 2.0f, -1},
        {"death_time -1 never dies", creature(107, 5000.0, now, {{"next_id", Value(-1)}, {"death_time", Value(-1)}}),
         2.0f, 107},
        {"final without next id stays", creature(104, 100000.0, now, {{"last", Value(1)}}), 2.0f, 104},
        {"evolves at the growth time", creature(102, 29.5, now, {{"next_id", Value(103)}}), 1.0f, 103},
        {"death before evolution", creature(102, 800.0, now, {{"next_id", Value(103)}}), 0.1f, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        settings()->setTrevanidCnt(0, 0);
        save(c.saved);
        open();
        runSeconds(c.seconds);
        const auto creatures = screen->growingCreatures();
        if (c.survivingId < 0)
        {
            EXPECT_TRUE(creatures.empty());
            // The screen opens a message once its last growing creature has died.
            EXPECT_TRUE(PopupHolder::isMessageOpen(screen)); // the last one died
        }
        else
        {
            ASSERT_EQ(creatures.size(), 1u);
            EXPECT_EQ(creatures[0]->getID(), c.survivingId);
            EXPECT_FALSE(PopupHolder::isMessageOpen(screen));
        }
        screen->removeFromParent();
        screen = nullptr;
    }
}

TEST_F(AquariumSceneTest, EvolvedFormStartsFromZeroAtTheSamePlace)
{
    // 29.9 + seven frames (7/60, about 0.12 s) crosses the growth time; the carried map's
    // "houchi_time" "1" must survive into the new form.
    save(creature(102, 29.9, now, {{"next_id", Value(103)}}), ValueMap{{"houchi_time", Value("1")}});
    open();
    const Vec2 at = growing(0)->getSprite()->getPosition();
    frame();
    frame();
    frame();
    frame();
    frame();
    frame();
    frame();
    Trevanid* next = growing(0);
    EXPECT_EQ(next->getID(), 103);
    // The evolution reached the disk with its frame.
    EXPECT_EQ(savedGame().at("TrevanidMapInfo_0_0").asValueMap().at("id").asInt(), 103);
    // The new form starts its own clock near zero, after at most a frame's growth.
    EXPECT_LT(disp(next), 0.2f);
    EXPECT_EQ(next->getMapKeizokuInfo().at("houchi_time").asString(), "1");
    EXPECT_NEAR(next->getSprite()->getPositionX(), at.x, 0.01f);
}

TEST_F(AquariumSceneTest, NoGrowthDuringATutorialStep)
{
    save(creature(102, 29.0, now));
    settings()->setTutorialStep(0);
    open();
    runSeconds(2.0f);
    EXPECT_NEAR(disp(growing(0)), 29.0f, 1e-4);
}

// Both creatures die on the same frame, yet the screen must hold only one popup holder.
TEST_F(AquariumSceneTest, FailureNoticeOpensOnce)
{
    save(creature(102, 719.9, now, {{"next_id", Value(-1)}}));
    save(creature(102, 719.9, now, {{"next_id", Value(-1)}}));
    open();
    runSeconds(0.5f);
    EXPECT_TRUE(PopupHolder::isMessageOpen(screen));
    EXPECT_TRUE(screen->getGrayLayer()->isVisible());
    size_t holders = 0;
    for (engine::Node* child : screen->getChildren())
        holders += child->getTag() == PopupHolder::kTag ? 1 : 0;
    EXPECT_EQ(holders, 1u);
}

TEST_F(AquariumSceneTest, MixingMeterClimbsAndSpeedsGrowth)
{
    save(creature(107, 0.0, now, {{"next_id", Value(-1)}}));
    open();
    engine::Sprite* cursor = screen->getMtrCursor();
    // The cursor starts at 20 and after one second of pressing stands near 80, about 60 points a
    // second.
    EXPECT_FLOAT_EQ(cursor->getPositionY(), 20.0f);
    screen->touchEvent(screen->getBtnMazeru(), engine::ui::Widget::TouchEventType::BEGAN);
    runSeconds(1.0f);
    EXPECT_NEAR(cursor->getPositionY(), 80.0f, 1.0f);
    // The good zone spans 119 +- 18 of the 170-point meter: the effect runs while the cursor is inside.
    runSeconds(0.75f);
    EXPECT_TRUE(screen->getRadian()->isActive());
    const float before = disp(growing(0));
    frame();
    EXPECT_NEAR(disp(growing(0)) - before, 2.0f / 60.0f, 1e-3); // 1 + mazeru seconds a second
    // At the top it drops back 20 points and climbs again.
    runSeconds(1.5f);
    EXPECT_LE(cursor->getPositionY(), 170.0f);
    screen->touchEvent(screen->getBtnMazeru(), engine::ui::Widget::TouchEventType::ENDED);
    runSeconds(2.5f);
    EXPECT_FLOAT_EQ(cursor->getPositionY(), 20.0f);
    EXPECT_FALSE(screen->getRadian()->isActive());
}

// With no creature in the tank, pressing the button never sets the mixing flag or starts the
// effect.
TEST_F(AquariumSceneTest, MixingOnAnEmptyTankDoesNothing)
{
    open();
    screen->touchEvent(screen->getBtnMazeru(), engine::ui::Widget::TouchEventType::BEGAN);
    runSeconds(2.0f);
    EXPECT_FALSE(screen->getMazeruFlg());
    EXPECT_FALSE(screen->getRadian()->isActive());
}

TEST_F(AquariumSceneTest, SpeedUpSkipsFinalStageAndCheckpoints)
{
    save(creature(104, 0.0, now, {{"last", Value(1)}}));
    save(creature(102, 1.0, now));
    open();
    // The creature at 1.0 gains the 10 seconds (11.0); the final stage marked "last" stays at 0,
    // and the checkpoint writes both to disk.
    screen->speedUp(10.0f);
    EXPECT_NEAR(disp(growing(0)), 0.0f, 0.1f);
    EXPECT_NEAR(disp(growing(1)), 11.0f, 0.1f);
    const ValueMap disk = savedGame();
    EXPECT_EQ(disk.at("TrevanidCntKey_0").asInt(), 2);
}

TEST_F(AquariumSceneTest, CatchablesLowerOnScreenDrawInFront)
{
    open();
    // The lower creature (y 300) must take the higher z-order; after both are pushed past 2^20 the
    // next frame brings them back under 100 with the same order.
    Trevanid* high = catchable(0, Vec2(100, 400));
    Trevanid* low = catchable(1, Vec2(100, 300));
    runSeconds(0.2f);
    EXPECT_GT(high->getSprite()->getLocalZOrder(), -1);
    EXPECT_GT(low->getSprite()->getLocalZOrder(), high->getSprite()->getLocalZOrder());
    // The orders only grow, but stay small.
    low->getSprite()->setLocalZOrder((1 << 20) + 5);
    high->getSprite()->setLocalZOrder((1 << 20) + 1);
    frame();
    EXPECT_LT(low->getSprite()->getLocalZOrder(), 100);
    EXPECT_LT(high->getSprite()->getLocalZOrder(), low->getSprite()->getLocalZOrder());
}

TEST_F(AquariumSceneTest, TapOnAGrowingCreatureShowsTheCountdown)
{
    open();
    Trevanid* young = grow(102, Vec2(160, 300), creature(102, 10.0, now));
    tap(160, 300);
    EXPECT_TRUE(screen->getFukidashi()->isVisible());
    // The countdown bubble stands 32 + 30 points over the creature, at 362; its middle line shows
    // the seconds left to evolve.
    EXPECT_EQ(screen->getFukidashi()->getPosition(), Vec2(160, 300 + 32 + 30));
    std::vector<std::string> texts;
    for (engine::Node* layer : screen->getFukidashi()->getChildren())
        for (engine::Node* child : layer->getChildren())
            texts.push_back(static_cast<engine::Label*>(child)->getString());
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "距离下次进化还有");
    EXPECT_EQ(texts[2], "秒");
    EXPECT_EQ(texts[1], "20.00");
    runSeconds(3.3f);
    EXPECT_FALSE(screen->getFukidashi()->isVisible());

    // Near the left edge and near the top.
    young->getSprite()->stopAllActions();
    young->getSprite()->setPosition(Vec2(20, 540));
    tap(20, 540);
    // Near the left edge its x is pushed in to 130 * 0.6 = 78, and near the top it drops under the
    // creature: 540 - 62 = 478.
    EXPECT_EQ(screen->getFukidashi()->getPosition(), Vec2(130 * 0.6f, 540 - 32 - 30));
}

TEST_F(AquariumSceneTest, CountdownLinesStandApartInsideTheBubblesBody)
{
    open();
    grow(102, Vec2(160, 300), creature(102, 10.0, now));
    tap(160, 300);
    engine::Sprite* bubble = screen->getFukidashi();
    ASSERT_TRUE(bubble->isVisible());
    const engine::Size size = bubble->getContentSize();
    std::vector<engine::Rect> boxes;
    for (engine::Node* layer : bubble->getChildren())
        for (engine::Node* child : layer->getChildren())
            boxes.push_back(child->getBoundingBox());
    ASSERT_EQ(boxes.size(), 3u);
    for (const engine::Rect& box : boxes)
    {
        // Clear of the rounded ends and above the tail (its lower fifth).
        EXPECT_GE(box.getMinX(), 0.1f * size.width);
        EXPECT_LE(box.getMaxX(), 0.9f * size.width);
        EXPECT_GE(box.getMinY(), 0.2f * size.height);
        EXPECT_LE(box.getMaxY(), size.height);
    }
    // The seconds' line under the caption, not touching it; its two parts centred together.
    EXPECT_LE(boxes[1].getMaxY(), boxes[0].getMinY());
    EXPECT_NEAR(boxes[1].getMinX(), size.width - boxes[2].getMaxX(), 1.0f);
    EXPECT_NEAR(boxes[0].getMidX(), 0.5f * size.width, 1.0f);
}

TEST_F(AquariumSceneTest, TapOnBothKindsOnlyActsOnTheGrowingCreature)
{
    open();
    // Both kinds overlap at (160, 300); the tap opens the countdown and must leave the catchable
    // one uncaught and still big.
    grow(102, Vec2(160, 300), creature(102, 10.0, now));
    Trevanid* target = catchable(0, Vec2(160, 300));
    tap(160, 300);
    EXPECT_EQ(screen->catchableCreatures().size(), 1u);
    EXPECT_TRUE(target->getBigFlg());
    tap(160, 300); // closes the bubble, then opens it again
    EXPECT_TRUE(screen->getFukidashi()->isVisible());
}

TEST_F(AquariumSceneTest, HatchCountsFollowTheirOdds)
{
    GSUtil::getInstance()->seedRandom(7);
    std::array<int, 6> counts{};
    // With seed 7, 90000 draws must give only 3, 4 or 5, in about 3/9, 4/9 and 2/9 of the draws.
    for (int i = 0; i < 90000; ++i)
        ++counts[static_cast<size_t>(AquariumScene::hatchCount([] {}))];
    EXPECT_EQ(counts[0] + counts[1] + counts[2], 0);
    EXPECT_NEAR(counts[3] / 90000.0, 3.0 / 9.0, 0.01);
    EXPECT_NEAR(counts[4] / 90000.0, 4.0 / 9.0, 0.01);
    EXPECT_NEAR(counts[5] / 90000.0, 2.0 / 9.0, 0.01);
}

TEST_F(AquariumSceneTest, FinalStageBurstsInScriptedOrder)
{
    open();
    grow(104, Vec2(160, 300), creature(104, 0.0, now, {{"last", Value(1)}}));
    // Count draw, then per creature: rarity roll (1 of 1000 -> common), pick among the two commons, spot x,
    // spot y, jump height; then the next count draw.
    const uint32_t count4 = drawFor(4, 3, 5);
    std::vector<uint32_t> draws;
    const int picks[] = {0, 1, 1, 0};
    for (int n = 0; n < 4; ++n)
    {
        draws.push_back(n < 3 ? 0 : count4);
        draws.push_back(drawFor(1000, 1, 1000));
        draws.push_back(drawFor(picks[n], 0, 1));
        draws.push_back(fraction(0.1 * n));
        draws.push_back(fraction(0.1 * n));
        draws.push_back(drawFor(150, 100, 200));
    }
    draws.push_back(drawFor(4, 3, 5)); // 4 hatched, draw 4: stop
    for (uint32_t d : draws)
        script({d});
    tap(160, 300);
    // Every scripted draw must be used, so the burst took exactly the draws listed and no others.
    EXPECT_EQ(pendingDraws(), 0u);
    std::vector<int> ids;
    for (Trevanid* t : screen->catchableCreatures())
        ids.push_back(t->getID());
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 1, 0}));
    EXPECT_TRUE(screen->growingCreatures().empty());
    frame();
    EXPECT_EQ(screen->getCntLabel()->getString(), "0/4只");
}

TEST_F(AquariumSceneTest, TutorialBurstsAreAllCreatureZero)
{
    // In tutorial step 5, with touches allowed, a burst still releases 3 to 5 creatures, each with
    // id 0.
    settings()->setTutorialStep(5);
    open();
    screen->setTouchFlg(true);
    grow(104, Vec2(160, 300), creature(104, 0.0, now, {{"last", Value(1)}}));
    tap(160, 300);
    const auto released = screen->catchableCreatures();
    EXPECT_GE(released.size(), 3u);
    EXPECT_LE(released.size(), 5u);
    for (Trevanid* t : released)
        EXPECT_EQ(t->getID(), 0);
}

TEST_F(AquariumSceneTest, CountUp)
{
    open();
    struct Case
    {
        int start;
        int add;
        int frames; // until the label shows the target
        int shown;
    };
    // One step per frame for up to 39 points, so 5 points take 5 frames; 1000 takes 20; 999990 +
    // 50 is held at 999999, reached in 9.
    const Case cases[] = {{0, 5, 5, 5}, {0, 20, 20, 20}, {0, 39, 39, 39}, {0, 1000, 20, 1000}, {999990, 50, 9, 999999}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.add);
        screen->setShiikuPoint(c.start);
        screen->addPoint(c.add);
        EXPECT_EQ(screen->getShiikuPoint(), c.shown);
        char digits[GSUtil::kFormatNumberBytes];
        GSUtil::formatNumber(c.shown, digits);
        const std::string target = std::string(digits) + "pt";
        int frames = 0;
        while (screen->getPointLabel()->getString() != target && frames < 100)
        {
            frame();
            ++frames;
        }
        // The first step lands on the frame after the catch.
        EXPECT_EQ(frames, c.frames + 1);
    }
    // A catch mid count-up restarts from the points before it.
    screen->setShiikuPoint(0);
    screen->addPoint(1000);
    for (int i = 0; i < 5; ++i)
        frame();
    // A new catch mid count-up: the shown points jump to the earlier total, 1000, and the target
    // becomes 1010.
    screen->addPoint(10);
    EXPECT_EQ(screen->getDispPoint(), 1000);
    EXPECT_EQ(screen->getTargetPoint(), 1010);
}

TEST_F(AquariumSceneTest, CatchingAddsPointsAndEntriesAndCheckpoints)
{
    // The encyclopedia already holds creature 2 at 9999, so this catch is a repeat: 30 points, no
    // announcement, the count unchanged.
    ZukanDM::getInstance()->getDict()->setObject(engine::__String::create("9999"), "ZukanID_2");
    open();
    catchable(2, Vec2(100, 300));
    tap(100, 300);
    EXPECT_TRUE(screen->catchableCreatures().empty());
    EXPECT_EQ(screen->getShiikuPoint(), 30);
    EXPECT_EQ(screen->getZukanCnt(2), 9999);
    EXPECT_FALSE(screen->getBusyFlg()); // a repeat catch announces nothing
    EXPECT_EQ(screen->getEffectLayer()->getChildrenCount(), 1u);
    frame();
    const ValueMap disk = savedGame();
    EXPECT_EQ(disk.at("ShiikuPointKey").asInt(), 30);
    EXPECT_EQ(disk.at("TrevanidLastCntKey_0").asInt(), 0);
}

TEST_F(AquariumSceneTest, OneTouchCatchingTwoNewCreaturesAnnouncesBothInOrder)
{
    open();
    catchable(3, Vec2(100, 300));
    catchable(1, Vec2(120, 300));
    // One drag touches both new creatures; the move is ignored while the first announcement is
    // open, and the screen stays busy until both are closed.
    down(110, 300);
    move(115, 300); // ignored while the announcement is open
    up(115, 300);
    EXPECT_TRUE(screen->getBusyFlg());
    EXPECT_EQ(screen->getZukanCnt(1), 1);
    EXPECT_EQ(screen->getZukanCnt(3), 1);
    ASSERT_NE(RareEffectLayer::getInstance(), nullptr);
    // Creature 1 is announced first and creature 3 waits in the new-creature list until
    // rareEffectClosed.
    EXPECT_EQ(RareEffectLayer::getInstance()->getCreatureId(), 1); // the later one is tested first
    runSeconds(0.2f);
    EXPECT_EQ(screen->getNewTrevanidList().size(), 1u);
    screen->rareEffectClosed();
    frame();
    ASSERT_NE(RareEffectLayer::getInstance(), nullptr);
    EXPECT_EQ(RareEffectLayer::getInstance()->getCreatureId(), 3);
    runSeconds(0.2f);
    screen->rareEffectClosed();
    frame();
    EXPECT_EQ(RareEffectLayer::getInstance(), nullptr);
    EXPECT_FALSE(screen->getBusyFlg());
}

TEST_F(AquariumSceneTest, DuringATutorialStepWithoutTouchesADragCatchesNothing)
{
    settings()->setTutorialStep(5);
    open();
    // In a tutorial step with touches off, a drag across the creature catches nothing.
    screen->setTouchFlg(false);
    catchable(0, Vec2(100, 300));
    down(10, 10);
    move(100, 300);
    up(100, 300);
    EXPECT_EQ(screen->catchableCreatures().size(), 1u);
}

TEST_F(AquariumSceneTest, CheckpointsWaitForTheFrameAndSkipTutorials)
{
    open();
    // The egg's record is on disk right after addTamago, stamped at now, with no frame between.
    screen->addTamago(201);
    ValueMap disk = savedGame();
    ASSERT_EQ(disk.at("TrevanidCntKey_0").asInt(), 1);
    const ValueMap egg = disk.at("TrevanidMapInfo_0_0").asValueMap();
    EXPECT_EQ(egg.at("kona").asString(), "201");
    EXPECT_EQ(egg.at("houchi_time").asString(), "3000000000");
    EXPECT_FALSE(settings()->getBackgroundFlg());

    // A catch reaches the disk after its frame.
    growing(0)->getSprite()->stopAllActions();
    growing(0)->getSprite()->setPosition(Vec2(300, 200));
    catchable(0, Vec2(100, 300));
    tap(100, 300);
    // The catch's points reach disk only after the frame: 0 before, 10 after.
    EXPECT_EQ(savedGame().at("ShiikuPointKey").asInt(), 0);
    frame();
    EXPECT_EQ(savedGame().at("ShiikuPointKey").asInt(), 10);

    // No checkpoint while a tutorial step runs.
    settings()->setTutorialStep(3);
    screen->addTamago(201);
    EXPECT_EQ(savedGame().at("TrevanidCntKey_0").asInt(), 1);
}

// A catch killed at each write boundary of its checkpoint: after the restart the creature is caught, counted
// and paid once, or still in the tank and not counted.
TEST_F(AquariumSceneTest, ACatchKilledAtAnyWriteIsCountedOnceOrNotAtAll)
{
    open();
    catchable(0, Vec2(100, 300));
    // The first checkpoint puts an uncaught creature on disk, which is what a kill at "start" must
    // leave.
    screen->saveCheckpoint();
    // Kills run between the writes of the ZukanData and GameData records; restore() puts both
    // files back before the next boundary.
    const test::StepKill records({"ZukanData", "GameData"});
    for (const char* at : {"start", "intent", "ZukanData", "GameData", "done"})
    {
        SCOPED_TRACE(at);
        ASSERT_TRUE(test::StepKill::kill(at,
                                         [this]
                                         {
                                             tap(100, 300);
                                             // The end of the frame, without drawing in the child.
                                             screen->saveCheckpoint();
                                         }));
        // Killed at "start" nothing changes; at any later boundary the catch must be fully there:
        // count 0, 10 points and the encyclopedia entry, with none counted twice.
        const bool caught = std::string(at) != "start";
        const ValueMap game = savedGame();
        const ValueMap zukan = files()->getValueMapFromFile(DataFiles::recordPath("ZukanData"));
        EXPECT_EQ(game.at("TrevanidLastCntKey_0").asInt(), caught ? 0 : 1);
        EXPECT_EQ(game.at("ShiikuPointKey").asInt(), caught ? 10 : 0);
        EXPECT_EQ(zukan.count("ZukanID_0"), caught ? 1u : 0u);
        records.restore();
    }
}

TEST_F(AquariumSceneTest, DamagedSavedEntriesAreSkipped)
{
    test::LogCapture log;
    // The first entry has no "id", so it is skipped with a warning; the second is restored.
    save(ValueMap{{"kona", Value("1")}, {"houchi_time", Value("5")}});
    save(creature(102, 0.0, now));
    // Two catchable slots, but only slot 1 is set, to 3: slot 0 is reported missing and only
    // creature 3 comes back.
    settings()->setTrevanidLastCnt(0, 2);
    settings()->setTrevanidLastInfo(0, 1, 3);
    open();
    EXPECT_EQ(screen->growingCreatures().size(), 1u);
    ASSERT_EQ(screen->catchableCreatures().size(), 1u);
    EXPECT_EQ(screen->catchableCreatures()[0]->getID(), 3);
    EXPECT_TRUE(log.contains("no \"id\" or \"kona\"", engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("catchable creature 0 of tank 0 is missing", engine::LogLevel::Warning));
}

TEST_F(AquariumSceneTest, MixingCheckpointsEverySecondAndWhenItStops)
{
    save(creature(107, 0.0, now, {{"next_id", Value(-1)}, {"death_time", Value(-1)}}));
    open();
    screen->touchEvent(screen->getBtnMazeru(), engine::ui::Widget::TouchEventType::BEGAN);
    runSeconds(1.75f);
    ASSERT_TRUE(screen->getRadian()->isActive());
    // Clearing the flag stops the cursor's climb, so it stays in the good zone and the effect
    // keeps running.
    screen->setMazeruFlg(false); // stay in the good zone
    const auto savedAt = [this]
    { return savedGame().at("TrevanidMapInfo_0_0").asValueMap().at("houchi_time").asString(); };
    now += 10;
    runSeconds(1.05f);
    // Each second in the zone writes a checkpoint stamped at the fixture's clock: now + 10 gives
    // "3000000010", then "3000000020".
    EXPECT_EQ(savedAt(), "3000000010");
    now += 10;
    runSeconds(1.05f);
    EXPECT_EQ(savedAt(), "3000000020");
    // Leaving the zone stops the effect and saves once more.
    now += 1;
    // Releasing takes the cursor out of the zone; that stop writes one more checkpoint, at now +
    // 21.
    screen->touchEvent(screen->getBtnMazeru(), engine::ui::Widget::TouchEventType::ENDED);
    runSeconds(0.5f);
    EXPECT_FALSE(screen->getRadian()->isActive());
    EXPECT_EQ(savedAt(), "3000000021");
}
