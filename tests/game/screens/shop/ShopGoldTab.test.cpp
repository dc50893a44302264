/*
 * Integration tests for the shop's gold tab on the ShopTest fixture. The first tap on a given day
 * locks the screen, asks the local store for the five pack prices, caches them in KakakuValueDM
 * and stamps the shop date, and later taps on the same day build from the cache. Buying a pack
 * goes through the purchase component: the gold is credited and saved, the prices are asked again,
 * the screen unlocks, and the shown gold counts up. Gold past the 999999 cap is held by PaidGold,
 * and a purchase answered while no shop is registered waits for the next visit. Tests that change
 * catalogueText call openStore so the store restarts with it.
 */
#include "game/data/PaidGold.h"
#include "game/screens/purchase/InAppManager.h"
#include "game/screens/shop/ShopScene.h"
#include "game/services/PriceFormatter.h"

#include "support/LogCapture.h"
#include "tests/game/screens/shop/ShopFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

class ShopGoldTabTest : public test::ShopTest
{
protected:
    ShopScene* openGoldTab()
    {
        ShopScene* shop = openShop();
        // Tab 2 is the gold tab, and settling lets the store answer and the screen unlock.
        shop->goldTabTapped(tab(2));
        settle();
        return shop;
    }

    engine::MenuItemSprite* packButton(int pack) const
    {
        ScrollMenu* menu = ShopScene::getInstance()->getGoldMenu();
        // The menu is null when the gold list was never built, for example when the store could
        // not be reached.
        return menu ? dynamic_cast<engine::MenuItemSprite*>(menu->getChildByTag(pack)) : nullptr;
    }

    bool locked() const
    {
        ShopScene* shop = ShopScene::getInstance();
        // The screen counts as locked only when the loading layer is shown and the tabs are
        // disabled, both at once.
        return shop->getLoadingLayer()->isVisible() && !shop->getTabMenu()->isEnabled();
    }

    int cashSounds() const
    {
        // Only the cash sound logged after the save is counted, so each credit that reached the
        // disk adds exactly one.
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), "Sound_Cash 0.2 after save"));
    }

    void setMoney(int gold)
    {
        GameSettings::getInstance()->setMoney(gold);
        // The money is saved as well as set, so the values read back from disk start from the same
        // amount.
        GameSettings::getInstance()->save();
    }
};

TEST_F(ShopGoldTabTest, TheFirstTapOfTheDayAsksTheStoreInPackOrderWhateverItsAnswerOrder)
{
    // The store answers in reverse pack order, yet the cache keys below still follow pack order.
    catalogueText = R"({"answerFrames": 2, "answerOrder": [".Consumable004", ".Consumable003", ".Consumable002",
        ".Consumable001", ".Consumable000"], "products": [
        {"id": ".Consumable000", "price": 0.99, "currency": "USD", "locale": "en_US"},
        {"id": ".Consumable001", "price": 2.99, "currency": "USD", "locale": "en_US"},
        {"id": ".Consumable002", "price": 5.99, "currency": "USD", "locale": "en_US"},
        {"id": ".Consumable003", "price": 12.99, "currency": "USD", "locale": "en_US"},
        {"id": ".Consumable004", "price": 1099.99, "currency": "EUR", "locale": "de_DE"}]})";
    openStore();
    ShopScene* shop = openShop();
    shop->goldTabTapped(tab(2));
    EXPECT_TRUE(locked());
    EXPECT_TRUE(store->hasPendingAnswers());
    settle();
    EXPECT_FALSE(locked());
    EXPECT_EQ(cachedPrice(0), "$0.99");
    EXPECT_EQ(cachedPrice(3), "$12.99");
    // The EUR price is compared with the formatter's output for that locale rather than a fixed
    // text.
    EXPECT_EQ(cachedPrice(4), engine::PriceFormatter::format(1099.99, "de_DE", "EUR"));
    EXPECT_EQ(GameSettings::getInstance()->getShopDate(), kToday);
    ASSERT_NE(shop->getGoldScrollView(), nullptr);
    EXPECT_TRUE(shop->getGoldScrollView()->isVisible());
    EXPECT_EQ(shop->getGoldMenu()->getChildrenCount(), 5u);
    // Each row carries its pack's gold as tag and its own price.
    EXPECT_NE(shop->getGoldListLayer()->getChildByTag(1300), nullptr);

    // Same day: from the cache, no request.
    shop->itemTabTapped(tab(0));
    shop->goldTabTapped(tab(2));
    EXPECT_FALSE(store->hasPendingAnswers());
    EXPECT_FALSE(locked());
    EXPECT_TRUE(shop->getGoldScrollView()->isVisible());

    // The next day asks again.
    engine::Clock::advance(24 * 3600.0);
    shop->goldTabTapped(tab(2));
    EXPECT_TRUE(store->hasPendingAnswers());
    settle();
    EXPECT_EQ(GameSettings::getInstance()->getShopDate(), kToday + 1);
}

TEST_F(ShopGoldTabTest, PricesInThreeLocalesUseOnlyCharactersTheGameFontKeeps)
{
    catalogueText = R"({"products": [
        {"id": ".Consumable000", "price": 120, "currency": "JPY", "locale": "ja_JP"},
        {"id": ".Consumable001", "price": 0.99, "currency": "USD", "locale": "en_US"},
        {"id": ".Consumable002", "price": 1.09, "currency": "EUR", "locale": "de_DE"},
        {"id": ".Consumable003", "price": 1099.99, "currency": "EUR", "locale": "de_DE"},
        {"id": ".Consumable004", "price": 12000, "currency": "JPY", "locale": "ja_JP"}]})";
    openStore();
    openGoldTab();
    // What the font test checks the game's faces for, besides digits and ASCII.
    const std::u16string kept = u"\u00a5\uffe5\u20ac\u00a0";
    for (int pack = 0; pack < 5; ++pack)
    {
        const std::string text = ShopScene::displayPrice(cachedPrice(pack));
        ASSERT_FALSE(text.empty()) << pack;
        std::u16string wide;
        ASSERT_TRUE(engine::StringUtils::UTF8ToUTF16(text, wide)) << text;
        for (char16_t c : wide)
            EXPECT_TRUE(c < 0x7f || kept.find(c) != std::u16string::npos) << text << " U+" << std::hex << unsigned(c);
    }
    EXPECT_NE(cachedPrice(0).find("120"), std::string::npos);
    EXPECT_EQ(cachedPrice(1), "$0.99");
    EXPECT_NE(cachedPrice(2).find("1,09"), std::string::npos);
    // The de_DE format groups thousands with '.' and uses ',' for decimals.
    EXPECT_NE(cachedPrice(3).find("1.099,99"), std::string::npos);
}

TEST_F(ShopGoldTabTest, AReplyWithThreeProductsKeepsTheOtherCachedPrices)
{
    {
        KakakuValueDM* cache = KakakuValueDM::create();
        // Pack 3 is seeded with an old text to show that a reply without that product leaves its
        // entry alone.
        cache->getKakakuData()->setObject(engine::__String::create("old 3"), "KakakuValue_3");
        ASSERT_TRUE(cache->save());
    }
    catalogueText = R"({"products": [
        {"id": ".Consumable000", "price": 120, "currency": "JPY", "locale": "ja_JP"},
        {"id": ".Consumable001", "price": 360, "currency": "JPY", "locale": "ja_JP"},
        {"id": ".Consumable002", "price": 720, "currency": "JPY", "locale": "ja_JP"}]})";
    openStore();
    ShopScene* shop = openGoldTab();
    EXPECT_FALSE(cachedPrice(2).empty());
    EXPECT_EQ(cachedPrice(3), "old 3");
    EXPECT_EQ(cachedPrice(4), "");
    // Pack 4 has no price and no row; the rows after a gap keep their places.
    EXPECT_EQ(shop->getGoldMenu()->getChildrenCount(), 4u);
    EXPECT_EQ(packButton(4), nullptr);
    EXPECT_NE(packButton(3), nullptr);
}

TEST_F(ShopGoldTabTest, AnUnreachableStoreLeavesTheDateAndUnlocks)
{
    store->setReachable(false);
    test::LogCapture log;
    ShopScene* shop = openGoldTab();
    EXPECT_FALSE(locked());
    // The date keeps the stored default because no answer arrived. No list is built, and the
    // fixture's presenter receives a single alert.
    EXPECT_EQ(GameSettings::getInstance()->getShopDate(), 19700101);
    EXPECT_EQ(shop->getGoldScrollView(), nullptr);
    EXPECT_TRUE(log.contains("InappPurchase: error", engine::LogLevel::Warning));
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(ShopGoldTabTest, ABoughtPackShowsTheCreditedGoldOnceAndUnlocksAfterThePrices)
{
    setMoney(100);
    ShopScene* shop = openGoldTab();
    sounds.clear();
    shop->goldBuyTapped(packButton(2));
    EXPECT_TRUE(locked());
    // The loop waits up to 600 frames for the credit to change the money from 100, then checks the
    // save.
    for (int i = 0; i < 600 && GameSettings::getInstance()->getMoney() == 100; ++i)
        steps(1);
    EXPECT_EQ(savedMoney(), 1400);
    EXPECT_TRUE(locked()); // the prices are asked again first
    settle();
    EXPECT_FALSE(locked());
    // Once settled, the shop's count and its label both show the credited 1400.
    EXPECT_EQ(shop->getMoney(), 1400);
    EXPECT_EQ(moneyText(), "1,400G");
    EXPECT_EQ(cashSounds(), 1);
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 1400);
    EXPECT_TRUE(store->transactions().empty());

    // Cancelled: no gold, unlocked.
    store->setOutcome(engine::StoreCatalogue::Outcome::CANCELLED, 0);
    shop->goldBuyTapped(packButton(0));
    settle();
    EXPECT_FALSE(locked());
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 1400);
    // The cancelled purchase plays no further cash sound.
    EXPECT_EQ(cashSounds(), 1);
}

TEST_F(ShopGoldTabTest, APackThatWouldPassTheCapIsNotSold)
{
    // Pack 4 adds 10000, and 995000 + 10000 passes 999999, so only that button is greyed out and
    // disabled. Pack 3 still fits.
    setMoney(995000);
    ShopScene* shop = openGoldTab();
    ASSERT_NE(packButton(4), nullptr);
    EXPECT_FALSE(packButton(4)->isEnabled());
    EXPECT_EQ(packButton(4)->getOpacity(), 120);
    EXPECT_EQ(packButton(4)->getColor(), engine::Color3B(166, 166, 166));
    EXPECT_TRUE(packButton(3)->isEnabled());
    EXPECT_EQ(packButton(3)->getOpacity(), 255);
    (void)shop;
}

TEST_F(ShopGoldTabTest, GoldOverTheCapIsHeldAndPaidInAtTheNextVisitWithRoom)
{
    setMoney(994999);
    ShopScene* shop = openShop();
    // A deferred purchase reported after the gold rose: the pack is over the cap.
    store->setOutcome(engine::StoreCatalogue::Outcome::DEFERRED_PURCHASED, 0);
    InAppManager::setDelegate(shop);
    // The request carries the full product id, the bundle identifier followed by the pack suffix.
    InAppManager::requestPurchasing(bundle + ".Consumable004");
    for (int i = 0; i < 600 && GameSettings::getInstance()->getMoney() == 994999; ++i)
        steps(1);
    std::vector<std::string> shown;
    // Each distinct label text is recorded once, so shown[0] is the value before the count and
    // shown[1] is after its first step.
    for (int i = 0; i < 25; ++i)
    {
        if (shown.empty() || shown.back() != moneyText())
            shown.push_back(moneyText());
        steps(1);
    }
    // 994999 + 10000 would pass the cap by 5000. The label counts 5000 up to 999999 in steps of
    // 250, the first one showing 995249, and the remaining 5000 is held.
    EXPECT_EQ(shown.at(1), "995,249G");
    EXPECT_EQ(shown.back(), "999,999G");
    EXPECT_EQ(PaidGold::heldGold(), 5000);
    EXPECT_EQ(savedMoney(), 999999);
    leaveShop();

    // Spent elsewhere; the next visit pays in what fits.
    setMoney(997000);
    // With 997000 gold there is room for 2999, so 5000 - 2999 leaves 2001 held.
    shop = openShop();
    steps(25);
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 999999);
    EXPECT_EQ(PaidGold::heldGold(), 2001);
    EXPECT_EQ(savedMoney(), 999999);
    EXPECT_EQ(moneyText(), "999,999G");
    leaveShop();
    setMoney(0);
    // From 0 gold the whole 2001 fits, and nothing stays held.
    shop = openShop();
    steps(25);
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 2001);
    EXPECT_EQ(PaidGold::heldGold(), 0);
    EXPECT_EQ(moneyText(), "2,001G");
}

TEST_F(ShopGoldTabTest, AnAnswerAfterThePlayerLeftWaitsForTheNextVisit)
{
    setMoney(100);
    ShopScene* shop = openGoldTab();
    shop->goldBuyTapped(packButton(2));
    leaveShop();
    // Leaving the shop frees it and clears the purchase delegate, so the answer that arrives next
    // credits nothing and stays queued as one transaction.
    EXPECT_EQ(ShopScene::getInstance(), nullptr);
    EXPECT_EQ(InappPurchase::sharedInappPurchase()->getDelegate(), nullptr);
    settle();
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 100);
    ASSERT_EQ(store->transactions().size(), 1u);

    // Entering registers the shop: the purchase is credited and shown, without a lock.
    shop = openShop();
    settle();
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 1400);
    EXPECT_EQ(moneyText(), "1,400G");
    EXPECT_FALSE(shop->getLoadingLayer()->isVisible());
    EXPECT_TRUE(shop->getTabMenu()->isEnabled());
    // No gold list exists because this visit never opened the gold tab.
    EXPECT_EQ(shop->getGoldScrollView(), nullptr);
    EXPECT_TRUE(store->transactions().empty());
    leaveShop();
    // A further visit credits nothing again, since the transaction was finished.
    openShop();
    settle();
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 1400);
}

} // namespace
