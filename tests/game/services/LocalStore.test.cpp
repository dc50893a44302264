/*
 * Tests price formatting, receipt signing, catalogue loading and LocalStore, a store queue that
 * answers requests a few frames later. The LocalStoreTest fixture loads a catalogue with p.A and
 * p.B for sale and p.R to restore, then opens a LocalStore over a queue file in a temporary
 * directory. Calling open() again builds a new store over the same file, which is how restarts are
 * simulated. Each test starts a payment or request, runs frames with settle(), and compares the
 * events a Recorder observer wrote down. The damage tests write broken contents into the queue
 * file and check that it is moved aside and that what still verifies comes back.
 */
#include "game/services/LocalStore.h"

#include "engine/core/FileUtils.h"

#include "game/services/PriceFormatter.h"
#include "game/services/StoreReceipt.h"

#include "support/DamagedFileCase.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

using engine::LocalStore;
using engine::PriceFormatter;
using engine::StoreCatalogue;
using engine::StoreReceipt;
using engine::StoreTransaction;

namespace
{

// Signs receipts and opens every store in the fixture, so a receipt written before a restart still
// verifies after it.
const char* const kKey = "receipt-key";

// One price with its locale and currency code, and the exact text the formatter must give.
struct FormatCase
{
    double price;
    const char* locale;
    const char* currency;
    const char* expected;
};

// In the en_US case with an empty currency code, the dollar sign still appears. The German cases
// show a comma decimal separator, a dot for thousands, and a 1234.5 padded to two decimals.
TEST(PriceFormatter, WritesThePriceTheWayTheLocaleDoes)
{
    const FormatCase cases[] = {
        {120, "ja_JP", "JPY",
         "\xEF\xBF\xA5"
         "120"},
        {0.99, "en_US", "USD", "$0.99"},
        {4.99, "en_US", "", "$4.99"},
        {1.09, "de_DE", "EUR", "1,09\xC2\xA0\xE2\x82\xAC"},
        {1234.5, "de_DE", "EUR", "1.234,50\xC2\xA0\xE2\x82\xAC"},
    };
    for (const FormatCase& each : cases)
        EXPECT_EQ(PriceFormatter::format(each.price, each.locale, each.currency), each.expected) << each.locale;
}

// Rounds to the nearest hundredth: 0.994 goes down to 0.99, and 0.996 goes up to a whole 1.0.
TEST(PriceFormatter, NumericPriceIsRoundedToTwoDecimals)
{
    EXPECT_FLOAT_EQ(PriceFormatter::roundedPrice(0.994), 0.99f);
    EXPECT_FLOAT_EQ(PriceFormatter::roundedPrice(0.996), 1.0f);
    EXPECT_FLOAT_EQ(PriceFormatter::roundedPrice(120), 120.0f);
}

TEST(StoreReceipt, OnlyTheSignedTransactionAndProductUnderTheKeyHold)
{
    // verify below fills transaction and product from the receipt only when the check passes.
    const std::string receipt = StoreReceipt::sign(kKey, "T1", "app.Consumable000");
    std::string transaction;
    std::string product;
    ASSERT_TRUE(StoreReceipt::verify(kKey, receipt, transaction, product));
    EXPECT_EQ(transaction, "T1");
    EXPECT_EQ(product, "app.Consumable000");

    std::string tampered = receipt;
    // This relies on the product id appearing in the receipt as readable text; after its digits
    // change, the signature must no longer match.
    tampered.replace(tampered.find("000"), 3, "004");
    EXPECT_FALSE(StoreReceipt::verify(kKey, tampered, transaction, product));
    EXPECT_FALSE(StoreReceipt::verify("other-key", receipt, transaction, product));
    EXPECT_FALSE(StoreReceipt::verify("", receipt, transaction, product));
    // Text with the ids joined by '|' but no valid signature is rejected.
    EXPECT_FALSE(StoreReceipt::verify(kKey, "T1|app.Consumable000|", transaction, product));
    EXPECT_FALSE(StoreReceipt::verify(kKey, "nothing", transaction, product));
    EXPECT_EQ(StoreReceipt::sign("", "T1", "p"), "");
    // An id that contains '|' cannot be signed, so sign gives no receipt.
    EXPECT_EQ(StoreReceipt::sign(kKey, "T|1", "p"), "");
}

// Ids starting with '.' get the prefix passed to loadText, so ".A" becomes "app.A", while
// "other.C" keeps its own. answerOrder() lists the ids named in "answerOrder" first, then the
// remaining products in file order: app.B, other.C, app.A.
TEST(StoreCatalogue, ReadsProductsOrderAndRestorableIds)
{
    StoreCatalogue catalogue;
    ASSERT_TRUE(catalogue.loadText(R"({"reachable": false, "answerFrames": 3,
        "answerOrder": [".B", "other.C"],
        "products": [{"id": ".A", "price": 1.5, "currency": "USD", "locale": "en_US"},
                     {"id": ".B", "price": 120, "outcome": "failed", "errorCode": 3},
                     {"id": "other.C", "price": 2, "outcome": "deferred-purchased"}],
        "restorable": [".A"]})",
                                   "test", "app"));
    // "paymentsAllowed" is absent from the text, so this is the default.
    EXPECT_TRUE(catalogue.paymentsAllowed);
    EXPECT_FALSE(catalogue.reachable);
    EXPECT_EQ(catalogue.answerFrames, 3);
    std::vector<std::string> order;
    for (const StoreCatalogue::Product* each : catalogue.answerOrder())
        order.push_back(each->product.productIdentifier);
    EXPECT_EQ(order, (std::vector<std::string>{"app.B", "other.C", "app.A"}));
    EXPECT_EQ(catalogue.restorable, (std::vector<std::string>{"app.A"}));
    const StoreCatalogue::Product* b = catalogue.find("app.B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->outcome, StoreCatalogue::Outcome::FAILED);
    EXPECT_EQ(b->errorCode, 3);
    // Product B names no locale, yet reads as en_US.
    EXPECT_EQ(b->product.priceLocale, "en_US");
}

// ".A" lacks a price and the second entry lacks an id, so both are skipped with the same message,
// counted twice. ".C" is kept with the PURCHASED outcome despite its unknown outcome word. A
// "restorable" that is not a list only warns, and the load still succeeds.
TEST(StoreCatalogue, BadEntriesAreLoggedAndSkipped)
{
    test::LogCapture log;
    StoreCatalogue catalogue;
    EXPECT_TRUE(catalogue.loadText(R"({"products": [{"id": ".A"}, {"price": 2}, {"id": ".C", "price": 1,
        "outcome": "exploded"}], "restorable": "x"})",
                                   "bad.json", "app"));
    ASSERT_EQ(catalogue.products.size(), 1u);
    EXPECT_EQ(catalogue.products[0].outcome, StoreCatalogue::Outcome::PURCHASED);
    EXPECT_EQ(log.count("StoreCatalogue: bad.json: a product without an id or a price is skipped"), 2u);
    EXPECT_TRUE(log.contains("unknown outcome", engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("\"restorable\" is not a list", engine::LogLevel::Warning));

    // A top level that is not an object makes loadText return false.
    EXPECT_FALSE(catalogue.loadText("[1]", "list.json", "app"));
    EXPECT_TRUE(log.contains("StoreCatalogue: list.json is not a JSON object", engine::LogLevel::Warning));
}

/// Records what the queue tells it, one text per event.
class Recorder : public engine::StoreObserver
{
public:
    // Each transaction becomes "id state", with the state as its enum number. Failed ones also get
    // their error code. last keeps the most recent one for later checks.
    void updatedTransactions(const std::vector<StoreTransaction>& transactions) override
    {
        for (const StoreTransaction& each : transactions)
        {
            std::string text = each.productIdentifier + " " + std::to_string(static_cast<int>(each.state));
            if (each.state == StoreTransaction::State::FAILED)
                text += " code " + std::to_string(each.errorCode);
            events.push_back(text);
            last = each;
        }
    }
    // Only the first removed transaction is recorded; at() throws if the list is empty.
    void removedTransactions(const std::vector<StoreTransaction>& transactions) override
    {
        events.push_back("removed " + transactions.at(0).productIdentifier);
    }
    void restoreCompletedTransactionsFinished(const std::vector<StoreTransaction>& queue) override
    {
        events.push_back("restore finished with " + std::to_string(queue.size()));
    }
    void restoreCompletedTransactionsFailed(int errorCode, const std::string&) override
    {
        events.push_back("restore failed " + std::to_string(errorCode));
    }

    std::vector<std::string> events;
    StoreTransaction last;
};

class LocalStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { open(); }
    // The store is released before the FileUtils instance is destroyed, so nothing the store does
    // on teardown reaches a destroyed instance.
    void TearDown() override
    {
        store.reset();
        engine::FileUtils::destroyInstance();
    }

    // The old store is released before a new one opens the same queue file, as in a restart. Every
    // store shares the same directory and key.
    void open()
    {
        store.reset();
        StoreCatalogue catalogue;
        catalogue.loadText(R"({"products": [{"id": "p.A", "price": 1}, {"id": "p.B", "price": 2}],
                              "restorable": ["p.R"]})",
                           "test", "p");
        store = std::make_unique<LocalStore>(catalogue, dir.file("queue.plist"), kKey);
    }

    /// Runs frames until the store has nothing left to answer.
    int settle()
    {
        // Each frame is 1/60 s. The 500-frame cap turns a store that never stops having answers
        // pending into a failed test rather than a hang. The return value is the number of frames
        // run.
        int frames = 0;
        while (store->hasPendingAnswers() && frames < 500)
        {
            store->update(1.0f / 60);
            ++frames;
        }
        return frames;
    }

    test::TempDir dir;
    std::unique_ptr<LocalStore> store;
    Recorder recorder;
};

struct OutcomeCase
{
    const char* words;
    StoreCatalogue::Outcome outcome;
    int code;
    std::vector<std::string> events;
};

// From the events: 0 is the payment starting, 1 purchased, 2 failed, 4 deferred. Cancelled ends as
// failed with code 2, and missing as failed with code 3. A deferred outcome reports state 4 before
// its final state.
TEST_F(LocalStoreTest, EachOutcomeEndsThePaymentItsWay)
{
    using O = StoreCatalogue::Outcome;
    const OutcomeCase cases[] = {
        {"purchased", O::PURCHASED, 0, {"p.A 0", "p.A 1"}},
        {"cancelled", O::CANCELLED, 0, {"p.A 0", "p.A 2 code 2"}},
        {"failed 0", O::FAILED, 0, {"p.A 0", "p.A 2 code 0"}},
        {"failed 5", O::FAILED, 5, {"p.A 0", "p.A 2 code 5"}},
        {"deferred-purchased", O::DEFERRED_PURCHASED, 0, {"p.A 0", "p.A 4", "p.A 1"}},
        {"deferred-failed", O::DEFERRED_FAILED, 1, {"p.A 0", "p.A 4", "p.A 2 code 1"}},
        {"missing", O::MISSING, 0, {"p.A 0", "p.A 2 code 3"}},
    };
    for (const OutcomeCase& each : cases)
    {
        // A fresh store per case, because open() replaces the store and drops what the last case
        // left.
        open();
        recorder.events.clear();
        store->setOutcome(each.outcome, each.code);
        store->addTransactionObserver(&recorder);
        store->addPayment("p.A");
        settle();
        EXPECT_EQ(recorder.events, each.events) << each.words;
        ASSERT_EQ(store->transactions().size(), 1u) << each.words;
        const bool paid = recorder.last.state == StoreTransaction::State::PURCHASED;
        // Only a purchase carries a receipt.
        EXPECT_EQ(!recorder.last.receipt.empty(), paid) << each.words;
        // finishTransaction takes effect on a later frame, as the "removed" event does, so the
        // queue is settled again before it is checked.
        store->finishTransaction(recorder.last.transactionIdentifier);
        settle();
        EXPECT_TRUE(store->transactions().empty());
        EXPECT_EQ(recorder.events.back(), "removed p.A") << each.words;
        // Taken off before the next open(), which replaces the store it was added to.
        store->removeTransactionObserver(&recorder);
    }
}

// p.B and p.A come back in catalogue order and p.X as invalid, whatever order they were asked for
// in.
TEST_F(LocalStoreTest, AnswersComeFramesLaterAndFollowReachability)
{
    std::vector<std::string> answered;
    std::string failure;
    store->requestProducts(
        {"p.B", "p.A", "p.X"},
        [&](const std::vector<engine::StoreProduct>& products, const std::vector<std::string>& invalid)
        {
            for (const auto& product : products)
                answered.push_back(product.productIdentifier);
            for (const auto& id : invalid)
                answered.push_back("invalid " + id);
        },
        [&](int, const std::string& description) { failure = description; });
    // One frame has already run, and settle() needs one more, so the answer arrives on the second
    // frame.
    store->update(1.0f / 60);
    EXPECT_TRUE(answered.empty());
    EXPECT_EQ(settle(), 1);
    EXPECT_EQ(answered, (std::vector<std::string>{"p.A", "p.B", "invalid p.X"}));

    // While unreachable, product requests end in the failure callback and restores fail with
    // -1009.
    store->setReachable(false);
    answered.clear();
    store->requestProducts(
        {"p.A"}, [&](const auto&, const auto&) { answered.push_back("answer"); },
        [&](int, const std::string& description) { failure = description; });
    settle();
    EXPECT_TRUE(answered.empty());
    EXPECT_EQ(failure, "The store cannot be reached.");

    store->addTransactionObserver(&recorder);
    store->restoreCompletedTransactions();
    settle();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"restore failed -1009"}));
    // resetToCatalogue() brings back the catalogue's reachability, so the restore then delivers
    // p.R in state 3 and reports one transaction.
    store->resetToCatalogue();
    store->restoreCompletedTransactions();
    settle();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"restore failed -1009", "p.R 3", "restore finished with 1"}));
    store->removeTransactionObserver(&recorder);
}

// A purchase left unfinished is delivered again to a new observer after a restart, with the same
// id and receipt, once frames run.
TEST_F(LocalStoreTest, UnfinishedTransactionsComeBackAfterARestart)
{
    store->addTransactionObserver(&recorder);
    store->addPayment("p.B");
    settle();
    const StoreTransaction paid = recorder.last;
    ASSERT_EQ(paid.state, StoreTransaction::State::PURCHASED);

    // A payment sheet still open at a kill does not survive it.
    store->setOutcome(StoreCatalogue::Outcome::DEFERRED_PURCHASED, 0);
    // No settle here, so this payment is still in flight when the store is reopened, and it is
    // gone afterwards.
    store->addPayment("p.A");
    store->removeTransactionObserver(&recorder);
    open();
    Recorder later;
    store->addTransactionObserver(&later);
    settle();
    ASSERT_EQ(later.events, (std::vector<std::string>{"p.B 1"}));
    EXPECT_EQ(later.last.transactionIdentifier, paid.transactionIdentifier);
    EXPECT_EQ(later.last.receipt, paid.receipt);

    // New transactions never reuse an id of the last run.
    store->addPayment("p.A");
    settle();
    EXPECT_NE(later.last.transactionIdentifier, paid.transactionIdentifier);
    // Finishing both is written to the queue, so the next store starts empty.
    store->finishTransaction(paid.transactionIdentifier);
    store->finishTransaction(later.last.transactionIdentifier);
    store->removeTransactionObserver(&later);
    open();
    EXPECT_TRUE(store->transactions().empty());
}

// The p.A purchase still verifies, so it comes back. The edited p.B entry fails its receipt check
// and is dropped.
TEST_F(LocalStoreTest, DamagedQueueIsKeptAsideAndWhatStillVerifiesIsRecovered)
{
    store->addTransactionObserver(&recorder);
    store->addPayment("p.A");
    settle();
    const StoreTransaction paid = recorder.last;
    store->addPayment("p.B");
    settle();
    const std::string dropped = recorder.last.transactionIdentifier;
    store->removeTransactionObserver(&recorder);
    ASSERT_EQ(store->transactions().size(), 2u);

    // Cut short, and the second one's product changed so its receipt no longer holds.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string damaged = files->getStringFromFile(dir.file("queue.plist"));
    const size_t product = damaged.find("<string>p.B</string>");
    ASSERT_NE(product, std::string::npos);
    // 20 is the length of "<string>p.B</string>", so exactly that element is swapped.
    damaged.replace(product, 20, "<string>p.X</string>");
    // Cutting at the last "</array>" leaves the file unreadable as a whole. rfind returns npos if
    // that tag is absent.
    damaged.resize(damaged.rfind("</array>"));
    ASSERT_TRUE(files->writeStringToFile(damaged, dir.file("queue.plist")));

    test::LogCapture log;
    open();
    EXPECT_TRUE(log.contains("queue.plist is damaged; kept as", engine::LogLevel::Warning));
    EXPECT_EQ(log.problems().size(), 1u);
    // The file is moved aside untouched, so the kept copy matches the damaged text exactly.
    EXPECT_EQ(files->getStringFromFile(dir.file("queue.plist.corrupt")), damaged);
    Recorder later;
    store->addTransactionObserver(&later);
    settle();
    ASSERT_EQ(later.events, (std::vector<std::string>{"p.A 1"}));
    EXPECT_EQ(later.last.transactionIdentifier, paid.transactionIdentifier);
    EXPECT_EQ(later.last.receipt, paid.receipt);
    store->removeTransactionObserver(&later);

    // What was recovered is on disk again before anything else is written.
    log.clear();
    // No problems on the second open show that the recovered queue was already written back when
    // it was loaded.
    open();
    ASSERT_EQ(store->transactions().size(), 1u);
    EXPECT_TRUE(log.problems().empty());
    store->addPayment("p.B");
    const std::string fresh = store->transactions().back().transactionIdentifier;
    EXPECT_NE(fresh, paid.transactionIdentifier);
    // p.B's id never reappears, even though that transaction was discarded, because the id counter
    // was recovered too.
    EXPECT_NE(fresh, dropped) << "the id counter was recovered too";
}

// A queue damaged again after it was written anew: the copy kept the first time moves on to
// "<file>.corrupt.N" in the order the damages came, and the newest is at "<file>.corrupt".
TEST_F(LocalStoreTest, EachDamageOfTheQueueKeepsEveryCopyKeptBefore)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string queue = dir.file("queue.plist");
    const std::string kept = queue + ".corrupt";
    // The middle entry is a well-formed plist with no transactions, and it still counts as damage.
    const std::string damages[] = {"first damage", "<plist><array/></plist>", "third"};
    for (size_t n = 0; n < std::size(damages); ++n)
    {
        ASSERT_TRUE(files->writeStringToFile(damages[n], queue));
        test::LogCapture log;
        open();
        EXPECT_EQ(log.problems().size(), 1u) << n;
        if (n > 0)
        {
            EXPECT_TRUE(log.contains("kept as " + kept + " (the copy kept there before moved to " + kept + "." +
                                         std::to_string(n) + ")",
                                     engine::LogLevel::Warning))
                << n;
        }
        EXPECT_EQ(files->getStringFromFile(kept), damages[n]) << n;
        // On the third round (n = 2), ".corrupt" holds "third", ".corrupt.1" the first damage and
        // ".corrupt.2" the second. No ".corrupt.3" exists.
        for (size_t earlier = 0; earlier < n; ++earlier)
            EXPECT_EQ(files->getStringFromFile(kept + "." + std::to_string(earlier + 1)), damages[earlier]) << n;
        EXPECT_FALSE(files->isFileExist(kept + "." + std::to_string(n + 1))) << n;
    }
}

// A queue file that could not be moved aside when the store recovered what it could from it is not written over:
// each write of the queue tries again, and fails until it is kept.
TEST_F(LocalStoreTest, AQueueFileThatCouldNotBeKeptAsideIsNotWrittenOver)
{
    const std::string queue = dir.file("queue.plist");
    // The queue counts as written when its file holds a "transactions" list as long as the store's
    // own.
    auto onDisk = [this, queue]
    {
        engine::ValueMap state = engine::FileUtils::getInstance()->getValueMapFromFile(queue);
        return state["transactions"].getType() == engine::Value::Type::VECTOR &&
               state["transactions"].asValueVector().size() == store->transactions().size();
    };
    // Handed to the shared damaged-file helper: the queue path, how to reopen the store, an action
    // that should save the queue (adding a payment) and report whether the save reached the file,
    // and the same check on its own.
    test::expectNoSaveWritesOverADamagedFileBeforeItIsKept({queue, [this] { open(); },
                                                            [this, onDisk]
                                                            {
                                                                store->addPayment("p.A");
                                                                return onDisk();
                                                            },
                                                            onDisk});
}

} // namespace
