/*
 * Checks the message popup through its accessors. Each test builds the popup from a numeric type,
 * wraps it in its own Scene holder, runs a frame, then reads the panel sprite, the panel's label
 * and picture, and the button menu. The type alone decides the text, the panel width, whether
 * there is a picture and how many buttons there are. The profile tests show the same types over a
 * screen that carries the footer and check that each panel is lifted clear of the footer's tabs.
 * The routing tests set fake openers live and check which opener receives the close, which sound
 * plays, and whether game data is saved before leaving for the shop.
 */
#include "game/screens/MessageLayer.h"

#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"

#include "game/data/AquariumInfoDM.h"
#include "game/data/ItemInfoDM.h"
#include "game/screens/InsideBand.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/NodeBox.h"
#include "game/screens/OnProfileWindow.h"
#include "game/screens/ProfileWindows.h"
#include "game/screens/ScreenBands.h"

#include "WidgetFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

class MessageLayerTest : public test::WidgetTest
{
protected:
    // create takes the type through a pointer. The popup sits inside its own Scene holder on the
    // test scene, and the frame lets it lay itself out before anything is read.
    MessageLayer* show(int type)
    {
        MessageLayer* popup = MessageLayer::create(&type);
        engine::Scene* holder = engine::Scene::create();
        holder->addChild(popup);
        scene->addChild(holder, 60, 900);
        frame();
        return popup;
    }

    // The panel is the popup's first direct Sprite child, or null when the popup has none.
    static engine::Sprite* panelOf(MessageLayer* popup)
    {
        for (engine::Node* child : popup->getChildren())
        {
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
                return sprite;
        }
        return nullptr;
    }

    // The sentinel "(no label)" keeps a missing label apart from a type whose label is present but
    // empty, such as 4 and 2005.
    static std::string textOf(MessageLayer* popup)
    {
        for (engine::Node* child : panelOf(popup)->getChildren())
        {
            if (auto* label = dynamic_cast<engine::Label*>(child))
                return label->getString();
        }
        return "(no label)";
    }

    /// The picture: the panel's sprite child that is not a button.
    static engine::Sprite* pictureOf(MessageLayer* popup)
    {
        for (engine::Node* child : panelOf(popup)->getChildren())
        {
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
                return sprite;
        }
        return nullptr;
    }

    // An unknown id gives an empty row and so an empty name.
    static std::string itemName(int id)
    {
        const engine::ValueMap row = GameSettings::getInstance()->getItemInfoDM()->getItemInfo(id);
        return row.empty() ? "" : row.at("name").asString();
    }
};

} // namespace

TEST_F(MessageLayerTest, TypesChooseTextPictureAndButtons)
{
    const std::string shop = "可以从商店中购买。\n要前往商店吗？";
    AquariumInfoDM* tanks = AquariumInfoDM::create();
    const std::string tank2 = tanks->getAquariumInfo(2).at("name").asString();
    // Types below 800 are notices 300 wide. The others are 290 wide. The expected texts show the
    // mapping: 902 names tank 2, 1101 names item 101, 1001 names item 1, and 2101 names item 101
    // as a reward. The two-button shop types append the shop question after that name.
    const struct
    {
        int type;
        float panelWidth;
        std::string text;
        bool picture;
        size_t buttons;
    } cases[] = {
        {0, 300, "\n放置太久，养成失败了……", false, 1},
        {1, 300, "读取动画广告失败，\n请隔天再试。", false, 1},
        {2, 300, "在推特发表获得新品种的消息，\n获得赠品吧！", false, 1},
        {3, 300, "在推特发表获得新语音的消息，\n获得赠品吧！", false, 1},
        {4, 300, "", false, 1},
        {800, 290, "观看动画能够提升\n进化的速度！\n不想试试吗？", true, 2},
        {902, 290, tank2 + shop, true, 2},
        {1101, 290, itemName(101) + shop, true, 2},
        {1001, 290, "？？？？" + shop, false, 2},
        {2101, 290, "发表奖励\n" + itemName(101) + "GET！", true, 1},
        {2005, 290, "", false, 1},
    };
    // The loop provokes two warnings. Item 1 is absent, so 1001 shows question marks and no
    // picture. The picture named for 2005 cannot be loaded, so that type shows no picture.
    test::LogCapture log;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        MessageLayer* popup = show(c.type);
        // getInstance points at the popup while it is on stage. After the last holder is removed
        // it must return null again.
        EXPECT_EQ(MessageLayer::getInstance(), popup);
        EXPECT_EQ(popup->getMsgType(), c.type);
        ASSERT_NE(panelOf(popup), nullptr);
        EXPECT_FLOAT_EQ(panelOf(popup)->getContentSize().width, c.panelWidth);
        EXPECT_EQ(textOf(popup), c.text);
        EXPECT_EQ(popup->getButtons()->getChildrenCount(), c.buttons);
        EXPECT_EQ(pictureOf(popup) != nullptr, c.picture);
        // Removing the holder takes the whole wrapper off the stage. The frame completes the
        // removal, so each case starts with no live instance.
        popup->getParent()->removeFromParent();
        frame();
    }
    EXPECT_EQ(MessageLayer::getInstance(), nullptr);
    EXPECT_TRUE(log.contains("MessageLayer: no item 1 for message 1001", engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("MessageLayer: no picture \"item_icon_5\" for message 2005", engine::LogLevel::Warning));
}

// The picture sits two button heights above the buttons, 20 points higher for item 1.
TEST_F(MessageLayerTest, PlacesThePictureAboveTheButtons)
{
    MessageLayer* popup = show(1101);
    const float buttonHeight = popup->getButtons()->getChildren().at(0)->getContentSize().height;
    EXPECT_FLOAT_EQ(pictureOf(popup)->getPositionY(), 2.0f * buttonHeight);
    EXPECT_FLOAT_EQ(pictureOf(popup)->getScale(), 0.8f);
}

namespace
{

/// The message on the window of each kind of device.
class MessageLayerProfileTest : public test::OnProfileWindow<MessageLayerTest>
{
protected:
    /// A screen with the footer, on stage.
    engine::Layer* screenWithFooter()
    {
        // MenuComponent takes the selected tab through a pointer. After the frame the footer has
        // been laid out, so measureBands can read its top.
        engine::Layer* screen = engine::Layer::create();
        int tab = 2;
        screen->addComponent(MenuComponent::create(&tab));
        scene->addChild(screen);
        frame();
        return screen;
    }

    /// The message of `type` over `screen`.
    MessageLayer* showOver(engine::Node* screen, int type)
    {
        // Same as show, except the holder is parented to the given screen instead of to the test
        // scene.
        MessageLayer* popup = MessageLayer::create(&type);
        engine::Scene* holder = engine::Scene::create();
        holder->addChild(popup);
        screen->addChild(holder, 60);
        frame();
        return popup;
    }
};

} // namespace

// A notice stands a little above the middle, the other panels hang from the top by most of their height; over a
// screen with the footer, each panel's foot clears the footer's tabs, and one that already did stays in its place.
TEST_P(MessageLayerProfileTest, ThePanelsFootClearsTheFootersTabs)
{
    const float height = GetParam().height;
    engine::Layer* screen = screenWithFooter();
    const ScreenBands bands = MenuComponent::measureBands(screen);
    ASSERT_GT(bands.footerTop, 0.0f);
    // The allowed band runs from the footer's top plus LayoutFit's gap up to the window's height.
    // Any panel shown over the footer must lie wholly inside it.
    const test::Band aboveTabs{bands.footerTop + LayoutFit::kGap, height};
    test::LogCapture log; // 2005 has no picture
    for (int type : {0, 3, 800, 902, 1101, 2005})
    {
        SCOPED_TRACE(type);
        MessageLayer* alone = show(type);
        const float panelHeight = panelOf(alone)->getContentSize().height;
        // Worked example on a window 1136 high: a notice centres at 0.55 × 1136 = 624.8. A
        // 400-high panel of another type centres at 1136 − 0.8 × 400 = 816, so its top at 1016
        // stays 120 below the window's top.
        const float place = type < 800 ? 0.55f * height : height - 0.8f * panelHeight;
        EXPECT_FLOAT_EQ(panelOf(alone)->getPositionY(), place) << "without the footer, where its type puts it";
        alone->getParent()->removeFromParent();
        frame();

        MessageLayer* over = showOver(screen, type);
        engine::Sprite* panel = panelOf(over);
        EXPECT_TRUE(test::insideBand(NodeBox::world(panel), aboveTabs));
        // The position is the panel's centre, so centre minus half the height is its foot. If the
        // foot is already at or above the band's low edge, the panel stays where its type put it.
        // Otherwise the foot is raised exactly to that edge.
        if (place - 0.5f * panelHeight >= aboveTabs.low)
            EXPECT_FLOAT_EQ(panel->getPositionY(), place) << "clear of the tabs already";
        else
            EXPECT_FLOAT_EQ(panel->getPositionY() - 0.5f * panelHeight, aboveTabs.low) << "just clear of them";
        over->getParent()->removeFromParent();
        frame();
    }
}

// Runs the profile test once for each window in kProfileWindows, named by profileName.
INSTANTIATE_TEST_SUITE_P(Profiles, MessageLayerProfileTest, ::testing::ValuesIn(test::kProfileWindows),
                         test::profileName);

namespace
{

// One tap scenario: the type, which button is tapped, which openers are live, the opener calls
// expected in order, and whether the tap must build the shop and save.
struct Route
{
    const char* name;
    int type;
    bool yes;
    std::function<void(test::FakeOpeners&)> live;
    std::vector<std::string> calls;
    bool toShop;
};

} // namespace

// Who closes the popup: the first live opener in the fixed order.
TEST_F(MessageLayerTest, ButtonsHandTheClosingToTheLiveOpener)
{
    using S = test::FakeOpeners;
    // On 800, yes starts the video instead of closing. On 902 and 1101, yes leaves for the shop
    // with no close call. With no opener live, an OK tap reaches no opener at all.
    const Route routes[] = {
        {"0 OK in the aquarium", 0, true, [](S& s) { s.aquarium = true; }, {"aquarium closed"}, false},
        {"800 yes", 800, true, [](S& s) { s.aquarium = true; }, {"video started"}, false},
        {"800 stop", 800, false, [](S& s) { s.aquarium = true; }, {"aquarium closed"}, false},
        {"902 yes in the lab", 902, true, [](S& s) { s.lab = true; }, {}, true},
        {"902 stop in the lab", 902, false, [](S& s) { s.lab = true; }, {"lab closed"}, false},
        {"1101 yes from the item list", 1101, true, [](S& s) { s.aquarium = s.itemList = true; }, {}, true},
        {"1101 stop from the item list",
         1101,
         false,
         [](S& s) { s.aquarium = s.itemList = true; },
         {"item list closed"},
         false},
        {"2005 OK from the new-creature effect",
         2005,
         true,
         [](S& s) { s.aquarium = s.rareEffect = true; },
         {"rare effect closed"},
         false},
        {"3 OK in the voice event", 3, true, [](S& s) { s.voiceEvent = true; }, {"voice event closed"}, false},
        {"OK with no opener live", 0, true, [](S&) {}, {}, false},
    };
    // Once this is registered, building the shop scene is recorded in screensMade.
    fakeScreen("ShopScene");
    test::LogCapture log; // 2005 has no picture
    for (const Route& r : routes)
    {
        SCOPED_TRACE(r.name);
        // Each route starts from fresh openers, no recorded screens or sounds, and no game data
        // file. That way gameDataOnDisk reports only what this tap wrote.
        openers = test::FakeOpeners();
        r.live(openers);
        screensMade.clear();
        sounds.clear();
        std::remove(DataFiles::recordPath("GameData").c_str());
        MessageLayer* popup = show(r.type);
        // The handlers are called directly with a null sender, so the buttons' touch handling is
        // not involved here.
        if (r.yes)
            popup->yesTapped(nullptr);
        else
            popup->noTapped(nullptr);
        frame();
        EXPECT_EQ(sounds, std::vector<std::string>{"Sound_Tap 0.2"}) << "before any save";
        EXPECT_EQ(openers.calls, r.calls);
        EXPECT_EQ(screensMade, r.toShop ? std::vector<std::string>{"ShopScene"} : std::vector<std::string>{});
        EXPECT_EQ(gameDataOnDisk(), r.toShop) << "only the way to the shop saves";
        // Forty frames let any fade to the shop finish. The running scene is read again because a
        // shop route replaces it, and the next route must add its popup to that scene.
        frames(40);
        scene = director->getRunningScene();
    }
}

// Two yes taps in one frame: one save-all and one fade to the shop, and the
// shop, built during the fade, still reads the popup's type.
TEST_F(MessageLayerTest, TwoYesTapsInOneFrameGoToTheShopOnce)
{
    // -1 is what the factory records if no popup instance exists while the shop is being built.
    int typeSeen = -1;
    ScreenRegistry::add("ShopScene",
                        [&]
                        {
                            screensMade.push_back("ShopScene");
                            typeSeen = MessageLayer::getInstance() ? MessageLayer::getInstance()->getMsgType() : -1;
                            return engine::Scene::create();
                        });
    // With only the lab opener live, yes on 903 takes the shop route.
    openers.lab = true;
    MessageLayer* popup = show(903);
    engine::Node* yes = popup->getButtons()->getChildren().at(0);
    // Both taps land on the same button before any frame runs. Only the first may act, and its
    // save must wait for the next frame.
    tapOn(yes);
    tapOn(yes);
    EXPECT_FALSE(gameDataOnDisk()) << "no save inside the touch handler";
    frame();
    EXPECT_EQ(screensMade, std::vector<std::string>{"ShopScene"});
    EXPECT_EQ(typeSeen, 903);
    EXPECT_TRUE(gameDataOnDisk());
    EXPECT_EQ(sounds.size(), 1u) << "the second tap reached no button";
}
