#include "app/StoreStandIn.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"
#include "app/ServicesSettings.h"
#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/screens/purchase/InAppManager.h"
#include "game/screens/purchase/InAppManagerDelegate.h"
#include "game/screens/purchase/InappPurchase.h"

#include "support/LogCapture.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace
{

// With a null first argument applyOutcome only checks the words. "failed" and "deferred-failed"
// take one numeric code, the other outcomes take none, and three words are refused. Each error
// must begin with the expected text. For the success cases find of "" is always 0, so only the
// return value is really checked.
TEST(StoreStandIn, OutcomeWordsAreCheckedAndNamed)
{
    const struct
    {
        std::vector<std::string> words;
        const char* error;
    } cases[] = {
        {{"purchased"}, ""},
        {{"failed", "0"}, ""},
        {{"deferred-failed", "2"}, ""},
        {{"payments-off"}, ""},
        {{"catalogue"}, ""},
        {{}, "expected one of purchased|cancelled|failed [CODE]|"},
        {{"exploded"}, "unknown store outcome 'exploded'"},
        {{"failed", "x"}, "'failed' takes an error code, got 'x'"},
        {{"purchased", "1"}, "'purchased' takes nothing, got '1'"},
        {{"unreachable", "1"}, "'unreachable' takes nothing, got '1'"},
        {{"failed", "1", "2"}, "expected one of"},
    };
    for (const auto& each : cases)
    {
        std::string error;
        // each.error[0] == 0 turns an empty expected message into an expected true.
        EXPECT_EQ(StoreStandIn::applyOutcome(nullptr, each.words, error), each.error[0] == 0) << error;
        EXPECT_EQ(error.find(each.error), 0u) << error;
    }
}

/// What the shop side heard.
class Shop : public InAppManagerDelegate
{
public:
    void purchased(const std::string& productId) override { heard.push_back("purchased " + productId); }
    void canceled() override { heard.push_back("canceled"); }
    void loadDone() override { heard.push_back("loadDone"); }
    void priceListLoaded(const std::string&) override {}

    // Each callback is recorded in order, with the product id for purchases, so tests compare the
    // exact sequence.
    std::vector<std::string> heard;
};

class StoreStandInTest : public test::UiFixture
{
protected:
    // ENGINE_WRITABLE_DIR is set before the base setup and unset after its teardown, covering the
    // whole test.
    void SetUp() override
    {
        ::setenv("ENGINE_WRITABLE_DIR", writable.path().c_str(), 1);
        UiFixture::SetUp();
        // dir is also the folder later given to StoreStandIn, so the catalogue files the tests
        // write land beside this item list.
        std::ofstream(dir.file("ItemList.plist")) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                     "<plist version=\"1.0\"><dict/></plist>\n";
        // The presenter ignores its title, message and callback, so no alert is shown and no
        // callback runs.
        InappPurchase::sharedInappPurchase()->setAlertPresenter(
            [](const std::string&, const std::string&, std::function<void()>) {});
    }
    void TearDown() override
    {
        // The shared purchase object and game settings are reset before the base teardown so the
        // next test starts fresh.
        InappPurchase::resetShared();
        GameSettings::resetInstance();
        UiFixture::TearDown();
        ::unsetenv("ENGINE_WRITABLE_DIR");
    }

    void buy(StoreStandIn& standIn, const std::string& suffix)
    {
        InAppManager::setDelegate(&shop);
        InAppManager::requestPurchasing(GSUtilIOS::getBundleIdentifier() + suffix);
        for (int i = 0; i < 20; ++i)
            standIn.update(1.0f / 60);
    }

    /// Runs one `store` line the way a play does.
    void runLine(const std::string& text)
    {
        // Builds the command through the same table a play uses, and expects it to finish in one
        // run without recording a failure.
        ScriptLine line;
        std::string error;
        ASSERT_TRUE(ScriptLine::split(text, 1, line, error));
        const ScriptCommandTable::Entry* entry = ScriptCommandTable::instance().find(line.name);
        ASSERT_NE(entry, nullptr);
        std::unique_ptr<ScriptCommand> command = entry->make(line, error);
        ASSERT_TRUE(command) << error;
        ScriptPlayer player;
        EXPECT_EQ(command->run(player), ScriptCommand::Step::DONE);
        EXPECT_EQ(player.getFailure(), "");
    }

    test::TempDir writable;
    Shop shop;
};

TEST_F(StoreStandInTest, SettingsAndTheStoreLineDecideHowPurchasesEnd)
{
    std::ofstream(dir.file("shop.json")) << R"({"answerFrames": 1, "products": [
        {"id": ".Consumable000", "price": 0.99, "currency": "USD", "locale": "en_US"}]})";
    ServicesSettings settings;
    // storeOutcome "cancelled" makes the first purchase end in canceled.
    ASSERT_TRUE(settings.loadText(R"({"storeCatalogue": "shop.json", "storeReceiptKey": "k1",
                                      "storeOutcome": "cancelled"})",
                                  "test"));
    StoreStandIn standIn(settings, dir.path());
    ASSERT_EQ(InappPurchase::sharedInappPurchase()->getStore(), standIn.getStore());
    EXPECT_EQ(standIn.getStore()->getCatalogue().answerFrames, 1);

    buy(standIn, ".Consumable000");
    EXPECT_EQ(shop.heard, (std::vector<std::string>{"canceled"}));

    test::LogCapture log;
    runLine("store purchased");
    EXPECT_TRUE(log.contains("store: purchased"));
    shop.heard.clear();
    buy(standIn, ".Consumable000");
    EXPECT_EQ(shop.heard,
              (std::vector<std::string>{"purchased " + GSUtilIOS::getBundleIdentifier() + ".Consumable000"}));
    // The delivered purchase credited the game's money, which is 200 afterwards.
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 200);

    // With payments off, the purchase ends as canceled and the money stays at 200.
    runLine("store payments-off");
    shop.heard.clear();
    buy(standIn, ".Consumable000");
    EXPECT_EQ(shop.heard, (std::vector<std::string>{"canceled"}));
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 200);
    EXPECT_TRUE(log.problems().empty()) << log.problems().at(0);
    // The delegate is cleared because shop is destroyed with the fixture.
    InAppManager::setDelegate(nullptr);
}

// Without a storeCatalogue setting, the built-in catalogue holds six products. The fifth, at index
// 4, is Consumable004 priced in JPY, and one non-consumable is listed as restorable.
TEST_F(StoreStandInTest, TheBuiltInCatalogueSellsTheFivePacksInYen)
{
    ServicesSettings settings;
    ASSERT_TRUE(settings.loadText(R"({"storeReceiptKey": "k1"})", "test"));
    StoreStandIn standIn(settings, dir.path());
    const engine::StoreCatalogue& catalogue = standIn.getStore()->getCatalogue();
    ASSERT_EQ(catalogue.products.size(), 6u);
    EXPECT_EQ(catalogue.products[4].product.productIdentifier, GSUtilIOS::getBundleIdentifier() + ".Consumable004");
    EXPECT_EQ(catalogue.products[4].product.currencyCode, "JPY");
    EXPECT_EQ(catalogue.restorable, (std::vector<std::string>{GSUtilIOS::getBundleIdentifier() + ".NonConsumable000"}));
}

} // namespace
