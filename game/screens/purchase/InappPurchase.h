#pragma once

#include "game/services/StoreObserver.h"
#include "game/services/StoreProduct.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine
{
class LocalStore;
}
class InAppManagerDelegate;

/// The purchase component between the shop and the store: price requests,
/// purchases and restores, and the one delegate that hears the outcomes.
///
/// Paid gold is credited here, not by the shop: for a purchased or restored
/// transaction the receipt is checked (signature, transaction, product), a
/// transaction already credited is never credited again, then the gold is
/// credited and saved (PaidGold), then the transaction is finished, then the
/// delegate hears `purchased`. A kill at any point therefore credits the
/// transaction exactly once after the restart. Without a delegate the
/// transactions wait unfinished and come again when one is set.
///
/// Made on first use; lives until the process ends (`resetShared` drops it
/// earlier, for tests). Main thread only.
class InappPurchase final : public engine::StoreObserver
{
public:
    /// Points of the crediting order, for tests that stop the process there.
    enum class CreditStep
    {
        BEFORE_CREDIT,
        AFTER_SAVE,
        AFTER_FINISH,
    };
    /// Shows an alert with one "OK" button; `onOk` runs when it is tapped.
    using AlertPresenter =
        std::function<void(const std::string& title, const std::string& message, std::function<void()> onOk)>;

    static InappPurchase* sharedInappPurchase();
    /// Drops the shared object (tests): it stops observing its store.
    static void resetShared();
    /// Clears the delegate when it is `delegate` (called as a delegate is destroyed).
    static void forgetDelegate(const InAppManagerDelegate* delegate);

    /// The store (not owned; null: none, every request is canceled).
    void setStore(engine::LocalStore* store);
    engine::LocalStore* getStore() const { return m_store; }
    /// The secret receipts are signed with; never logged.
    void setReceiptKey(const std::string& key) { m_receiptKey = key; }
    /// Replaces the engine's alert (null restores it).
    void setAlertPresenter(AlertPresenter presenter) { m_alertPresenter = std::move(presenter); }
    void setCreditStepHook(std::function<void(CreditStep)> hook) { m_creditStepHook = std::move(hook); }

    /// Stores the delegate (not owned; null: none). A delegate also starts the
    /// observing, so paid transactions left unfinished (by a kill, or for want
    /// of a delegate) reach it.
    void addDelegate(InAppManagerDelegate* delegate);
    InAppManagerDelegate* getDelegate() const { return m_Delegate; }
    bool getPurchasingFlg() const { return mPurchasingFlg; }

    /// Price request for the five gold packs: the price list goes to
    /// GameSettings::setKakakuList in pack order, then `loadDone`.
    void requestItemList();
    /// Purchase of one product.
    void requestPurchasing(const std::string& productId);
    /// Asks the store to restore completed transactions.
    void restoreItem();

    void updatedTransactions(const std::vector<engine::StoreTransaction>& transactions) override;
    void removedTransactions(const std::vector<engine::StoreTransaction>& transactions) override;
    void restoreCompletedTransactionsFinished(const std::vector<engine::StoreTransaction>& queue) override;
    void restoreCompletedTransactionsFailed(int errorCode, const std::string& description) override;

private:
    // Only the shared slot makes and deletes it.
    friend struct std::default_delete<InappPurchase>;
    InappPurchase() = default;
    ~InappPurchase();

    void productsReceived(bool purchasing, const std::vector<engine::StoreProduct>& products);
    void requestFailed(const std::string& description);
    void transactionPaid(const engine::StoreTransaction& transaction);
    void transactionFailed(const engine::StoreTransaction& transaction);
    bool receiptHolds(const engine::StoreTransaction& transaction) const;
    void finish(const engine::StoreTransaction& transaction);
    void observe();
    void canceled();
    void alert(const char* titleKey, const std::string& message, std::function<void()> onOk = nullptr);
    void step(CreditStep point);

    InAppManagerDelegate* m_Delegate = nullptr;
    bool mPurchasingFlg = false;
    engine::LocalStore* m_store = nullptr;
    std::string m_receiptKey;
    AlertPresenter m_alertPresenter;
    std::function<void(CreditStep)> m_creditStepHook;
    /// Transactions left unfinished for want of a delegate.
    bool m_waiting = false;
    /// Credited in memory, but the save failed: finished only once a save succeeds.
    std::set<std::string> m_unsaved;
};
