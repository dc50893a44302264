#pragma once

#include "engine/core/Clock.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/AquariumDM.h"
#include "game/data/DataFiles.h"
#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/data/ItemInfoDM.h"
#include "game/data/ItemStockInfoDM.h"
#include "game/data/KakakuValueDM.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/purchase/InappPurchase.h"
#include "game/screens/shop/ShopScene.h"
#include "game/services/LocalStore.h"

#include "tests/game/screens/WidgetFixture.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace test
{

/// The shop on the generated resources, with a local store behind the
/// purchase component, a stepped clock set to a local date and the store
/// answering on the frames the tests run.
class ShopTest : public WidgetTest
{
protected:
    static constexpr const char* kKey = "shop-test-receipt-key";
    static constexpr int kToday = 20261213;

    void SetUp() override
    {
        WidgetTest::SetUp();
        if (HasFatalFailure())
            return;
        engine::Clock::setStepped(true, localSeconds(2026, 12, 13, 10));
        bundle = GSUtilIOS::getBundleIdentifier();
        catalogueText = R"({"answerFrames": 2, "products": [
            {"id": ".Consumable000", "price": 120, "currency": "JPY", "locale": "ja_JP"},
            {"id": ".Consumable001", "price": 360, "currency": "JPY", "locale": "ja_JP"},
            {"id": ".Consumable002", "price": 720, "currency": "JPY", "locale": "ja_JP"},
            {"id": ".Consumable003", "price": 1600, "currency": "JPY", "locale": "ja_JP"},
            {"id": ".Consumable004", "price": 4800, "currency": "JPY", "locale": "ja_JP"}]})";
        openStore();
    }

    void TearDown() override
    {
        WidgetTest::TearDown();
        InappPurchase::resetShared();
        store.reset();
    }

    static int64_t localSeconds(int year, int month, int day, int hour)
    {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_isdst = -1;
        return static_cast<int64_t>(std::mktime(&local));
    }

    /// (Re)starts the store and the purchase component, as a launch does.
    void openStore()
    {
        InappPurchase::resetShared();
        store.reset();
        engine::StoreCatalogue catalogue;
        catalogue.loadText(catalogueText, "test", bundle);
        store = std::make_unique<engine::LocalStore>(catalogue, queuePath.empty() ? dir.file("queue.plist") : queuePath,
                                                     kKey);
        InappPurchase* purchase = InappPurchase::sharedInappPurchase();
        purchase->setStore(store.get());
        purchase->setReceiptKey(kKey);
        purchase->setAlertPresenter([this](const std::string& title, const std::string& message, std::function<void()>)
                                    { alerts.push_back(title + "|" + message); });
    }

    /// Frames with the store answering on each.
    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (store)
                store->update(1.0f / 60.0f);
            frame();
        }
    }

    /// Runs until the store has answered everything and the screen settled.
    void settle()
    {
        for (int i = 0; i < 600 && store->hasPendingAnswers(); ++i)
            steps(1);
        steps(30);
    }

    /// Shows a new shop and runs its entry.
    ShopScene* openShop()
    {
        director->replaceScene(ShopScene::createScene());
        steps(3);
        return ShopScene::getInstance();
    }

    /// Leaves the shop for an empty scene (the shop is freed).
    void leaveShop()
    {
        director->replaceScene(engine::Scene::create());
        steps(3);
    }

    engine::MenuItem* tab(int index) const
    {
        return static_cast<engine::MenuItem*>(ShopScene::getInstance()->getTabMenu()->getChildren().at(index));
    }

    engine::Label* panelLabel(int tag) const
    {
        return dynamic_cast<engine::Label*>(ShopScene::getInstance()->getConfirmPanel()->getChildByTag(tag));
    }

    std::string moneyText() const { return ShopScene::getInstance()->getMoneyLabel()->getString(); }

    /// The saved records as a restart reads them.
    static int savedStock(int shopId) { return ShopScene::getItemStock(shopId); }
    static bool savedAquarium(int n)
    {
        AquariumDM* record = AquariumDM::create();
        return record->getAquariumData()->objectForKey(engine::StringUtils::format("AquariumID_%d", n)) != nullptr;
    }
    static int savedMoney()
    {
        const engine::ValueMap saved =
            engine::FileUtils::getInstance()->getValueMapFromFile(DataFiles::recordPath("GameData"));
        auto money = saved.find("MoneyKey");
        return money == saved.end() ? -1 : money->second.asInt();
    }
    static std::string cachedPrice(int pack)
    {
        KakakuValueDM* cache = KakakuValueDM::create();
        auto* text = dynamic_cast<engine::__String*>(
            cache->getKakakuData()->objectForKey(engine::StringUtils::format("KakakuValue_%d", pack)));
        return text ? text->getCString() : "";
    }

    /// Writes a downloaded item table and makes the game read it.
    void useItemTable(const engine::ValueVector& rows)
    {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->createDirectory(files->getWritablePath());
        ASSERT_TRUE(
            files->writeValueMapToFile({{"arr", engine::Value(rows)}}, DataFiles::downloadedTablePath("ItemList")));
        GameSettings::getInstance()->setItemInfoDM(ItemInfoDM::create());
    }

    /// Moves the game to the save folder `root`/documents and the store to its
    /// queue there, as a launch on that device does.
    void launchIn(const std::string& root)
    {
        engine::FileUtils::getInstance()->createDirectory(root + "/documents");
        setenv("ENGINE_WRITABLE_DIR", (root + "/documents").c_str(), 1);
        GameSettings::resetInstance();
        queuePath = root + "/queue.plist";
        openStore();
    }

    std::string bundle;
    std::string catalogueText;
    std::string queuePath;
    std::unique_ptr<engine::LocalStore> store;
    std::vector<std::string> alerts;
};

} // namespace test
