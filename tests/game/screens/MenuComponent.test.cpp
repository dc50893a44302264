/*
 * Exercises MenuComponent, a component attached to a screen layer that builds a bar, a five-tab
 * menu and a banner. On a tab tap it plays a tap sound, may save game data and count the change,
 * then fades to the target screen or calls an action on that screen. The WidgetTest fixture
 * records sounds, screens made, FakeFooter calls and game data on disk. SetUp registers a fake
 * screen for each tab's target and sets tutorial step -1. Step 0 in NoCounterWhileATutorialRuns
 * stops the counter.
 */
#include "game/screens/MenuComponent.h"

#include "engine/core/RefPtr.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

#include "WidgetFixture.h"

#include <gtest/gtest.h>

namespace
{

class MenuComponentTest : public test::WidgetTest
{
protected:
    /// A screen of tab `tab` with its footer, on stage.
    MenuComponent* showScreen(const std::string& name, int tab)
    {
        engine::Layer* layer = engine::Layer::create();
        layer->setName(name);
        MenuComponent* footer = MenuComponent::create(&tab);
        layer->addComponent(footer);
        scene->addChild(layer);
        frame();
        return footer;
    }

    void tapTab(MenuComponent* footer, int tab)
    {
        // Tabs are numbered from 1 but menu children from 0, so tab 1 is child 0.
        tapOn(footer->getMenu()->getChildren().at(static_cast<size_t>(tab - 1)));
    }

    // The count of tab changes kept in UserDefault, 0 when the key was never written.
    static int tabCounter() { return engine::UserDefault::getInstance()->getIntegerForKey("TabPopupKey", 0); }

    void SetUp() override
    {
        test::WidgetTest::SetUp();
        for (int tab = 1; tab <= 5; ++tab)
            fakeScreen(MenuComponent::targetOf(tab));
        settings()->setTutorialStep(-1);
    }

    static GameSettings* settings() { return GameSettings::getInstance(); }
};

} // namespace

// Adding the layer to the scene builds exactly three children. Taking it off and adding it back
// builds none more.
TEST_F(MenuComponentTest, BuildsOneBarAboveTheBannerOnce)
{
    int tab = 2;
    engine::Layer* layer = engine::Layer::create();
    MenuComponent* footer = MenuComponent::create(&tab);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->getName(), "MenuComponent");
    layer->addComponent(footer);
    scene->addChild(layer);
    EXPECT_EQ(layer->getChildrenCount(), 3u) << "bar, menu, banner";
    // Leaving and entering again builds nothing more.
    {
        // The RefPtr keeps the layer alive while it is off the scene, so removeFromParent cannot
        // free it before it is added back.
        engine::RefPtr<engine::Layer> held(layer);
        layer->removeFromParent();
        scene->addChild(layer);
    }
    EXPECT_EQ(layer->getChildrenCount(), 3u);
    EXPECT_EQ(layer->getComponent("MenuComponent"), footer);

    // The banner is 50 points tall at y 0, the 52-point bar starts at 50, and the menu sits
    // mid-tab at 50 + 26 = 76.
    EXPECT_FLOAT_EQ(footer->getNaviHeight(), 52.0f);
    EXPECT_FLOAT_EQ(footer->getMenuPosY(), 26.0f + 50.0f);
    EXPECT_FLOAT_EQ(footer->getNaviBg()->getPositionY(), 50.0f);
    EXPECT_FLOAT_EQ(footer->getBannerAd()->getPositionY(), 0.0f);
    EXPECT_FALSE(footer->getNewMark()->isVisible());
    const auto& items = footer->getMenu()->getChildren();
    ASSERT_EQ(items.size(), 5u);
    // Five 64-point tabs side by side across the 320-point window.
    for (ssize_t i = 0; i < items.size(); ++i)
        EXPECT_FLOAT_EQ(items.at(i)->convertToWorldSpace(engine::Vec2::ZERO).x, 64.0f * static_cast<float>(i));
}

// Screens place their content above the tabs (menu y + half a tab); the bar behind the tabs must end there
// too, or that content stands on the bar.
TEST_F(MenuComponentTest, TheBarIsExactlyAsTallAsItsTabs)
{
    MenuComponent* footer = showScreen("Here", 2);
    const engine::Rect bar = footer->getNaviBg()->getBoundingBox();
    // 76 + 52 / 2 = 102, the same top as the bar's 50 + 52.
    const float tabsTop = footer->getMenuPosY() + footer->getNaviHeight() / 2.0f;
    EXPECT_FLOAT_EQ(bar.getMinY(), 50.0f);
    EXPECT_FLOAT_EQ(bar.size.height, footer->getNaviHeight());
    EXPECT_FLOAT_EQ(bar.getMaxY(), tabsTop);
    EXPECT_FLOAT_EQ(footer->getBarTop(), 102.0f);
    EXPECT_FLOAT_EQ(footer->getBannerTop(), 50.0f);
}

// The table of tabs tapped on another screen: sound before or after the
// save, the screen faded to, the counter advanced.
TEST_F(MenuComponentTest, AnotherTabSavesFadesAndCounts)
{
    // Each tab is tapped from another screen: tab 1 from tab 2's screen, all others from tab 1's.
    // Tabs 1 and 2 sound before the save and tabs 3 to 5 after it. Every change counts once and
    // fades, so the running screen is empty until 40 frames pass.
    for (int tab = 1; tab <= 5; ++tab)
    {
        SCOPED_TRACE(tab);
        sounds.clear();
        screensMade.clear();
        // Deleting the saved file first lets gameDataOnDisk prove that this tap saved.
        std::remove(DataFiles::recordPath("GameData").c_str());
        const int counted = tabCounter();
        MenuComponent* footer = showScreen("Here", tab == 1 ? 2 : 1);
        tapTab(footer, tab);
        frame();
        EXPECT_TRUE(gameDataOnDisk());
        EXPECT_EQ(sounds, std::vector<std::string>{tab <= 2 ? "Sound_Tap 0.2" : "Sound_Tap 0.2 after save"});
        EXPECT_EQ(screensMade, std::vector<std::string>{MenuComponent::targetOf(tab)});
        EXPECT_EQ(tabCounter(), counted + 1);
        EXPECT_EQ(runningScreen(), "") << "a fade runs";
        frames(40);
        EXPECT_EQ(runningScreen(), MenuComponent::targetOf(tab));
        // The next showScreen must add to the screen just faded to.
        scene = director->getRunningScene();
    }
}

TEST_F(MenuComponentTest, TwoTapsInOneFrameLeaveOnce)
{
    MenuComponent* footer = showScreen("GirlScene", 1);
    tapTab(footer, 2);
    tapTab(footer, 3);
    frame();
    // The second tap in the same frame is ignored: one screen, one count and one sound.
    EXPECT_EQ(screensMade, std::vector<std::string>{"LabScene"});
    EXPECT_EQ(tabCounter(), 1);
    EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(MenuComponentTest, NoCounterWhileATutorialRuns)
{
    settings()->setTutorialStep(0);
    MenuComponent* footer = showScreen("GirlScene", 1);
    tapTab(footer, 2);
    frame();
    EXPECT_EQ(screensMade, std::vector<std::string>{"LabScene"});
    // With a tutorial at step 0 the screen still changes but the counter stays 0.
    EXPECT_EQ(tabCounter(), 0);
}

TEST_F(MenuComponentTest, DisabledMenuIgnoresTaps)
{
    MenuComponent* footer = showScreen("GirlScene", 1);
    footer->getMenu()->setEnabled(false);
    tapTab(footer, 2);
    frame();
    // A disabled menu produces neither a screen nor a sound.
    EXPECT_TRUE(screensMade.empty());
    EXPECT_TRUE(sounds.empty());
}

// Own tabs: the heroine and lab do nothing; the lab tab on an aquarium, the
// collection tab on a sub-screen and the settings tab over the credits act.
TEST_F(MenuComponentTest, OwnTabs)
{
    struct Case
    {
        int tab;
        std::function<void(test::FakeFooter&)> live;
        std::vector<std::string> made;
        std::vector<std::string> sounds;
        std::vector<std::string> calls;
        int counted;
    };
    // Rows: the lab tab from an aquarium leaves for LabScene and is counted. The collection tab
    // leaves for CollectionScene with a sound but no count, unless on the hub. The settings tab
    // over the credits calls "setting top" on the screen.
    const Case cases[] = {
        {1, [](test::FakeFooter&) {}, {}, {}, {}, 0},
        {2, [](test::FakeFooter&) {}, {}, {}, {}, 0},
        {2, [](test::FakeFooter& s) { s.aquarium = true; }, {"LabScene"}, {"Sound_Tap 0.2"}, {}, 1},
        {3, [](test::FakeFooter& s) { s.collectionHub = true; }, {}, {}, {}, 0},
        {3, [](test::FakeFooter&) {}, {"CollectionScene"}, {"Sound_Tap 0.2"}, {}, 0},
        {5, [](test::FakeFooter&) {}, {}, {}, {}, 0},
        {5, [](test::FakeFooter& s) { s.credits = true; }, {}, {}, {"setting top"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tab);
        targets = test::FakeFooter();
        c.live(targets);
        screensMade.clear();
        sounds.clear();
        engine::UserDefault::getInstance()->setIntegerForKey("TabPopupKey", 0);
        std::remove(DataFiles::recordPath("GameData").c_str());
        MenuComponent* footer = showScreen("Here", c.tab);
        tapTab(footer, c.tab);
        frame();
        EXPECT_EQ(screensMade, c.made);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(targets.calls, c.calls);
        EXPECT_EQ(tabCounter(), c.counted);
        // A counted change saves; no other row writes the file.
        EXPECT_EQ(gameDataOnDisk(), c.counted == 1) << "only a counted change saves";
        frames(40);
        scene = director->getRunningScene();
    }
}

// Nine taps count, the tenth writes the flag and the gold together; a new
// visit starts from 0 and the flag stops all counting.
TEST_F(MenuComponentTest, TenthShopTapGrantsTheBonusOnce)
{
    settings()->setGoldCnt(5);
    MenuComponent* footer = showScreen("ShopScene", 4);
    for (int i = 0; i < 9; ++i)
    {
        tapTab(footer, 4);
        frame();
    }
    // Nine taps on the shop tab neither call, save nor sound.
    EXPECT_TRUE(targets.calls.empty());
    EXPECT_FALSE(gameDataOnDisk());
    EXPECT_TRUE(sounds.empty());

    tapTab(footer, 4);
    frame();
    EXPECT_EQ(targets.calls, std::vector<std::string>{"yoyaku bonus"});
    // As a kill would find it: read back from disk.
    const engine::ValueMap saved =
        engine::FileUtils::getInstance()->getValueMapFromFile(DataFiles::recordPath("GameData"));
    ASSERT_TRUE(saved.count("Yoyaku10FlgKey"));
    EXPECT_TRUE(saved.at("Yoyaku10FlgKey").asBool());
    // The saved gold is the earlier 5 plus the setting's yoyaku point, written together with the
    // flag.
    EXPECT_EQ(saved.at("GoldCntKey").asInt(), 5 + settings()->getYoyakuPoint());

    // Twelve more taps bring no second bonus and no screen change.
    for (int i = 0; i < 12; ++i)
        tapTab(footer, 4);
    frame();
    EXPECT_EQ(targets.calls.size(), 1u);
    EXPECT_TRUE(screensMade.empty());
}

TEST_F(MenuComponentTest, TheShopCountStartsAgainOnEachVisit)
{
    MenuComponent* first = showScreen("ShopScene", 4);
    for (int i = 0; i < 9; ++i)
        tapTab(first, 4);
    frame();
    first->getOwner()->removeFromParent();
    MenuComponent* second = showScreen("ShopScene", 4);
    // A new component on a new visit starts its tap count at 0.
    EXPECT_EQ(second->getTapCnt(), 0);
    for (int i = 0; i < 9; ++i)
        tapTab(second, 4);
    frame();
    EXPECT_TRUE(targets.calls.empty());
    tapTab(second, 4);
    // No frame is stepped here, so the bonus call happens inside the tenth tap itself.
    EXPECT_EQ(targets.calls, std::vector<std::string>{"yoyaku bonus"});
}
