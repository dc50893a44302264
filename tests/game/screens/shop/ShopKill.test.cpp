#include "engine/core/Scheduler.h"

#include "game/data/SaveStep.h"
#include "game/screens/shop/ShopScene.h"

#include "support/ChildTest.h"
#include "support/FullDiskFileUtils.h"
#include "support/LogCapture.h"
#include "support/SaveSnapshot.h"
#include "tests/game/screens/GrantBeforeStep.h"
#include "tests/game/screens/StepKill.h"
#include "tests/game/screens/shop/ShopFixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{

const char* const kDirVariable = "SHOP_KILL_DIR";
const char* const kCopiesVariable = "SHOP_KILL_COPIES";
// The frames between the tap and the unlock (about ten with the store's answers two frames apart).
constexpr int kKillFrames = 12;

class ShopKillTest : public test::ShopTest
{
protected:
    engine::MenuItem* packButton(int pack) const
    {
        return static_cast<engine::MenuItem*>(ShopScene::getInstance()->getGoldMenu()->getChildByTag(pack));
    }

    /// The shop sells one item, 101, for 100 gold.
    void useOneItem()
    {
        useItemTable({engine::Value(engine::ValueMap{{"shop_id", engine::Value(101)},
                                                     {"name", engine::Value("item")},
                                                     {"description", engine::Value("about it")},
                                                     {"money", engine::Value(100)}})});
    }

    /// Picks item 101, or aquarium 2 on its tab, in `shop`: the buy button it enables, null when it stays off.
    engine::MenuItemSprite* pick(ShopScene* shop, bool aquarium)
    {
        if (aquarium)
            shop->aquariumTabTapped(tab(1));
        steps(2);
        shop->listItemTapped((aquarium ? static_cast<engine::Node*>(shop->getAquariumMenu())
                                       : static_cast<engine::Node*>(shop->getItemMenu()))
                                 ->getChildByTag(aquarium ? 2 : 101));
        steps(20);
        engine::MenuItemSprite* button = aquarium ? shop->getAquariumBuyButton() : shop->getItemBuyButton();
        return button && button->isEnabled() ? button : nullptr;
    }

    /// Taps `button` and runs the frame's scheduled work without drawing: the renderer's threads are not in a
    /// forked child.
    void buy(ShopScene* shop, engine::MenuItemSprite* button)
    {
        shop->buyTapped(button);
        director->getScheduler()->update(1.0f / 60.0f);
    }

    /// Runs the child test in a new process of this executable; how it ended.
    static int runChild(const std::string& root, const std::string& copies)
    {
        return test::runTestInChild("ShopKillTest.ChildBuysTheBigPack",
                                    {{kDirVariable, root}, {kCopiesVariable, copies}});
    }
};

// The child's side of the kill test: skipped unless the kill test runs it. It buys once and copies the device
// folder at each moment a kill is tried at: each step of the crediting order and each frame after the tap.
TEST_F(ShopKillTest, ChildBuysTheBigPack)
{
    const char* root = std::getenv(kDirVariable);
    const char* copies = std::getenv(kCopiesVariable);
    if (!root || !copies)
        GTEST_SKIP() << "run by AKilledPurchaseIsCreditedOnceAfterARestart";
    launchIn(root);
    GameSettings::getInstance()->setMoney(100);
    ASSERT_TRUE(GameSettings::getInstance()->save());
    ShopScene* shop = openShop();
    shop->goldTabTapped(tab(2));
    settle();
    const std::string folder = copies;
    const std::vector<std::string> device{root};
    bool copied = true;
    InappPurchase::sharedInappPurchase()->setCreditStepHook(
        [&](InappPurchase::CreditStep reached)
        {
            const std::string at = folder + "/credit" + std::to_string(static_cast<int>(reached));
            // A kill would have ended the process at the first one.
            if (!engine::FileUtils::getInstance()->isDirectoryExist(at))
                copied = test::SaveSnapshot::take(device, at) && copied;
        });
    shop->goldBuyTapped(packButton(2));
    for (int frame = 0; frame < 120; ++frame)
    {
        if (frame < kKillFrames)
            copied = test::SaveSnapshot::take(device, folder + "/" + std::to_string(frame)) && copied;
        steps(1);
    }
    InappPurchase::sharedInappPurchase()->setCreditStepHook(nullptr);
    EXPECT_TRUE(copied) << "the device folder could not be copied";
}

// The purchase is killed at each step of the crediting order and at each frame between the tap and the unlock
// (a kill leaves the folder as it is on disk at that moment: one run copies it at every moment, and each copy is
// restarted from). Restarting from the same bytes goes the same way, so a copy like an earlier one is only
// checked against what that one showed.
TEST_F(ShopKillTest, AKilledPurchaseIsCreditedOnceAfterARestart)
{
    const std::string copies = dir.file("copies");
    const int status = runChild(dir.file("device"), copies);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: status " << status;

    std::vector<std::string> points = {"credit0", "credit1", "credit2"};
    for (int frame = 0; frame < kKillFrames; ++frame)
        points.push_back(std::to_string(frame));
    // The copies restarted from so far, with whether the kill had charged.
    std::vector<std::pair<std::string, bool>> restarted;
    int chargedKills = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        SCOPED_TRACE(points[i]);
        const std::string copy = copies + "/" + points[i];
        const auto earlier = std::find_if(restarted.begin(), restarted.end(),
                                          [&](const auto& each) { return test::SaveSnapshot::same(each.first, copy); });
        bool charged = false;
        if (earlier != restarted.end())
        {
            charged = earlier->second;
        }
        else
        {
            const std::string root = dir.file("device" + std::to_string(i));
            ASSERT_TRUE(test::SaveSnapshot::restore({root}, copy)) << "the purchase never reached this moment";

            // What the kill left: gold already credited, or a charged transaction waiting in the store's queue
            // (a payment sheet still open is dropped: nothing was charged).
            launchIn(root);
            charged = savedMoney() == 1400;
            for (const engine::StoreTransaction& each : store->transactions())
                charged = charged || each.state == engine::StoreTransaction::State::PURCHASED;
            for (int restart = 0; restart < 2; ++restart)
            {
                launchIn(root);
                openShop();
                settle();
                EXPECT_EQ(GameSettings::getInstance()->getMoney(), charged ? 1400 : 100) << "restart " << restart;
                EXPECT_EQ(savedMoney(), charged ? 1400 : 100);
                EXPECT_TRUE(store->transactions().empty());
                leaveShop();
            }
            restarted.emplace_back(copy, charged);
        }
        if (points[i].rfind("credit", 0) == 0)
        {
            EXPECT_TRUE(charged);
        }
        chargedKills += charged ? 1 : 0;
    }
    // The frames reach both sides of the charge.
    EXPECT_GT(chargedKills, 3);
    EXPECT_LT(chargedKills, static_cast<int>(points.size()));
}

// A purchase with gold killed at each write boundary of its step: after the restart has finished what the
// step left, the item or aquarium and the gold it cost are both on disk, or neither.
TEST_F(ShopKillTest, APurchaseWithGoldKilledAtAnyWriteIsWholeOrNotAtAll)
{
    struct Case
    {
        const char* name;
        bool aquarium;
        const char* record;
        int price;
    };
    const Case cases[] = {{"item", false, "ItemStockData", 100}, {"aquarium", true, "AquariumData", 4000}};
    useOneItem();
    ItemStockInfoDM* stock = ItemStockInfoDM::create();
    stock->getData()->setObject(engine::__String::create("3"), "ItemID_101");
    ASSERT_TRUE(stock->save());
    AquariumDM* aquariums = AquariumDM::create();
    aquariums->getAquariumData()->setObject(engine::__String::create("0"), "AquariumID_1");
    ASSERT_TRUE(aquariums->save());
    GameSettings::getInstance()->setMoney(5000);
    ASSERT_TRUE(GameSettings::getInstance()->save());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShopScene* shop = openShop();
        engine::MenuItemSprite* button = pick(shop, c.aquarium);
        ASSERT_NE(button, nullptr);
        const test::StepKill records({c.record, "GameData"});
        for (const char* at : {"start", "intent", c.record, "GameData", "done"})
        {
            SCOPED_TRACE(at);
            ASSERT_TRUE(test::StepKill::kill(at, [&] { buy(shop, button); }));
            const bool bought = std::string(at) != "start";
            if (c.aquarium)
            {
                EXPECT_EQ(savedAquarium(2), bought);
            }
            else
            {
                EXPECT_EQ(savedStock(101), bought ? 4 : 3);
            }
            EXPECT_EQ(savedMoney(), bought ? 5000 - c.price : 5000);
            records.restore();
        }
        leaveShop();
    }
}

// The pre-registration bonus or a gold pack whose save of GameData did not reach the disk, then an item or an
// aquarium bought with gold, killed after its intent or with GameData refused: the grant is paid once.
TEST_F(ShopKillTest, APurchaseAfterAnUnsavedGrantPaysTheGrantOnce)
{
    struct Case
    {
        const char* name;
        bool aquarium;
        int price;
    };
    useOneItem();
    AquariumDM* aquariums = AquariumDM::create();
    aquariums->getAquariumData()->setObject(engine::__String::create("0"), "AquariumID_1");
    ASSERT_TRUE(aquariums->save());
    GameSettings::getInstance()->setMoney(5000);
    ASSERT_TRUE(GameSettings::getInstance()->save());
    for (const Case& c : {Case{"item", false, 100}, Case{"aquarium", true, 4000}})
    {
        SCOPED_TRACE(c.name);
        ShopScene* shop = nullptr;
        engine::MenuItemSprite* button = nullptr;
        const auto prepare = [&]
        {
            GameSettings::getInstance()->setItemInfoDM(ItemInfoDM::create());
            shop = openShop();
            button = pick(shop, c.aquarium);
            ASSERT_NE(button, nullptr);
        };
        test::GrantBeforeStep::check(
            prepare, [&] { buy(shop, button); }, [this] { leaveShop(); }, 5000 - c.price,
            dir.file(std::string("grant-") + c.name));
    }
}

// A 10,000-gold pack bought from the shop while GameData cannot be written: the store keeps the transaction
// unfinished. With room again, an item bought with gold is killed after its intent. The restart finishes the
// purchase and the store redelivers the pack: its gold is on disk once, with the item's price taken.
TEST_F(ShopKillTest, APackRedeliveredAfterAKilledPurchaseIsCreditedOnce)
{
    useOneItem();
    GameSettings::getInstance()->setMoney(1000);
    ASSERT_TRUE(GameSettings::getInstance()->save());
    test::FullDiskFileUtils* disk = test::FullDiskFileUtils::install();
    ShopScene* shop = openShop();
    {
        test::LogCapture log;
        disk->fail(".GameData.svd");
        shop->goldTabTapped(tab(2));
        settle();
        shop->goldBuyTapped(packButton(4));
        settle();
        EXPECT_EQ(GameSettings::getInstance()->getMoney(), 11000);
        EXPECT_EQ(store->transactions().size(), 1u) << "finished only once its gold is on disk";
    }
    disk->makeRoom();
    shop->itemTabTapped(tab(0));
    engine::MenuItemSprite* button = pick(shop, false);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(test::StepKill::kill("intent", [&] { buy(shop, button); }));
    leaveShop();

    // The next start.
    SaveStep::forgetProcess();
    GameSettings::resetInstance();
    openStore();
    openShop();
    settle();
    EXPECT_EQ(savedStock(101), 1);
    EXPECT_EQ(savedMoney(), 1000 + 10000 - 100);
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 1000 + 10000 - 100);
    EXPECT_TRUE(store->transactions().empty());
    leaveShop();
}

} // namespace
