/*
 * Drives the in-app purchase component against a local store fake built from a JSON catalogue, and
 * checks what the shop delegate hears, which alerts appear, how much gold is credited and whether
 * the store's transaction queue is emptied. The fixture's open() rebuilds the store on a queue
 * file in the writable directory and re-creates the shared purchase component, so calling it again
 * acts as an app restart that finds any unfinished transactions. settle() runs store frames until
 * nothing is pending, and buy() sets the delegate, requests a product and settles. The kill tests
 * fork a child that exits at a chosen credit step, then restart twice to show the gold lands
 * exactly once. The full-disk tests install a failing file layer to show gold never reaches disk
 * without its transaction or item.
 */
#include "game/screens/purchase/InappPurchase.h"

#include "engine/core/FileUtils.h"

#include "game/data/GameSettings.h"
#include "game/data/ItemStock.h"
#include "game/data/Kakaku.h"
#include "game/data/PaidGold.h"
#include "game/data/SaveStep.h"
#include "game/data/ZukanDM.h"
#include "game/screens/purchase/InAppManager.h"
#include "game/screens/purchase/InAppManagerDelegate.h"
#include "game/services/LocalStore.h"

#include "support/FullDiskFileUtils.h"
#include "support/LogCapture.h"
#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using engine::LocalStore;
using engine::StoreCatalogue;

// Receipt key given to both the store and the purchase component; only the bad-receipt test gives
// the component a different one.
const char* const kKey = "0123456789abcdef";

/// Answers every localization key with the key in brackets; the rest does nothing.
class TextPlatform : public GSUtilPlatform
{
public:
    void tweet(const std::string&, const std::string&, const std::function<void(bool)>&) override {}
    void sendScreenName(const std::string&) override {}
    void sendEvent(const std::string&, const std::string&, const std::string&) override {}
    bool canShowVideoAd() override { return false; }
    void showVideoAd(const std::string&, const std::string&) override {}
    void showInterstitial(bool) override {}
    void setFooterAdVisible(bool) override {}
    void showReviewDialog() override {}
    void openRecommendApps() override {}
    void openMakerHomepage() override {}
    void cancelLocalNotifications() override {}
    void scheduleLocalNotification(const std::string&, const std::string&, int, int, bool) override {}
    // Wrapping the key in brackets lets expected alerts such as "[error_Title] [kakinErr_Unknown]"
    // name the localization keys used, and keeps them apart from store text, which arrives
    // unbracketed.
    std::string localizedString(const std::string& key) override { return "[" + key + "]"; }
};

/// The shop's side: what it heard, one text per call.
class Shop final : public InAppManagerDelegate
{
public:
    // Holds a reference to the fixture's vector, so the vector must outlive every Shop; each
    // open() builds a new Shop over the same vector.
    explicit Shop(std::vector<std::string>& heard) : m_heard(heard) {}
    // Records the product id, so tests can tell a consumable credit from a restored
    // non-consumable.
    void purchased(const std::string& productId) override { m_heard.push_back("purchased " + productId); }
    void canceled() override { m_heard.push_back("canceled"); }
    void loadDone() override { m_heard.push_back("loadDone"); }
    void priceListLoaded(const std::string&) override { m_heard.push_back("priceListLoaded"); }

private:
    std::vector<std::string>& m_heard;
};

class InappPurchaseTest : public test::DataTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the text platform is installed before open(), so any
        // localized text produced during a test is the bracketed key.
        test::DataTest::SetUp();
        GSUtilIOS::setPlatform(&m_platform);
        bundle = GSUtilIOS::getBundleIdentifier();
        // Ids are suffixes joined to the bundle identifier by loadText. The store answers in
        // answerOrder (002, 000, 001), which the price test uses to show the list is still built
        // in pack order. A restore brings back only the ids under "restorable".
        catalogueText = R"({"products": [
            {"id": ".Consumable000", "price": 120, "currency": "JPY", "locale": "ja_JP"},
            {"id": ".Consumable001", "price": 360, "currency": "JPY", "locale": "ja_JP"},
            {"id": ".Consumable002", "price": 720, "currency": "JPY", "locale": "ja_JP"}],
            "answerOrder": [".Consumable002", ".Consumable000", ".Consumable001"],
            "restorable": [".NonConsumable000"]})";
        open();
    }
    void TearDown() override
    {
        // The shop goes first, while the component still exists; destroying a delegate clears the
        // component's delegate, as the destroyed-delegate test shows. The component is then reset
        // before the store it points at is freed.
        shop.reset();
        InappPurchase::resetShared();
        store.reset();
        GSUtilIOS::setPlatform(nullptr);
        test::DataTest::TearDown();
    }

    /// (Re)starts the store and the purchase component, as at a launch.
    void open()
    {
        // The old component is dropped before the old store, so it never holds a pointer to a
        // freed store.
        InappPurchase::resetShared();
        store.reset();
        StoreCatalogue catalogue;
        catalogue.loadText(catalogueText, "test", bundle);
        // The queue file stays on disk across open() calls, so a new store reloads any transaction
        // an earlier run left unfinished.
        store = std::make_unique<LocalStore>(catalogue, writable() + "queue.plist", kKey);
        purchase = InappPurchase::sharedInappPurchase();
        purchase->setStore(store.get());
        purchase->setReceiptKey(kKey);
        // Each alert is recorded as "title message", and its OK action is kept so a test can press
        // OK later; a newer alert replaces the kept action.
        purchase->setAlertPresenter(
            [this](const std::string& title, const std::string& message, std::function<void()> onOk)
            {
                alerts.push_back(title + " " + message);
                okButton = std::move(onOk);
            });
        // A fresh shop per open(), writing into the same heard vector, so one test can compare
        // messages across restarts.
        shop = std::make_unique<Shop>(heard);
    }

    /// Runs frames until the store has nothing left to answer.
    void settle()
    {
        // The 500-frame cap, about 8.3 s at 1/60 s per frame, ends the loop if the store never
        // runs out of pending answers.
        for (int frame = 0; store->hasPendingAnswers() && frame < 500; ++frame)
            store->update(1.0f / 60);
    }

    void buy(const std::string& suffix)
    {
        InAppManager::setDelegate(shop.get());
        InAppManager::requestPurchasing(bundle + suffix);
        settle();
    }

    int money() const { return GameSettings::getInstance()->getMoney(); }

    // Full prefix of every product id; products are named by bundle + suffix throughout.
    std::string bundle;
    // Tests replace this before calling open() to restart the store on another catalogue.
    std::string catalogueText;
    std::unique_ptr<LocalStore> store;
    // Not owned; it is the shared instance, which resetShared destroys.
    InappPurchase* purchase = nullptr;
    std::unique_ptr<Shop> shop;
    std::vector<std::string> heard;
    std::vector<std::string> alerts;
    // OK action of the latest alert, empty until an alert with an action appears.
    std::function<void()> okButton;

private:
    // Must stay alive while installed as the platform; TearDown uninstalls it before the fixture
    // is destroyed.
    TextPlatform m_platform;
};

// One purchase outcome: the store setup, then what the shop hears, the alerts shown, the gold
// credited, and the warning the log must hold (null means the log must hold no problems at all).
struct PurchaseCase
{
    const char* name;
    std::function<void(LocalStore&)> setUp;
    std::vector<std::string> heard;
    std::vector<std::string> alerts;
    int money;
    const char* warning;
};

TEST_F(InappPurchaseTest, EachOutcomeReachesTheShopOnceWithItsAlert)
{
    using O = StoreCatalogue::Outcome;
    // Consumable001 is worth 600 gold, which appears only in the two cases that end in a purchase.
    const std::string product = bundle + ".Consumable001";
    // Failure code 0 shows the unknown-error alert with the store's own message, while codes 3 and
    // 2 end as a plain cancel with no alert. A missing product or an unreachable store each log a
    // warning and show the generic error alert.
    const PurchaseCase cases[] = {
        {"purchased", [](LocalStore&) {}, {"purchased " + product}, {}, 600, nullptr},
        {"cancelled", [](LocalStore& s) { s.setOutcome(O::CANCELLED, 0); }, {"canceled"}, {}, 0, nullptr},
        {"failed 0",
         [](LocalStore& s) { s.setOutcome(O::FAILED, 0); },
         {"canceled"},
         {"[kakinErr_Unknown] The store could not complete the payment."},
         0,
         nullptr},
        {"failed 3", [](LocalStore& s) { s.setOutcome(O::FAILED, 3); }, {"canceled"}, {}, 0, nullptr},
        {"deferred then purchased",
         [](LocalStore& s) { s.setOutcome(O::DEFERRED_PURCHASED, 0); },
         {"purchased " + product},
         {},
         600,
         nullptr},
        {"deferred then failed",
         [](LocalStore& s) { s.setOutcome(O::DEFERRED_FAILED, 2); },
         {"canceled"},
         {},
         0,
         nullptr},
        {"missing",
         [](LocalStore& s) { s.setOutcome(O::MISSING, 0); },
         {"canceled"},
         {"[error_Title] [kakinErr_Unknown]"},
         0,
         "InappPurchase: the store knows no such product"},
        {"unreachable",
         [](LocalStore& s) { s.setReachable(false); },
         {"canceled"},
         {"[error_Title] [kakinErr_Unknown]"},
         0,
         "InappPurchase: error: The store cannot be reached."},
        {"payments off",
         [](LocalStore& s) { s.setPaymentsAllowed(false); },
         {"canceled"},
         {"[error_Title] [error_KakinCheck]"},
         0,
         nullptr},
    };
    for (const PurchaseCase& each : cases)
    {
        // Each case starts from zero gold, empty records and the plain catalogue, so an outcome,
        // reachability or payments setting from the previous case cannot carry over.
        GameSettings::getInstance()->setMoney(0);
        heard.clear();
        alerts.clear();
        store->resetToCatalogue();
        each.setUp(*store);
        // Captures only this case's log, so one case's warnings cannot satisfy or fail another.
        test::LogCapture log;
        buy(".Consumable001");
        EXPECT_EQ(heard, each.heard) << each.name;
        EXPECT_EQ(alerts, each.alerts) << each.name;
        EXPECT_EQ(money(), each.money) << each.name;
        // Every outcome, including a failure, must leave the queue empty, which means the
        // transaction was finished.
        EXPECT_TRUE(store->transactions().empty()) << each.name;
        // gtest evaluates the streamed message only when the expectation fails, so at(0) is read
        // only when there is at least one problem.
        if (each.warning)
            EXPECT_TRUE(log.contains(each.warning, engine::LogLevel::Warning)) << each.name;
        else
            EXPECT_TRUE(log.problems().empty()) << each.name << ": " << log.problems().at(0);
    }
}

TEST_F(InappPurchaseTest, DeferredPaymentSaysNothingUntilItEnds)
{
    store->setOutcome(StoreCatalogue::Outcome::DEFERRED_PURCHASED, 0);
    InAppManager::setDelegate(shop.get());
    InAppManager::requestPurchasing(bundle + ".Consumable000");
    bool sawDeferred = false;
    // Stops at the first thing the shop hears, so it can check that the transaction sat in
    // DEFERRED while the shop had still heard nothing.
    while (store->hasPendingAnswers() && heard.empty())
    {
        store->update(1.0f / 60);
        if (!store->transactions().empty() &&
            store->transactions()[0].state == engine::StoreTransaction::State::DEFERRED)
            sawDeferred = true;
    }
    EXPECT_TRUE(sawDeferred);
    EXPECT_EQ(heard, (std::vector<std::string>{"purchased " + bundle + ".Consumable000"}));
    // Consumable000 is worth 200 gold.
    EXPECT_EQ(money(), 200);
}

TEST_F(InappPurchaseTest, UnknownFailureOffersARestore)
{
    // Failure code 0 is the case whose alert carries an OK action.
    store->setOutcome(StoreCatalogue::Outcome::FAILED, 0);
    buy(".Consumable000");
    // ASSERT rather than EXPECT, because calling an empty std::function would throw.
    ASSERT_TRUE(okButton);
    // Pressing OK starts a restore, and settle() then runs its answers.
    okButton();
    settle();
    // The restore brings the non-consumable: reported, finished, then canceled; no failure alert.
    EXPECT_EQ(heard, (std::vector<std::string>{"canceled", "purchased " + bundle + ".NonConsumable000", "canceled"}));
    // Only the original failure alert: the restore that found the non-consumable adds none.
    EXPECT_EQ(alerts.size(), 1u);
    // The restored non-consumable brings no gold.
    EXPECT_EQ(money(), 0);
    EXPECT_TRUE(store->transactions().empty());
}

TEST_F(InappPurchaseTest, RestoreWithoutTheNonConsumableFails)
{
    // With nothing restorable, the restore ends as a cancel with the restore-failure alert.
    catalogueText = R"({"products": [{"id": ".Consumable000", "price": 120}], "restorable": []})";
    open();
    InAppManager::setDelegate(shop.get());
    purchase->restoreItem();
    settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"canceled"}));
    EXPECT_EQ(alerts, (std::vector<std::string>{"[error_Title] [restorefail]"}));

    heard.clear();
    alerts.clear();
    // An unreachable store's alert carries the store's own message text instead of a localized
    // key.
    store->setReachable(false);
    purchase->restoreItem();
    settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"canceled"}));
    EXPECT_EQ(alerts, (std::vector<std::string>{"[error_Title] The store cannot be reached."}));
}

TEST_F(InappPurchaseTest, PricesArriveInPackOrderWithTheirProductIds)
{
    InAppManager::setDelegate(shop.get());
    // The shop hears only loadDone; the prices themselves are read from the settings' price list.
    InAppManager::requestItemList();
    settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"loadDone"}));
    engine::__Array* list = GameSettings::getInstance()->getKakakuList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    const char* texts[] = {"\xEF\xBF\xA5"
                           "120",
                           "\xEF\xBF\xA5"
                           "360",
                           "\xEF\xBF\xA5"
                           "720"};
    const float prices[] = {120, 360, 720};
    // Entry i matches the i-th consumable id even though the store answered 002 first, so the list
    // follows pack order, not answer order.
    for (int i = 0; i < 3; ++i)
    {
        auto* kakaku = static_cast<Kakaku*>(list->getObjectAtIndex(i));
        EXPECT_EQ(kakaku->getProductId(), PaidGold::consumableIds()[i]);
        EXPECT_EQ(kakaku->getPriceText()->getCString(), std::string(texts[i]));
        EXPECT_FLOAT_EQ(kakaku->getPrice()->getValue(), prices[i]);
    }

    // Second catalogue in dollars, listing 001 before 000 and holding only two products: the list
    // shrinks to two entries and still starts with 000 at "$0.99".
    catalogueText = R"({"products": [{"id": ".Consumable001", "price": 1.99, "currency": "USD", "locale": "en_US"},
                                     {"id": ".Consumable000", "price": 0.99, "currency": "USD", "locale": "en_US"}]})";
    open();
    InAppManager::setDelegate(shop.get());
    InAppManager::requestItemList();
    settle();
    list = GameSettings::getInstance()->getKakakuList();
    ASSERT_EQ(list->count(), 2);
    auto* first = static_cast<Kakaku*>(list->getObjectAtIndex(0));
    EXPECT_EQ(first->getPriceText()->getCString(), std::string("$0.99"));
    EXPECT_FLOAT_EQ(first->getPrice()->getValue(), 0.99f);
    EXPECT_EQ(static_cast<Kakaku*>(list->getObjectAtIndex(1))->getPriceText()->getCString(), std::string("$1.99"));
}

TEST_F(InappPurchaseTest, ADestroyedDelegateHearsNothingAndTheNextOneGetsTheGold)
{
    InAppManager::setDelegate(shop.get());
    // Consumable002 is worth 1300 gold.
    InAppManager::requestPurchasing(bundle + ".Consumable002");
    // The shop is destroyed before the store answers; the component must drop its pointer to it at
    // once.
    shop.reset();
    EXPECT_EQ(purchase->getDelegate(), nullptr);
    settle();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(money(), 0);
    // The paid transaction stays queued, unfinished and uncredited, while there is no delegate.
    ASSERT_EQ(store->transactions().size(), 1u);

    Shop next(heard);
    // Setting a delegate is enough for the next frames to deliver the waiting purchase: 1300 gold
    // and an empty queue.
    InAppManager::setDelegate(&next);
    settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"purchased " + bundle + ".Consumable002"}));
    EXPECT_EQ(money(), 1300);
    EXPECT_TRUE(store->transactions().empty());
    // next lives on the stack and is destroyed at the end of the test, so the delegate is cleared
    // first.
    InAppManager::setDelegate(nullptr);
}

TEST_F(InappPurchaseTest, AFailedRestoreLeavesAPaidTransactionThatWaitsForItsGold)
{
    catalogueText = R"({"products": [{"id": ".Consumable003", "price": 1600}], "restorable": []})";
    open();
    InAppManager::setDelegate(shop.get());
    InAppManager::requestPurchasing(bundle + ".Consumable003");
    // The delegate is cleared right after the request, so the paid Consumable003 waits in the
    // queue.
    InAppManager::setDelegate(nullptr);
    settle();
    ASSERT_EQ(store->transactions().size(), 1u);

    // The restore fails because nothing is restorable, yet the waiting paid transaction must
    // survive it untouched.
    purchase->restoreItem();
    settle();
    EXPECT_EQ(alerts, (std::vector<std::string>{"[error_Title] [restorefail]"}));
    ASSERT_EQ(store->transactions().size(), 1u);
    EXPECT_EQ(money(), 0);

    InAppManager::setDelegate(shop.get());
    settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"purchased " + bundle + ".Consumable003"}));
    // Consumable003 is worth 3000 gold, credited only once a delegate is back.
    EXPECT_EQ(money(), 3000);
    EXPECT_TRUE(store->transactions().empty());
}

TEST_F(InappPurchaseTest, AReceiptUnderAnotherKeyCreditsNothing)
{
    // The component now checks receipts under a key the store did not sign with.
    purchase->setReceiptKey("not the store's key");
    test::LogCapture log;
    buy(".Consumable000");
    // The transaction is finished without gold and reported as a cancel, with an error in the log.
    EXPECT_EQ(heard, (std::vector<std::string>{"canceled"}));
    EXPECT_EQ(money(), 0);
    EXPECT_TRUE(store->transactions().empty());
    EXPECT_TRUE(log.contains("has a bad receipt and is finished without gold", engine::LogLevel::Error));
}

/// Buys one pack in a child process that dies at `step`; false when it did not get there.
bool buyAndDieAt(InappPurchase* purchase, InappPurchase::CreditStep step, const std::function<void()>& buy)
{
    // The child runs on a copy of this process's memory, so purchase and the store behave as in
    // the parent, and only what it writes to disk before exiting reaches the parent.
    const pid_t child = fork();
    if (child == 0)
    {
        // The hook ends the child with status 0 at the chosen step. _exit skips atexit handlers
        // and static destructors, so nothing after that point is written.
        purchase->setCreditStepHook(
            [step](InappPurchase::CreditStep at)
            {
                if (at == step)
                    _exit(0);
            });
        buy();
        // Status 3 marks a purchase that never reached the step.
        _exit(3);
    }
    int status = 0;
    // child > 0 excludes a failed fork (-1); only a normal exit with status 0 counts as dying at
    // the step.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(InappPurchaseTest, AKillAnywhereInTheCreditCreditsExactlyOnce)
{
    using Step = InappPurchase::CreditStep;
    // One child per step: before the credit, after the save, and after the store transaction is
    // finished.
    for (Step step : {Step::BEFORE_CREDIT, Step::AFTER_SAVE, Step::AFTER_FINISH})
    {
        // 100 gold saved to disk before each child, so every step should restart at 100 + 200 =
        // 300.
        GameSettings::getInstance()->setMoney(100);
        GameSettings::getInstance()->save();
        ASSERT_TRUE(buyAndDieAt(purchase, step, [this] { buy(".Consumable000"); })) << static_cast<int>(step);

        // Two restarts, each with a shop that asks the prices (the observer registers then).
        for (int restart = 0; restart < 2; ++restart)
        {
            // The in-memory settings are dropped, so the restart sees only what the child left on
            // disk.
            GameSettings::resetInstance();
            open();
            heard.clear();
            InAppManager::setDelegate(shop.get());
            InAppManager::requestItemList();
            settle();
            // The same 300 after the second restart shows the gold was not credited again.
            EXPECT_EQ(money(), 300) << static_cast<int>(step) << " restart " << restart;
            EXPECT_TRUE(store->transactions().empty()) << static_cast<int>(step);
        }
    }
}

TEST_F(InappPurchaseTest, ATamperedQueueCreditsNothingAfterARestart)
{
    // The child dies before crediting, leaving a paid Consumable000 in the queue file.
    ASSERT_TRUE(buyAndDieAt(purchase, InappPurchase::CreditStep::BEFORE_CREDIT, [this] { buy(".Consumable000"); }));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string queue = files->getStringFromFile(writable() + "queue.plist");
    size_t at = 0;
    // Both ids are 14 characters, so each replacement keeps the file's length. The search resumes
    // at the replaced text, which no longer matches, so the loop ends.
    while ((at = queue.find(".Consumable000", at)) != std::string::npos)
        queue.replace(at, 14, ".Consumable004");
    ASSERT_TRUE(files->writeStringToFile(queue, writable() + "queue.plist"));

    GameSettings::resetInstance();
    open();
    test::LogCapture log;
    InAppManager::setDelegate(shop.get());
    InAppManager::requestItemList();
    settle();
    // After the restart the rewritten transaction fails its receipt check: it is finished without
    // gold and an error is logged.
    EXPECT_EQ(money(), 0);
    EXPECT_TRUE(store->transactions().empty());
    EXPECT_TRUE(log.contains("has a bad receipt", engine::LogLevel::Error));
    // Setting the delegate starts the observing: the queue answers before the prices.
    EXPECT_EQ(heard, (std::vector<std::string>{"canceled", "loadDone"}));
}

// Paid gold arrives while the disk is full: a step could not write its encyclopedia and a purchase with gold
// waits behind it. The credit's save must not put the purchase's gold on disk without its item; the
// transaction stays unfinished, and after a start with room it is credited once.
TEST_F(InappPurchaseTest, GoldPaidWhileAPurchaseWaitsIsCreditedOnceAfterARestart)
{
    GameSettings* settings = GameSettings::getInstance();
    // 1000 gold on disk before the disk starts refusing writes.
    settings->setMoney(1000);
    ASSERT_TRUE(settings->save());
    test::FullDiskFileUtils* disk = test::FullDiskFileUtils::install();
    // Only writes to the encyclopedia file fail, so the first step cannot complete.
    disk->fail(".ZukanData.svd");
    // One spending step: a snapshot of the settings before the change, 100 gold off, then either
    // item 201 or the encyclopedia as the record that goes with it. run() reports whether the step
    // completed.
    const auto spend = [settings](bool withItem)
    {
        const engine::ValueMap before = settings->getSaveMap();
        settings->setMoney(settings->getMoney() - 100);
        SaveStep step;
        step.addSettings(before);
        if (withItem)
            addItemStock(201, step);
        else
            step.addDictionary(ZukanDM::getInstance());
        return step.run();
    };
    {
        test::LogCapture log;
        EXPECT_FALSE(spend(false)) << "its encyclopedia is not written";
        // This step is queued behind the failed one, so it does not complete either.
        EXPECT_FALSE(spend(true)) << "waits behind it";
        buy(".Consumable000");
        EXPECT_EQ(money(), 1000);
        // The purchase's gold is not on disk, so its store transaction stays unfinished.
        EXPECT_EQ(store->transactions().size(), 1u) << "finished only once the gold is on disk";
    }

    disk->makeRoom();
    // Forgets this process's waiting steps, and the settings and encyclopedia singletons are
    // dropped, so what follows behaves like a fresh launch with room on the disk.
    SaveStep::forgetProcess();
    GameSettings::resetInstance();
    ZukanDM::resetInstance();
    open();
    InAppManager::setDelegate(shop.get());
    InAppManager::requestItemList();
    settle();
    // Worked: 1000 − 100 for the first step = 900, plus 200 for the queued Consumable000; the
    // second step's 100 and its item are gone.
    EXPECT_EQ(money(), 900 + 200) << "the first step, then the gold; the waiting purchase was not begun";
    // Item 201 never reached the item stock file, so the waiting step was not replayed.
    EXPECT_EQ(files()->getValueMapFromFile(recordPath("ItemStockData")).count("ItemID_201"), 0u);
    EXPECT_TRUE(store->transactions().empty());
}

// On a full disk the store cannot write its queue: a payment it took then would be neither credited nor
// offered again after a restart. It refuses the payment instead, whether the disk filled before the purchase,
// while the payment waited, or while it was deferred; a restore it cannot record fails the same way. Once
// there is room, nothing comes back from it and the next purchase is credited.
TEST_F(InappPurchaseTest, AStoreThatCannotRecordAPaymentRefusesIt)
{
    using O = StoreCatalogue::Outcome;
    using State = engine::StoreTransaction::State;
    // Three moments at which the disk fills. FAILED is used only as a marker meaning "as soon as
    // the transaction is queued, in any state".
    const struct
    {
        const char* name;
        O outcome;
        State fullFrom; ///< the disk fills once the payment reaches this state; PURCHASING: before the purchase
    } cases[] = {
        {"full before the purchase", O::PURCHASED, State::PURCHASING},
        {"full while the payment waits", O::PURCHASED, State::FAILED},
        {"full while it is deferred", O::DEFERRED_PURCHASED, State::DEFERRED},
    };
    test::FullDiskFileUtils* disk = test::FullDiskFileUtils::install();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case restarts with room on the disk and 100 gold saved.
        disk->makeRoom();
        GameSettings::resetInstance();
        open();
        GameSettings::getInstance()->setMoney(100);
        ASSERT_TRUE(GameSettings::getInstance()->save());
        heard.clear();
        alerts.clear();
        store->setOutcome(c.outcome, 0);
        {
            test::LogCapture log;
            // PURCHASING: every write fails before the request is even made.
            if (c.fullFrom == State::PURCHASING)
                disk->fail("");
            InAppManager::setDelegate(shop.get());
            InAppManager::requestPurchasing(bundle + ".Consumable000");
            // Frames are run by hand, so the disk can be made to fail at the exact state this case
            // names.
            while (store->hasPendingAnswers())
            {
                store->update(1.0f / 60);
                const auto& queue = store->transactions();
                if (c.fullFrom != State::PURCHASING && !queue.empty() &&
                    (c.fullFrom == State::FAILED || queue[0].state == c.fullFrom))
                    disk->fail("");
            }
            // Proves a write was actually tried and refused, not merely skipped.
            EXPECT_GT(disk->refused(), 0);
            EXPECT_EQ(heard, (std::vector<std::string>{"canceled"}));
            EXPECT_EQ(alerts, (std::vector<std::string>{
                                  "[kakinErr_Unknown] The store could not record the payment, so it was not taken."}));
            // Gold stays at 100, since the payment was refused.
            EXPECT_EQ(money(), 100);
            EXPECT_TRUE(store->transactions().empty());
            EXPECT_TRUE(log.contains("cannot be recorded; the payment is refused", engine::LogLevel::Warning));
        }

        // Restart with room to see what the queue file kept from the refused payment.
        disk->makeRoom();
        GameSettings::resetInstance();
        open();
        heard.clear();
        alerts.clear();
        InAppManager::setDelegate(shop.get());
        InAppManager::requestItemList();
        settle();
        EXPECT_EQ(money(), 100);
        // The last state the disk took: a deferred one stays deferred, and is never paid.
        if (c.fullFrom == State::DEFERRED)
        {
            ASSERT_EQ(store->transactions().size(), 1u);
            EXPECT_EQ(store->transactions()[0].state, State::DEFERRED);
        }
        else
        {
            EXPECT_TRUE(store->transactions().empty());
        }
        // Nothing from the queue reaches the shop, only the price load.
        EXPECT_EQ(heard, (std::vector<std::string>{"loadDone"}));
        // Clears this case's outcome, so the next purchase succeeds: 100 + 200 = 300.
        store->resetToCatalogue();
        buy(".Consumable000");
        EXPECT_EQ(money(), 300);
    }

    // Every write fails again for the restore, which must fail with its own alert and record no
    // transaction as RESTORED.
    disk->fail("");
    heard.clear();
    alerts.clear();
    test::LogCapture log;
    InAppManager::setDelegate(shop.get());
    purchase->restoreItem();
    settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"canceled"}));
    EXPECT_EQ(alerts, (std::vector<std::string>{"[error_Title] The store could not record the restored purchases."}));
    for (const engine::StoreTransaction& each : store->transactions())
        EXPECT_NE(each.state, State::RESTORED);
}

} // namespace
