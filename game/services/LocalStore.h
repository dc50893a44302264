#pragma once

#include "engine/core/DamagedFile.h"

#include "game/services/StoreCatalogue.h"
#include "game/services/StoreObserver.h"
#include "game/services/StoreProduct.h"
#include "game/services/StoreTransaction.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine
{

/// The store the game buys from on this platform: an in-process stand-in
/// answering from a StoreCatalogue.
///
/// Every answer comes `answerFrames` frames after its request, on the main
/// thread: the owner calls `update` once per frame. Transactions that left the
/// purchasing state stay in the queue until `finishTransaction`; the queue is
/// written to `stateFile` (atomically) at each change, so an unfinished
/// transaction comes back after a restart, delivered once an observer
/// registers. Purchased and restored transactions carry a receipt signed
/// with the receipt key (see StoreReceipt). A payment or restore the queue
/// cannot be written for (a full disk) is refused: the transaction fails
/// with ERROR_UNKNOWN, the restore reports failure. A damaged queue file is
/// kept aside and what still verifies in it recovered; while it cannot be
/// moved, no write of the queue replaces it (DamagedFile). Main thread only.
class LocalStore
{
public:
    using ProductsHandler =
        std::function<void(const std::vector<StoreProduct>& products, const std::vector<std::string>& invalidIds)>;
    using FailureHandler = std::function<void(int errorCode, const std::string& description)>;

    /// Loads the queue left in `stateFile` (missing: empty).
    LocalStore(StoreCatalogue catalogue, std::string stateFile, std::string receiptKey);
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    /// Every purchase from now on ends with `outcome` (error `errorCode` for
    /// the failing ones), whatever the catalogue says.
    void setOutcome(StoreCatalogue::Outcome outcome, int errorCode);
    void setPaymentsAllowed(bool allowed) { m_catalogue.paymentsAllowed = allowed; }
    void setReachable(bool reachable) { m_catalogue.reachable = reachable; }
    /// Back to the catalogue's outcomes, payments and reachability.
    void resetToCatalogue();
    const StoreCatalogue& getCatalogue() const { return m_catalogue; }

    bool canMakePayments() const { return m_catalogue.paymentsAllowed; }
    /// Answers once: `done` with the known products among `productIds` (in
    /// answer order) and the unknown ids, or `failed` when unreachable.
    void requestProducts(const std::vector<std::string>& productIds, ProductsHandler done, FailureHandler failed);

    /// A new observer first hears of every unfinished transaction. Not owned;
    /// an observer removes itself before it goes.
    void addTransactionObserver(StoreObserver* observer);
    void removeTransactionObserver(StoreObserver* observer);
    bool isObserving(const StoreObserver* observer) const;

    void addPayment(const std::string& productId);
    /// Removes a transaction that is no longer purchasing from the queue.
    void finishTransaction(const std::string& transactionId);
    /// Adds a restored transaction for each restorable product, then reports
    /// the restore finished (or failed when unreachable).
    void restoreCompletedTransactions();
    const std::vector<StoreTransaction>& transactions() const { return m_queue; }

    /// Runs the answers that are due; call once per frame.
    void update(float dt);
    bool hasPendingAnswers() const { return !m_pending.empty(); }

    /// The store's text of an error code.
    static std::string describeError(int errorCode);

private:
    struct Answer
    {
        uint64_t frame;
        std::function<void()> run;
    };

    void later(int frames, std::function<void()> run);
    StoreCatalogue::Outcome outcomeOf(const std::string& productId, int& errorCode) const;
    StoreTransaction* find(const std::string& transactionId);
    /// Moves a transaction to `state`, saves the queue and tells the observers.
    void settle(const std::string& transactionId, StoreTransaction::State state, int errorCode);
    void notify(const std::function<void(StoreObserver*)>& call);
    void load();
    /// False (logged) when the queue could not be written, or when the damaged queue file it was loaded from
    /// still cannot be kept aside.
    bool save();

    StoreCatalogue m_catalogue;
    StoreCatalogue m_original;
    std::optional<StoreCatalogue::Outcome> m_outcome;
    int m_outcomeError = 0;
    std::string m_stateFile;
    std::string m_receiptKey;
    /// The damaged queue file read at start, while it waits to be kept aside.
    std::optional<DamagedFile> m_damaged;
    std::vector<StoreObserver*> m_observers;
    std::vector<StoreTransaction> m_queue;
    std::vector<Answer> m_pending;
    uint64_t m_frame = 0;
    int64_t m_nextTransaction = 1;
};

} // namespace engine
