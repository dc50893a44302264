/*
 * Exercises the shop screen through its fixture: each test seeds the item table, stock, gold or
 * saved aquariums, opens the shop, then calls its tap handlers directly and advances frames with
 * steps so that slides, counters and popups settle before labels, saved data and recorded sounds
 * are checked. Helpers pair each action with a fixed frame count: 20 to open a panel, 25 to buy.
 * Sounds are compared as the strings the fixture records in sounds, which each test clears just
 * before the action it checks. A second, parameterised suite reruns layout checks on every profile
 * window and compares the panel, lists and tabs with the screen bands the shop reports.
 */
#include "game/screens/shop/ShopScene.h"

#include "engine/core/RefPtr.h"
#include "engine/scene/TransitionFade.h"
#include "engine/text/Label.h"
#include "engine/ui/MenuItemToggle.h"

#include "game/data/AquariumInfoDM.h"
#include "game/data/GSUtilIOS.h"
#include "game/screens/FooterTargets.h"
#include "game/screens/InsideBand.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/MessageLayer.h"
#include "game/screens/NodeBox.h"
#include "game/screens/OnProfileWindow.h"
#include "game/screens/ProfileWindows.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/aquarium/AquariumLevelupLayer.h"
#include "game/screens/aquarium/ItemLayer.h"
#include "game/screens/lab/LabScene.h"

#include "support/LogCapture.h"
#include "tests/game/screens/shop/ShopFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

class ShopSceneTest : public test::ShopTest
{
protected:
    // Builds one table row with shop_id, name "item <id>", a fixed description and a money value
    // of any Value type, so tests can supply ints, negatives or doubles as prices.
    static Value item(int id, Value money)
    {
        return Value(ValueMap{{"shop_id", Value(id)},
                              {"name", Value(engine::StringUtils::format("item %d", id))},
                              {"description", Value("about it")},
                              {"money", money}});
    }

    /// 100 and 300 lie outside the shop's range; 150 has a negative price, 160 a fraction.
    void useShopItems()
    {
        // The empty map sits between valid rows; the list test expects it dropped while 150, 160
        // and 299 after it are still listed, so one bad row does not end the table.
        useItemTable({item(100, Value(0)), item(101, Value(100)), Value(ValueMap{}), item(150, Value(-500)),
                      item(160, Value(12.5)), item(299, Value(300)), item(300, Value(10))});
    }

    void setStock(int shopId, int count)
    {
        // Stock is stored as a string under "ItemID_<shopId>"; an ASSERT inside a void helper only
        // returns from the helper, so a failed save marks the test failed but the caller keeps
        // running.
        ItemStockInfoDM* stock = ItemStockInfoDM::create();
        stock->getData()->setObject(engine::__String::createWithFormat("%d", count),
                                    engine::StringUtils::format("ItemID_%d", shopId));
        ASSERT_TRUE(stock->save());
    }

    void setMoney(int gold)
    {
        // Saved at once so that the shop opened afterwards starts from this amount and savedMoney
        // checks compare against it.
        GameSettings::getInstance()->setMoney(gold);
        GameSettings::getInstance()->save();
    }

    /// Opens the panel of a row of the visible list.
    void choose(engine::Node* menu, int tag)
    {
        ShopScene* shop = ShopScene::getInstance();
        // Rows are found by tag, and the tag is the shop id; the 20 frames let the panel finish
        // sliding, which is why tests then expect the confirm layer at X 0.
        shop->listItemTapped(menu->getChildByTag(tag));
        steps(20);
    }

    void buy(engine::MenuItemSprite* button)
    {
        // 25 frames cover the purchase and the gold counter that follows it.
        ShopScene::getInstance()->buyTapped(button);
        steps(25);
    }
};

TEST_F(ShopSceneTest, ListsHoldTheShopRangeWithPricesAsGold)
{
    useShopItems();
    setMoney(1234);
    ShopScene* shop = openShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(moneyText(), "1,234G");
    std::vector<int> tags;
    for (engine::Node* row : shop->getItemMenu()->getChildren())
        tags.push_back(row->getTag());
    // Rows keep table order; 100, 300 and the empty map are left out.
    EXPECT_EQ(tags, (std::vector<int>{101, 150, 160, 299}));
    auto price = [shop](int tag)
    { return static_cast<engine::Label*>(shop->getItemMenu()->getChildByTag(tag)->getChildByTag(201))->getString(); };
    EXPECT_EQ(price(101), "100G");
    EXPECT_EQ(price(299), "300G");
    // A negative price shows no price at all.
    EXPECT_EQ(price(150), "");
    // The aquarium list does not come from the item table, so it holds its own three rows.
    EXPECT_EQ(shop->getAquariumMenu()->getChildrenCount(), 3u);
    EXPECT_TRUE(shop->getItemScrollView()->isVisible());
    EXPECT_FALSE(shop->getAquariumScrollView()->isVisible());
    // Index 1 on the item tab's toggle marks it as the selected tab when the shop opens.
    EXPECT_EQ(static_cast<engine::MenuItemToggle*>(tab(0))->getSelectedIndex(), 1u);
    EXPECT_EQ(runningScreen(), "ShopScene");
}

// One purchase scenario: taps is how many times buy is pressed, the *After fields are the expected
// results, buttonEnabled and opacity describe the buy button afterwards, and warning is a text
// expected in a Warning-level log, or null for a case that must log no warning.
struct ItemBuyCase
{
    const char* name;
    int shopId;
    int stock;
    int money;
    int taps;
    int moneyAfter;
    int stockAfter;
    bool buttonEnabled;
    GLubyte opacity;
    const char* warning;
};

TEST_F(ShopSceneTest, ItemBuysSaveTheStockThenTheGold)
{
    // "98 in stock": of three taps only the first buys, 98→99 and 1000→900, after which the cap of
    // 99 disables the button at opacity 120. "Gold equal to the price": 100→0 after one buy and
    // the second tap does nothing, yet opacity stays 255, unlike "too little gold", which opens
    // greyed at 120.
    const ItemBuyCase cases[] = {
        {"one of two", 101, 3, 1000, 1, 900, 4, true, 255, nullptr},
        {"98 in stock reaches 99 and stops", 101, 98, 1000, 3, 900, 99, false, 120, nullptr},
        {"gold equal to the price", 101, 0, 100, 2, 0, 1, false, 255, nullptr},
        {"too little gold", 299, 0, 299, 1, 299, 0, false, 120, nullptr},
        {"negative price", 150, 0, 1000, 1, 1000, 0, false, 120, "not a whole number"},
        {"fraction", 160, 0, 1000, 1, 1000, 0, false, 120, "not a whole number"},
    };
    useShopItems();
    for (const ItemBuyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stock and gold are written before each opening, and leaveShop ends each case, so no case
        // sees the state of the one before.
        setStock(c.shopId, c.stock);
        setMoney(c.money);
        ShopScene* shop = openShop();
        // Capturing starts after the shop opens, so only warnings raised while choosing and buying
        // are checked.
        test::LogCapture log;
        sounds.clear();
        choose(shop->getItemMenu(), c.shopId);
        EXPECT_EQ(panelLabel(ShopScene::kNameTag)->getString(), engine::StringUtils::format("item %d", c.shopId));
        EXPECT_EQ(panelLabel(ShopScene::kStockTag)->getString(),
                  engine::StringUtils::format("持有数 %d/99个", c.stock));
        EXPECT_FLOAT_EQ(shop->getConfirmLayer()->getPositionX(), 0.0f);
        for (int i = 0; i < c.taps; ++i)
            buy(shop->getItemBuyButton());
        EXPECT_EQ(shop->getMoney(), c.moneyAfter);
        EXPECT_EQ(moneyText(), ShopScene::goldText(c.moneyAfter));
        EXPECT_EQ(savedStock(c.shopId), c.stockAfter);
        EXPECT_EQ(savedMoney(), c.moneyAfter);
        EXPECT_EQ(panelLabel(ShopScene::kStockTag)->getString(),
                  engine::StringUtils::format("持有数 %d/99个", c.stockAfter));
        EXPECT_EQ(shop->getItemBuyButton()->isEnabled(), c.buttonEnabled);
        EXPECT_EQ(shop->getItemBuyButton()->getOpacity(), c.opacity);
        const bool bought = c.stockAfter != c.stock;
        // One cash sound per unit bought, e.g. one in the 98 case although buy was tapped three
        // times.
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Sound_Cash 0.2 after save"),
                  bought ? c.stockAfter - c.stock : 0);
        if (c.warning)
        {
            EXPECT_TRUE(log.contains(c.warning, engine::LogLevel::Warning));
        }
        else
        {
            EXPECT_FALSE(log.contains("", engine::LogLevel::Warning));
        }
        leaveShop();
    }
}

TEST_F(ShopSceneTest, AnAquariumBoughtWithGoldIsSavedGreyedAndCelebrated)
{
    {
        AquariumDM* bought = AquariumDM::create();
        // Saves an entry for aquarium 1 before opening; the shop then draws that row tinted 166
        // grey, with no text or description children.
        bought->getAquariumData()->setObject(engine::__String::create("0"), "AquariumID_1");
        ASSERT_TRUE(bought->save());
    }
    setMoney(5000);
    ShopScene* shop = openShop();
    shop->aquariumTabTapped(tab(1));
    steps(2);
    auto* first = static_cast<engine::MenuItemSprite*>(shop->getAquariumMenu()->getChildByTag(1));
    EXPECT_EQ(first->getColor(), engine::Color3B(166, 166, 166));
    EXPECT_EQ(first->getChildByTag(ShopScene::kTextTag), nullptr);
    EXPECT_EQ(first->getChildByTag(ShopScene::kDescriptionTag), nullptr);
    // A bought row does nothing when tapped.
    first->activate();
    steps(20);
    // 320 is where the panel rests when closed, as the tab test also expects, so the tap on the
    // bought row opened nothing.
    EXPECT_FLOAT_EQ(shop->getConfirmLayer()->getPositionX(), 320.0f);

    choose(shop->getAquariumMenu(), 3);
    EXPECT_FALSE(shop->getAquariumBuyButton()->isEnabled()); // 9000 is more than 5000
    shop->closeConfirm();
    choose(shop->getAquariumMenu(), 2);
    ASSERT_TRUE(shop->getAquariumBuyButton()->isEnabled());
    sounds.clear();
    buy(shop->getAquariumBuyButton());
    // 5000 - 1000 leaves 1000, so aquarium 2 costs 4000.
    EXPECT_EQ(shop->getMoney(), 1000);
    EXPECT_TRUE(savedAquarium(2));
    EXPECT_EQ(savedMoney(), 1000);
    EXPECT_EQ(sounds.front(), "Sound_Cash 0.2 after save");
    // While the level-up popup is shown under kPopupTag, its background layer is visible and the
    // tab menu is disabled.
    ASSERT_NE(shop->getChildByTag(ShopScene::kPopupTag), nullptr);
    EXPECT_TRUE(shop->getPopupBgLayer()->isVisible());
    EXPECT_FALSE(shop->getTabMenu()->isEnabled());
    auto* second = static_cast<engine::MenuItemSprite*>(shop->getAquariumMenu()->getChildByTag(2));
    EXPECT_EQ(second->getColor(), engine::Color3B(166, 166, 166));

    // The popup's OK hands back to the shop: list back, panel off screen.
    AquariumLevelupLayer* popup = nullptr;
    // The popup layer is found by type among the children of the popup node.
    for (engine::Node* child : shop->getChildByTag(ShopScene::kPopupTag)->getChildren())
    {
        if (auto* layer = dynamic_cast<AquariumLevelupLayer*>(child))
            popup = layer;
    }
    ASSERT_NE(popup, nullptr);
    // Closing removes the popup node, re-enables the tabs and returns the list to X 0; the panel
    // is back at 320 but stays visible.
    popup->closeTapped();
    steps(2);
    EXPECT_EQ(shop->getChildByTag(ShopScene::kPopupTag), nullptr);
    EXPECT_FALSE(shop->getPopupBgLayer()->isVisible());
    EXPECT_TRUE(shop->getTabMenu()->isEnabled());
    EXPECT_FLOAT_EQ(shop->getAquariumScrollView()->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(shop->getConfirmLayer()->getPositionX(), 320.0f);
    EXPECT_TRUE(shop->getConfirmPanel()->isVisible());
}

TEST_F(ShopSceneTest, TabsSwitchListsAndCloseThePanel)
{
    ShopScene* shop = openShop();
    choose(shop->getItemMenu(), 101);
    // Opening a panel slides the item list left by 320.
    EXPECT_FLOAT_EQ(shop->getItemScrollView()->getPositionX(), -320.0f);
    sounds.clear();
    // Tapping the tab that is already selected still plays the cancel sound, closes the panel and
    // keeps the toggle selected.
    shop->itemTabTapped(tab(0));
    EXPECT_EQ(static_cast<engine::MenuItemToggle*>(tab(0))->getSelectedIndex(), 1u);
    EXPECT_EQ(sounds, (std::vector<std::string>{"Sound_Cancel 0.2"}));
    EXPECT_FLOAT_EQ(shop->getItemScrollView()->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(shop->getConfirmLayer()->getPositionX(), 320.0f);

    choose(shop->getItemMenu(), 102);
    // Changing tabs closes any open panel and swaps which toggle is selected.
    shop->aquariumTabTapped(tab(1));
    steps(2);
    EXPECT_TRUE(shop->getAquariumScrollView()->isVisible());
    EXPECT_FALSE(shop->getItemScrollView()->isVisible());
    EXPECT_FLOAT_EQ(shop->getConfirmLayer()->getPositionX(), 320.0f);
    EXPECT_EQ(static_cast<engine::MenuItemToggle*>(tab(0))->getSelectedIndex(), 0u);
    EXPECT_EQ(static_cast<engine::MenuItemToggle*>(tab(1))->getSelectedIndex(), 1u);
}

TEST_F(ShopSceneTest, ThePanelKeepsItsNameDescriptionSentenceStockAndButtonsApart)
{
    setMoney(5000);
    ShopScene* shop = openShop();
    ASSERT_NE(shop, nullptr);
    engine::Sprite* panel = shop->getConfirmPanel();
    const auto box = [panel](int tag) { return panel->getChildByTag(tag)->getBoundingBox(); };
    // Buttons sit in a menu inside the panel, so their bounding box is in that menu's space;
    // adding the menu's position brings it into the panel space that box() uses.
    const auto buttonBox = [](engine::Node* button)
    {
        engine::Rect rect = button->getBoundingBox();
        rect.origin = rect.origin + button->getParent()->getPosition();
        return rect;
    };
    choose(shop->getItemMenu(), 101);
    EXPECT_FALSE(box(ShopScene::kNameTag).intersectsRect(box(ShopScene::kDescriptionTag)));
    EXPECT_FALSE(box(ShopScene::kTextTag).intersectsRect(buttonBox(shop->getItemBuyButton())));
    EXPECT_FALSE(box(ShopScene::kStockTag).intersectsRect(box(ShopScene::kTextTag)));

    shop->aquariumTabTapped(tab(1));
    choose(shop->getAquariumMenu(), 2);
    EXPECT_FALSE(box(ShopScene::kNameTag).intersectsRect(box(ShopScene::kDescriptionTag)));
    EXPECT_FALSE(box(ShopScene::kTextTag).intersectsRect(buttonBox(shop->getAquariumBuyButton())));
}

TEST_F(ShopSceneTest, TheMessageThatLedHereOpensItsItem)
{
    useShopItems();
    setMoney(500);
    // The item layer and the message are held by RefPtr so they stay alive while the shop opens
    // and reads the message.
    ItemLayer* items = ItemLayer::create();
    ASSERT_NE(items, nullptr);
    engine::RefPtr<ItemLayer> heldItems(items);
    int type = 1101;
    MessageLayer* message = MessageLayer::create(&type);
    ASSERT_NE(message, nullptr);
    engine::RefPtr<MessageLayer> heldMessage(message);
    ShopScene* shop = openShop();
    // With message type 1101 the shop opens on the item tab with 101 selected, and its panel
    // slides in.
    EXPECT_EQ(shop->getSelectId(), 101);
    EXPECT_TRUE(shop->getItemScrollView()->isVisible());
    steps(20);
    EXPECT_FLOAT_EQ(shop->getConfirmLayer()->getPositionX(), 0.0f);
    EXPECT_EQ(panelLabel(ShopScene::kNameTag)->getString(), "item 101");
    leaveShop();

    // An id the table lacks opens the tab without the panel.
    message->setMsgType(1199);
    // Capturing starts before the reopen because the warning about the missing item is raised
    // while the shop opens.
    test::LogCapture log;
    shop = openShop();
    steps(20);
    EXPECT_FLOAT_EQ(shop->getConfirmLayer()->getPositionX(), 320.0f);
    EXPECT_TRUE(log.contains("message 1199 names no item", engine::LogLevel::Warning));
    leaveShop();
}

TEST_F(ShopSceneTest, TheLabsAquariumMessageOpensTheAquariumDuringTheFade)
{
    GameSettings::getInstance()->setTutorialFlg(true);
    setMoney(5000);
    // The lab runs first so that the message belongs to a live lab scene when the fade to the shop
    // begins.
    director->replaceScene(LabScene::createScene());
    steps(3);
    ASSERT_NE(LabScene::getInstance(), nullptr);
    int type = 902;
    MessageLayer* message = MessageLayer::create(&type);
    ASSERT_NE(message, nullptr);
    LabScene::getInstance()->addChild(message, 100);
    // As the message's way to the shop does: the lab and its message live on while the fade runs.
    director->replaceScene(engine::TransitionFade::create(0.5f, ShopScene::createScene()));
    // Three frames into the 0.5 s fade the shop has already selected aquarium 2 and its tab; after
    // 60 more frames the lab is gone and the panel is open.
    steps(3);
    ShopScene* shop = ShopScene::getInstance();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getSelectId(), 2);
    EXPECT_TRUE(shop->getAquariumScrollView()->isVisible());
    EXPECT_EQ(static_cast<engine::MenuItemToggle*>(tab(1))->getSelectedIndex(), 1u);
    steps(60);
    EXPECT_EQ(LabScene::getInstance(), nullptr);
    EXPECT_FLOAT_EQ(shop->getConfirmLayer()->getPositionX(), 0.0f);
    EXPECT_TRUE(shop->getAquariumBuyButton()->isEnabled()); // 4000 of 5000
}

TEST_F(ShopSceneTest, CountsOverlappingEndOnTheGold)
{
    setMoney(1000);
    ShopScene* shop = openShop();
    // 1000 + 1300 - 500 = 1800: the second change starts while the first count is still running,
    // and both the shown gold and the saved gold end on the sum.
    shop->addMoney(1300);
    steps(3);
    shop->useMoney(500);
    steps(1);
    EXPECT_EQ(shop->getMoney(), 1800);
    steps(40);
    EXPECT_EQ(moneyText(), "1,800G");
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 1800);

    // The label walks in steps of 250 to the cap.
    GameSettings::getInstance()->setMoney(994999);
    // Only the values are set here; the label keeps showing 1,800G until the next count starts.
    shop->setMoney(994999);
    // The sum is capped at 999,999, a gap of 5000 covered in 20 steps of 250: 994,999 → 995,249 →
    // … → 999,999.
    shop->addMoney(10000);
    std::vector<std::string> shown;
    for (int i = 0; i < 22; ++i)
    {
        steps(1);
        if (shown.empty() || shown.back() != moneyText())
            shown.push_back(moneyText());
    }
    // The timer starts on the frame after the call, then 20 steps.
    ASSERT_EQ(shown.size(), 21u);
    EXPECT_EQ(shown[0], "1,800G");
    EXPECT_EQ(shown[1], "995,249G");
    EXPECT_EQ(shown[2], "995,499G");
    EXPECT_EQ(shown.back(), "999,999G");
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 999999);
}

// Short of gold the buy button is greyed and the panel still asks to confirm, with the price and the name, in both
// lists.
TEST_F(ShopSceneTest, TooLittleGoldStillAsksOverTheGreyedButton)
{
    useShopItems();
    setMoney(150);
    ShopScene* shop = openShop();
    ASSERT_NE(shop, nullptr);
    auto* text = static_cast<engine::Label*>(shop->getConfirmPanel()->getChildByTag(ShopScene::kTextTag));
    choose(shop->getItemMenu(), 101);
    // The confirm text shows the price in gold form and the item name.
    EXPECT_EQ(text->getString(), "将以100G购买item 101。请问您确定吗？");
    // Buying leaves 50: the next one is out of reach.
    buy(shop->getItemBuyButton());
    EXPECT_FALSE(shop->getItemBuyButton()->isEnabled());
    EXPECT_EQ(shop->getItemBuyButton()->getColor(), engine::Color3B(166, 166, 166));
    EXPECT_EQ(text->getString(), "将以100G购买item 101。请问您确定吗？");
    shop->closeConfirm();
    choose(shop->getItemMenu(), 299);
    EXPECT_FALSE(shop->getItemBuyButton()->isEnabled());
    EXPECT_EQ(text->getString(), "将以300G购买item 299。请问您确定吗？");
    shop->closeConfirm();

    shop->aquariumTabTapped(tab(1));
    choose(shop->getAquariumMenu(), 3);
    EXPECT_FALSE(shop->getAquariumBuyButton()->isEnabled());
    EXPECT_EQ(shop->getAquariumBuyButton()->getOpacity(), 120);
    // The expected text is built from aquarium 3's own row, so the test holds for whatever price
    // and name that row has.
    const engine::ValueMap tank = AquariumInfoDM::create()->getAquariumInfo(3);
    EXPECT_EQ(text->getString(), engine::StringUtils::format("将以%s购买%s。请问您确定吗？",
                                                             ShopScene::goldText(tank.at("money").asInt()).c_str(),
                                                             tank.at("name").asString().c_str()));
}

TEST_F(ShopSceneTest, TheBonusAndTheBackKey)
{
    ShopScene* shop = openShop();
    sounds.clear();
    // The fixture's footer targets are swapped out only for the bonus call and restored after it,
    // so later footer calls reach them again.
    FooterTargets::set(nullptr);
    FooterTargets::get()->grantShopYoyakuBonus();
    steps(25);
    // The bonus brings the gold to 1000, and the label shows it once the 25 frames have passed.
    EXPECT_EQ(shop->getMoney(), 1000);
    EXPECT_EQ(moneyText(), "1,000G");
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Sound_Cash 0.2"), sounds.end());
    FooterTargets::set(&targets);

    // Only the back key saves (the bonus gold with the rest).
    EXPECT_FALSE(gameDataOnDisk());
    shop->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_SPACE, nullptr);
    EXPECT_FALSE(gameDataOnDisk());
    shop->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACK, nullptr);
    EXPECT_TRUE(gameDataOnDisk());
    EXPECT_EQ(savedMoney(), 1000);
}

// A bonus saved before the sync refused bad ones pays nothing rather than taking gold away.
TEST_F(ShopSceneTest, BonusOutsideTheGoldRangeIsRefused)
{
    // A bonus below zero or above the gold cap leaves the 90 gold unchanged and logs a warning.
    for (int bonus : {-5000, 1000000})
    {
        SCOPED_TRACE(bonus);
        setMoney(90);
        GameSettings::getInstance()->setYoyakuPoint(bonus);
        ShopScene* shop = openShop();
        test::LogCapture log;
        FooterTargets::set(nullptr);
        FooterTargets::get()->grantShopYoyakuBonus();
        FooterTargets::set(&targets);
        steps(25);
        EXPECT_EQ(shop->getMoney(), 90);
        EXPECT_EQ(GameSettings::getInstance()->getMoney(), 90);
        EXPECT_TRUE(log.contains("pre-registration bonus", engine::LogLevel::Warning));
    }
}

} // namespace

namespace
{

/// The shop on the window of each kind of device.
class ShopSceneProfileTest : public test::OnProfileWindow<ShopSceneTest>
{
};

} // namespace

// The shop's bands: its top rows end at the tabs' foot, the footer's top is its bar's.
TEST_P(ShopSceneProfileTest, ItsBandsAreTheTabsFootAndTheFootersBar)
{
    ShopScene* shop = openShop();
    ASSERT_NE(shop, nullptr);
    const auto* footer = dynamic_cast<MenuComponent*>(shop->getComponent("MenuComponent"));
    ASSERT_NE(footer, nullptr);
    // Starts at the window height so that the minimum over the toggles' world bottoms gives the
    // lowest tab edge.
    float tabsBottom = GetParam().height;
    for (engine::Node* toggle : shop->getTabMenu()->getChildren())
        tabsBottom = std::min(tabsBottom, NodeBox::world(toggle).getMinY());
    EXPECT_FLOAT_EQ(shop->getBands().topRowBottom, tabsBottom);
    EXPECT_FLOAT_EQ(shop->getBands().footerTop, NodeBox::world(footer->getNaviBg()).getMaxY());
    // The banner's top is the bottom of the footer's navigation background, whose top is
    // footerTop.
    EXPECT_FLOAT_EQ(shop->getBands().bannerTop, NodeBox::world(footer->getNaviBg()).getMinY());
    EXPECT_EQ(shop->getBands().height, GetParam().height);
}

// The confirmation panel, with its buttons, stands whole between the tabs and the footer's bar, for an item and
// for an aquarium.
TEST_P(ShopSceneProfileTest, TheConfirmationPanelStandsBetweenTheTabsAndTheFooter)
{
    setMoney(5000);
    ShopScene* shop = openShop();
    ASSERT_NE(shop, nullptr);
    // A band runs from its lower edge, the footer's top, up to its upper edge, the tabs' foot.
    const test::Band room{shop->getBands().footerTop, shop->getBands().topRowBottom};
    for (int tab : {0, 1})
    {
        SCOPED_TRACE(tab);
        if (tab == 0)
            choose(shop->getItemMenu(), 101);
        else
        {
            shop->aquariumTabTapped(this->tab(1));
            choose(shop->getAquariumMenu(), 2);
        }
        // The panel and each button it shows (their menus span the window and do not count).
        std::vector<const engine::Node*> parts{shop->getConfirmPanel()};
        // Each button menu spans the whole window, so only the visible buttons inside the visible
        // menus are measured.
        for (int menu : {ShopScene::kItemMenuTag, ShopScene::kAquariumMenuTag})
        {
            const engine::Node* buttons = shop->getConfirmPanel()->getChildByTag(menu);
            if (buttons && buttons->isVisible())
            {
                for (const engine::Node* button : buttons->getChildren())
                {
                    if (button->isVisible())
                        parts.push_back(button);
                }
            }
        }
        for (const engine::Node* part : parts)
        {
            const engine::Rect box = NodeBox::world(part);
            EXPECT_TRUE(test::insideBand(box, room)) << part->getDescription();
            // The 0.01 margin lets float rounding at the window edges pass.
            EXPECT_GE(box.getMinX(), -0.01f) << part->getDescription();
            EXPECT_LE(box.getMaxX(), test::ProfileWindow::kWidth + 0.01f) << part->getDescription();
        }
    }
}

// Each list's window starts under the tabs and ends on the footer's top edge; at rest, at either end of its
// scroll, its edges run between rows, never across one.
TEST_P(ShopSceneProfileTest, ListsScrollUnderTheTabsAndStopBetweenRows)
{
    // Eight priced rows inside the shop range, so every row is listed and the item list has
    // content to scroll.
    useItemTable({item(101, Value(10)), item(102, Value(10)), item(103, Value(10)), item(104, Value(10)),
                  item(105, Value(10)), item(106, Value(10)), item(107, Value(10)), item(108, Value(10))});
    ShopScene* shop = openShop();
    ASSERT_NE(shop, nullptr);
    const ScreenBands& bands = shop->getBands();
    for (ScrollViewEx* view : {shop->getItemScrollView(), shop->getAquariumScrollView()})
    {
        const engine::Rect window = view->getViewRectInWorld();
        EXPECT_NEAR(window.getMaxY(), bands.topRowBottom, 0.5f);
        EXPECT_TRUE(test::insideBand(window, test::Band{bands.footerTop, bands.topRowBottom}, 0.5f));
        EXPECT_GT(view->getInnerContainerSize().height, 0.0f);
        for (bool end : {false, true})
        {
            SCOPED_TRACE(end ? "at the end" : "at the top");
            // Y 0 puts the bottom of the content on the window's bottom, the end of the scroll;
            // window height minus content height puts its top on the window's top, e.g. 300 - 800
            // = -500.
            view->setInnerContainerPosition(
                engine::Vec2(0.0f, end ? 0.0f : window.size.height - view->getInnerContainerSize().height));
            const engine::Rect shown = view->getViewRectInWorld();
            for (engine::Node* row : view == shop->getItemScrollView() ? shop->getItemMenu()->getChildren()
                                                                       : shop->getAquariumMenu()->getChildren())
            {
                const engine::Rect box = NodeBox::world(row);
                // An edge counts as crossing a row only if it lies more than half a point inside
                // it, so an edge that falls on a gap between rows passes.
                auto across = [&](float edge) { return box.getMinY() + 0.5f < edge && edge < box.getMaxY() - 0.5f; };
                EXPECT_FALSE(across(shown.getMinY()) || across(shown.getMaxY()))
                    << row->getTag() << " " << box.getMinY() << ".." << box.getMaxY();
            }
        }
    }
}

// Runs each profile test once for every profile window, named by profileName.
INSTANTIATE_TEST_SUITE_P(Profiles, ShopSceneProfileTest, ::testing::ValuesIn(test::kProfileWindows), test::profileName);
