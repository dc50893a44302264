/*
 * Tests the collection hub scene, which the fixture's show puts on stage and runs for three frames
 * before it is examined through its entry menu. SetUp passes the three destination names to
 * fakeScreen, and a tap's destination is then read from runningScreen and screensMade. Timings are
 * counted in frames of 1/60 s, so 25 frames are about 0.42 s.
 */
#include "game/screens/collection/CollectionScene.h"

#include "engine/scene/Scene.h"
#include "engine/ui/Menu.h"

#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/screens/FooterTargets.h"
#include "game/screens/collection/CollectionFixture.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

class CollectionSceneTest : public test::CollectionTest
{
protected:
    void SetUp() override
    {
        test::CollectionTest::SetUp();
        for (const char* name : {"CollectionAnSwipeLayer", "CollectionStoryLayer", "CollectionZukan"})
            fakeScreen(name);
        GameSettings::getInstance()->setTutorialStep(-1);
    }

    // Returns the hub's static instance rather than the scene, so a test can also check that the
    // instance is null once the hub has left.
    CollectionScene* openHub()
    {
        show(CollectionScene::createScene());
        return CollectionScene::getInstance();
    }

    static std::vector<int> tags(CollectionScene* hub)
    {
        std::vector<int> out;
        for (engine::Node* item : hub->getEntryMenu()->getChildren())
            out.push_back(item->getTag());
        return out;
    }
};

} // namespace

TEST_F(CollectionSceneTest, ThreeButtonsSlideInFromTheRightAQuarterSecondApart)
{
    CollectionScene* hub = openHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(tags(hub), (std::vector<int>{100, 200, 300}));
    const auto& items = hub->getEntryMenu()->getChildren();
    // Three frames in: every button is still a window width to the right.
    for (engine::Node* item : items)
        EXPECT_FLOAT_EQ(item->getPositionX(), 320.0f) << item->getTag();
    // 0.25 s + 0.15 s: the first is in place, the second still moving, the third not started.
    ticks(25);
    // Exactly 0 means the first button's slide has already ended inside these 25 frames, not
    // merely come close.
    EXPECT_FLOAT_EQ(items.at(0)->getPositionX(), 0.0f);
    EXPECT_GT(items.at(1)->getPositionX(), 0.0f);
    EXPECT_LT(items.at(1)->getPositionX(), 320.0f);
    EXPECT_FLOAT_EQ(items.at(2)->getPositionX(), 320.0f);
    // After another 30 frames, 55 in all, all three buttons must be in place, with y falling in
    // menu order.
    ticks(30);
    float previousY = 1e9f;
    for (engine::Node* item : items)
    {
        EXPECT_FLOAT_EQ(item->getPositionX(), 0.0f);
        EXPECT_LT(item->getPositionY(), previousY) << "top to bottom";
        previousY = item->getPositionY();
    }
}

TEST_F(CollectionSceneTest, OnATabletTheButtonsAreSmallerAndCloserInTheSameOrder)
{
    // The phone layout is measured first with the default pad query, so the tablet figures below
    // can be compared with it.
    const std::vector<float> phone = [this]
    {
        CollectionScene* hub = openHub();
        ticks(60);
        std::vector<float> ys;
        for (engine::Node* item : hub->getEntryMenu()->getChildren())
            ys.push_back(item->getPositionY());
        return ys;
    }();
    GSUtilIOS::setPadQuery([] { return true; });
    CollectionScene* hub = openHub();
    ticks(60);
    EXPECT_EQ(tags(hub), (std::vector<int>{100, 200, 300}));
    const auto& items = hub->getEntryMenu()->getChildren();
    for (ssize_t i = 0; i < items.size(); ++i)
    {
        EXPECT_FLOAT_EQ(items.at(i)->getScale(), 0.9f);
        // Each tablet y is the phone y scaled by 0.9, so a phone y of 200 gives 180.
        EXPECT_FLOAT_EQ(items.at(i)->getPositionY(), phone[static_cast<size_t>(i)] * 0.9f);
    }
    // Clears the forced tablet answer so it does not carry into later tests.
    GSUtilIOS::setPadQuery(nullptr);
}

TEST_F(CollectionSceneTest, EachButtonFadesToItsCollection)
{
    struct Case
    {
        size_t index;
        const char* screen;
    };
    for (const Case& c :
         {Case{0, "CollectionAnSwipeLayer"}, Case{1, "CollectionStoryLayer"}, Case{2, "CollectionZukan"}})
    {
        SCOPED_TRACE(c.screen);
        // Set to -300 before every case, so a reset to 1 by the story button shows, and so do the
        // other buttons leaving it alone.
        GameSettings::getInstance()->setStoryListOffsetY(-300.0f);
        sounds.clear();
        CollectionScene* hub = openHub();
        ASSERT_NE(hub, nullptr);
        // A tap while the buttons still slide in counts at once.
        ticks(20);
        hub->entryTapped(hub->getEntryMenu()->getChildren().at(c.index));
        // The repeated tap must add no second tap sound, and screensMade at the end must hold one
        // screen per case.
        hub->entryTapped(hub->getEntryMenu()->getChildren().at(c.index));
        EXPECT_EQ(sounds, std::vector<std::string>{"Sound_Tap 0.2"});
        ticks(35);
        EXPECT_EQ(runningScreen(), c.screen);
        EXPECT_EQ(CollectionScene::getInstance(), nullptr);
        EXPECT_FLOAT_EQ(GameSettings::getInstance()->getStoryListOffsetY(), c.index == 1 ? 1.0f : -300.0f);
    }
    EXPECT_EQ(screensMade.size(), 3u);
}

TEST_F(CollectionSceneTest, TheFooterSeesTheHubOnlyWhileItIsLive)
{
    FooterTargets::set(nullptr);
    EXPECT_FALSE(FooterTargets::get()->isCollectionHubOnStage());
    CollectionScene* hub = openHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(FooterTargets::get()->isCollectionHubOnStage());
    show(engine::Scene::create());
    ticks(2);
    EXPECT_FALSE(FooterTargets::get()->isCollectionHubOnStage());
}

TEST_F(CollectionSceneTest, BuildsWithoutAWarning)
{
    test::LogCapture log;
    openHub();
    ticks(60);
    // The streamed message runs only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(log.problems().empty()) << log.problems().front();
}
