/*
 * Checks the paid-gold panel KakinLayer placed over a shop. Its rows and buy buttons come from the
 * price texts cached in KakakuValueDM, its prices refresh on a reload, and a buy goes through the
 * fixture's local store. cachePrices stores text i under the key KakakuValue_i before the panel
 * opens, and openPanel adds the panel to a fresh shop and runs two frames so it builds. The lookup
 * helpers find rows by kRowTag plus the pack index, price labels inside a row by the index alone,
 * and buttons in the panel menu by the index.
 */
#include "game/screens/shop/KakinLayer.h"

#include "game/screens/shop/ShopScene.h"

#include "tests/game/screens/shop/ShopFixture.h"

#include <gtest/gtest.h>

namespace
{

class KakinLayerTest : public test::ShopTest
{
protected:
    void cachePrices(const std::vector<std::string>& texts)
    {
        KakakuValueDM* cache = KakakuValueDM::create();
        for (size_t i = 0; i < texts.size(); ++i)
            cache->getKakakuData()->setObject(engine::__String::create(texts[i]),
                                              engine::StringUtils::format("KakakuValue_%d", static_cast<int>(i)));
        // An ASSERT inside a helper returns only from the helper, so a failed save does not stop
        // the calling test.
        ASSERT_TRUE(cache->save());
    }

    /// The panel over a shop, built on its first frames.
    KakinLayer* openPanel()
    {
        ShopScene* shop = openShop();
        KakinLayer* panel = KakinLayer::create();
        // The panel is added at local z-order 200, which places it above the shop's other
        // children.
        shop->addChild(panel, 200);
        steps(2);
        return panel;
    }

    engine::Node* row(KakinLayer* panel, int i) const
    {
        return panel->getKakakuListLayer()->getChildByTag(KakinLayer::kRowTag + i);
    }

    std::string priceText(KakinLayer* panel, int i) const
    {
        return static_cast<engine::Label*>(row(panel, i)->getChildByTag(i))->getString();
    }

    engine::MenuItemSprite* buyButton(KakinLayer* panel, int i) const
    {
        return static_cast<engine::MenuItemSprite*>(panel->getKakakuMenu()->getChildByTag(i));
    }
};

TEST_F(KakinLayerTest, ButtonsStandLevelWithTheirRowsOrFiftyLowerOnATallScreen)
{
    cachePrices({"￥120", "￥360", "￥720"});
    // The tall-screen flag is read when the panel builds, so each pass opens its own panel and
    // leaves the shop afterwards.
    for (bool tall : {false, true})
    {
        GameSettings::getInstance()->setTallScreenFlg(tall);
        KakinLayer* panel = openPanel();
        ASSERT_NE(panel->getKakakuScrollView(), nullptr);
        EXPECT_FALSE(panel->getLoadingLayer()->isVisible());
        EXPECT_TRUE(panel->getPanelMenu()->isEnabled());
        for (int i = 0; i < KakinLayer::kPacks; ++i)
        {
            // On a tall screen each button sits 50 points below its row. Otherwise it is level
            // with the row.
            EXPECT_FLOAT_EQ(buyButton(panel, i)->getPositionY(), row(panel, i)->getPositionY() - (tall ? 50.0f : 0.0f))
                << tall << " " << i;
            EXPECT_TRUE(buyButton(panel, i)->isEnabled());
        }
        EXPECT_EQ(priceText(panel, 1), "￥360");
        leaveShop();
    }
}

TEST_F(KakinLayerTest, ASecondLoadRefreshesThePricesAndBuildsNothing)
{
    cachePrices({"$0.99", "$2.99"});
    KakinLayer* panel = openPanel();
    // No cached price for the third pack: no price, not sold.
    EXPECT_EQ(priceText(panel, 2), "");
    EXPECT_FALSE(buyButton(panel, 2)->isEnabled());
    // The unsold button is shown at opacity 120.
    EXPECT_EQ(buyButton(panel, 2)->getOpacity(), 120);
    engine::Node* list = panel->getKakakuListLayer();
    // The row count is kept to show that the reload only rewrites the labels.
    const size_t rows = list->getChildrenCount();

    cachePrices({"0,99 €", "2,99 €", "5,99 €"});
    // The reload is called directly with a zero time step, as a scheduled call would make it.
    panel->onLoadKakaku(0.0f);
    EXPECT_EQ(panel->getKakakuListLayer(), list);
    EXPECT_EQ(list->getChildrenCount(), rows);
    EXPECT_EQ(priceText(panel, 0), "0,99 €");
    EXPECT_EQ(priceText(panel, 2), "5,99 €");
    EXPECT_TRUE(buyButton(panel, 2)->isEnabled());
}

TEST_F(KakinLayerTest, ABuyCreditsOnceAndTheShopShowsIt)
{
    cachePrices({"￥120", "￥360", "￥720"});
    // Starting at 50 gold, pack 2 adds 1300, for a total of 1350 both in memory and in the saved
    // GameData.
    GameSettings::getInstance()->setMoney(50);
    KakinLayer* panel = openPanel();
    panel->buyTapped(buyButton(panel, 2));
    // While the store answers, the loading layer covers the panel and the panel menu takes no
    // taps.
    EXPECT_TRUE(panel->getLoadingLayer()->isVisible());
    EXPECT_FALSE(panel->getPanelMenu()->isEnabled());
    settle();
    EXPECT_FALSE(panel->getLoadingLayer()->isVisible());
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 1350);
    EXPECT_EQ(savedMoney(), 1350);
    EXPECT_EQ(moneyText(), "1,350G");
    // The store's queue is empty, so the transaction was finished once its gold was credited.
    EXPECT_TRUE(store->transactions().empty());

    // Closed: the shop hears the store again; a later visit credits nothing more.
    panel->closeTapped();
    steps(2);
    EXPECT_EQ(InappPurchase::sharedInappPurchase()->getDelegate(), ShopScene::getInstance());
    leaveShop();
    // A fresh shop that settles must not credit the same purchase again, so the money stays 1350.
    openShop();
    settle();
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 1350);
}

} // namespace
