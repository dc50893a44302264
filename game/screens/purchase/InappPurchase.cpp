/*
 * Runs the store requests and transaction handling for paid gold through one shared object. Price
 * and purchase requests go to the LocalStore with callbacks into productsReceived or
 * requestFailed. The store then calls the StoreObserver overrides, which pass each ended
 * transaction to transactionPaid or transactionFailed, but only while a delegate is set.
 * transactionPaid checks the receipt, skips ids already credited, credits and saves gold through
 * PaidGold, finishes the transaction and only then tells the delegate. m_waiting and m_unsaved
 * carry state between calls when no delegate is set or a save fails; alerts go through a
 * replaceable presenter, and step exposes the crediting points to a hook.
 */
#include "game/screens/purchase/InappPurchase.h"

#include "engine/core/Log.h"
#include "engine/core/__Array.h"
#include "engine/ui/alerts/DVLAlertAction.h"
#include "engine/ui/alerts/DVLAlertController.h"

#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/data/Kakaku.h"
#include "game/data/PaidGold.h"
#include "game/screens/purchase/InAppManagerDelegate.h"
#include "game/services/LocalStore.h"
#include "game/services/PriceFormatter.h"
#include "game/services/StoreReceipt.h"

#include <algorithm>
#include <memory>

namespace
{

using engine::StoreTransaction;
using State = StoreTransaction::State;

// The one instance: sharedInappPurchase creates it lazily, and it is destroyed by resetShared or
// at process exit, where its destructor stops observing the store.
std::unique_ptr<InappPurchase> s_shared;

// With no platform the text is empty, so the alert then shows an empty title or message.
std::string localized(const char* key)
{
    GSUtilPlatform* platform = GSUtilIOS::getPlatform();
    return platform ? platform->localizedString(key) : std::string();
}

// The fallback alert has a single OK button, and onOk runs only when it was given.
void presentEngineAlert(const std::string& title, const std::string& message, std::function<void()> onOk)
{
    engine::DVLAlertController* alert = engine::DVLAlertController::alertControllerWithTitle(title, message, 0);
    alert->addAction(engine::DVLAlertAction::actionWithTitle("OK", engine::DVLAlertAction::STYLE_DEFAULT,
                                                             [onOk](engine::DVLAlertAction*)
                                                             {
                                                                 if (onOk)
                                                                     onOk();
                                                             }));
    alert->present();
}

} // namespace

InappPurchase* InappPurchase::sharedInappPurchase()
{
    if (!s_shared)
        s_shared.reset(new InappPurchase());
    return s_shared.get();
}

void InappPurchase::resetShared()
{
    s_shared.reset();
}

// Static, so a destructor can call it without creating the shared object. It clears only when this
// exact delegate is current, so a delegate already replaced by another leaves the newer one in
// place.
void InappPurchase::forgetDelegate(const InAppManagerDelegate* delegate)
{
    if (s_shared && s_shared->m_Delegate == delegate)
        s_shared->m_Delegate = nullptr;
}

InappPurchase::~InappPurchase()
{
    // The store must stop calling an observer that is about to be freed.
    if (m_store)
        m_store->removeTransactionObserver(this);
}

void InappPurchase::setStore(engine::LocalStore* store)
{
    // The old store stops observing before it is replaced. The new one is observed only once
    // observe() runs.
    if (m_store)
        m_store->removeTransactionObserver(this);
    m_store = store;
}

void InappPurchase::addDelegate(InAppManagerDelegate* delegate)
{
    m_Delegate = delegate;
    // A null delegate, or no store, is stored and nothing starts observing.
    if (!delegate || !m_store)
        return;
    // What waited for a delegate comes again, as to a new observer; after a
    // restart nothing observes yet, and what a kill left comes the same way.
    if (m_waiting && m_store->isObserving(this))
    {
        m_waiting = false;
        m_store->removeTransactionObserver(this);
    }
    // Starts observing, so any pending transactions reach updatedTransactions and the new
    // delegate.
    observe();
}

void InappPurchase::observe()
{
    if (m_store)
        m_store->addTransactionObserver(this);
}

// With no delegate the outcome goes unheard.
void InappPurchase::canceled()
{
    if (m_Delegate)
        m_Delegate->canceled();
}

// Only the title is looked up as a key. The message is shown as given, so callers pass localized
// or store-provided text.
void InappPurchase::alert(const char* titleKey, const std::string& message, std::function<void()> onOk)
{
    if (m_alertPresenter)
        m_alertPresenter(localized(titleKey), message, std::move(onOk));
    else
        presentEngineAlert(localized(titleKey), message, std::move(onOk));
}

// Does nothing unless a hook was set.
void InappPurchase::step(CreditStep point)
{
    if (m_creditStepHook)
        m_creditStepHook(point);
}

void InappPurchase::requestItemList()
{
    // Marks the last request as a price request; requestPurchasing and restoreItem set the flag to
    // true.
    mPurchasingFlg = false;
    if (!m_store)
    {
        // Without a store the failure is synchronous: the alert and canceled happen before this
        // returns.
        requestFailed("no store");
        return;
    }
    // The answer is read as the request was meant, whatever starts meanwhile.
    m_store->requestProducts(
        PaidGold::consumableIds(),
        [this](const std::vector<engine::StoreProduct>& products, const std::vector<std::string>&)
        { productsReceived(false, products); },
        [this](int, const std::string& description) { requestFailed(description); });
}

void InappPurchase::requestPurchasing(const std::string& productId)
{
    mPurchasingFlg = true;
    // The payments check runs only when a store exists. When payments are off, canceled reaches
    // the delegate before this returns, and KakinLayer::buyTapped relies on that.
    if (m_store && !m_store->canMakePayments())
    {
        alert("error_Title", localized("error_KakinCheck"));
        canceled();
        return;
    }
    if (!m_store)
    {
        requestFailed("no store");
        return;
    }
    // Only the one product is asked for. Its payment is added in productsReceived once the store
    // confirms the product.
    m_store->requestProducts(
        {productId},
        [this](const std::vector<engine::StoreProduct>& products, const std::vector<std::string>&)
        { productsReceived(true, products); },
        [this](int, const std::string& description) { requestFailed(description); });
}

void InappPurchase::restoreItem()
{
    mPurchasingFlg = true;
    // On this path the delegate hears nothing; only the alert shows.
    if (!m_store || !m_store->canMakePayments())
    {
        alert("error_Title", localized("error_KakinCheck"));
        return;
    }
    // Observing starts before the restore, so the restored transactions and the finish callback
    // reach this object.
    observe();
    m_store->restoreCompletedTransactions();
}

void InappPurchase::productsReceived(bool purchasing, const std::vector<engine::StoreProduct>& products)
{
    // Each answer starts observing, so the transactions of an added payment reach
    // updatedTransactions.
    observe();
    if (purchasing)
    {
        // Nothing to buy would leave the shop waiting for ever.
        if (products.empty())
        {
            engine::logWarning("InappPurchase: the store knows no such product");
            alert("error_Title", localized("kakinErr_Unknown"));
            canceled();
            return;
        }
        // One payment is added per product returned; a purchase request asks for a single id.
        for (const engine::StoreProduct& product : products)
            m_store->addPayment(product.productIdentifier);
        return;
    }

    // Pack order: the shop reads the list by position.
    std::vector<engine::StoreProduct> sorted = products;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const engine::StoreProduct& a, const engine::StoreProduct& b)
                     {
                         // A negative packIndex becomes a very large unsigned value and so sorts
                         // after every other index. stable_sort keeps the store's order among
                         // equal indices.
                         const unsigned left = static_cast<unsigned>(PaidGold::packIndex(a.productIdentifier));
                         const unsigned right = static_cast<unsigned>(PaidGold::packIndex(b.productIdentifier));
                         return left < right;
                     });
    // Each Kakaku carries the rounded numeric price, the locale-formatted text and the product id.
    engine::__Array* list = engine::__Array::create();
    for (const engine::StoreProduct& product : sorted)
    {
        auto kakaku = engine::RefPtr<Kakaku>::adopt(new Kakaku());
        kakaku->initWithPrice(engine::PriceFormatter::roundedPrice(product.price),
                              engine::PriceFormatter::format(product.price, product.priceLocale, product.currencyCode));
        kakaku->setProductId(product.productIdentifier);
        list->addObject(kakaku.get());
    }
    // The list is stored before loadDone, as the delegate's contract says.
    GameSettings::getInstance()->setKakakuList(list);
    if (m_Delegate)
        m_Delegate->loadDone();
}

void InappPurchase::requestFailed(const std::string& description)
{
    // The store's description goes only to the log; the player sees a generic alert.
    engine::logWarning("InappPurchase: error: %s", description.c_str());
    alert("error_Title", localized("kakinErr_Unknown"));
    canceled();
}

void InappPurchase::updatedTransactions(const std::vector<StoreTransaction>& transactions)
{
    for (const StoreTransaction& transaction : transactions)
    {
        // Transactions still in progress or deferred are skipped untouched and arrive again in a
        // later update.
        if (transaction.state == State::PURCHASING || transaction.state == State::DEFERRED)
            continue;
        // Without a delegate nothing is finished or credited. m_waiting tells addDelegate to
        // re-observe so the store sends these transactions again.
        if (!m_Delegate)
        {
            engine::logInfo("InappPurchase: transaction %s waits for a delegate",
                            transaction.transactionIdentifier.c_str());
            m_waiting = true;
            continue;
        }
        if (transaction.state == State::FAILED)
            transactionFailed(transaction);
        else
            transactionPaid(transaction);
    }
}

// The receipt must verify with m_receiptKey, and the transaction and product ids it yields must
// both equal the transaction's own. Any mismatch fails the check.
bool InappPurchase::receiptHolds(const StoreTransaction& transaction) const
{
    std::string transactionId;
    std::string productId;
    return engine::StoreReceipt::verify(m_receiptKey, transaction.receipt, transactionId, productId) &&
           transactionId == transaction.transactionIdentifier && productId == transaction.productIdentifier;
}

void InappPurchase::finish(const StoreTransaction& transaction)
{
    if (m_store)
        m_store->finishTransaction(transaction.transactionIdentifier);
}

void InappPurchase::transactionPaid(const StoreTransaction& transaction)
{
    const std::string& id = transaction.transactionIdentifier;
    const std::string& product = transaction.productIdentifier;
    // A bad receipt is finished so the store stops sending it back. No gold is credited, and the
    // delegate hears canceled.
    if (!receiptHolds(transaction))
    {
        engine::logError("InappPurchase: transaction %s for %s has a bad receipt and is finished without gold",
                         id.c_str(), product.c_str());
        finish(transaction);
        canceled();
        return;
    }
    if (PaidGold::isCredited(id))
    {
        // The credit exists but its save failed earlier, so the save is retried first. If it fails
        // again, the method returns with the transaction unfinished and unreported, so it comes
        // back again later.
        if (m_unsaved.count(id))
        {
            if (!GameSettings::getInstance()->save())
                return;
            m_unsaved.erase(id);
        }
        engine::logInfo("InappPurchase: transaction %s was credited before; finished", id.c_str());
        finish(transaction);
        // A transaction credited before is reported as canceled, not purchased, so the player sees
        // no second purchase.
        canceled();
        return;
    }
    const int gold = PaidGold::goldFor(product);
    // A product with no known gold amount is finished and canceled without a credit.
    if (gold < 0)
    {
        finish(transaction);
        canceled();
        return;
    }
    step(CreditStep::BEFORE_CREDIT);
    if (!PaidGold::credit(id, product, gold))
    {
        // Finished only once the credit is on disk; the gold shows meanwhile.
        m_unsaved.insert(id);
        m_Delegate->purchased(product);
        return;
    }
    // The order is: credit and save, then finish, then report. A stop after the save leaves a
    // credited, unfinished transaction, which the isCredited branch finishes without paying again.
    step(CreditStep::AFTER_SAVE);
    finish(transaction);
    step(CreditStep::AFTER_FINISH);
    if (m_Delegate)
        m_Delegate->purchased(product);
}

void InappPurchase::transactionFailed(const StoreTransaction& transaction)
{
    // The delegate hears canceled first. For an unknown error the alert's OK starts a restore.
    canceled();
    finish(transaction);
    if (transaction.errorCode == StoreTransaction::ERROR_UNKNOWN)
        alert("kakinErr_Unknown", transaction.errorDescription, [this] { restoreItem(); });
}

// Any removal stops observing until the next observe(): a product answer, a restore, or a new
// delegate.
void InappPurchase::removedTransactions(const std::vector<StoreTransaction>&)
{
    if (m_store)
        m_store->removeTransactionObserver(this);
}

void InappPurchase::restoreCompletedTransactionsFinished(const std::vector<StoreTransaction>& queue)
{
    // If the restored queue holds the non-consumable product, only that transaction is finished
    // and no alert shows. Otherwise the others are finished selectively and the restore-failure
    // alert shows. Both paths end with canceled.
    const std::string nonConsumable = PaidGold::nonConsumableId();
    auto found = std::find_if(queue.begin(), queue.end(),
                              [&nonConsumable](const StoreTransaction& each)
                              { return each.productIdentifier == nonConsumable; });
    if (found != queue.end())
    {
        finish(*found);
    }
    else
    {
        for (const StoreTransaction& each : queue)
        {
            // Paid but not yet credited (no delegate, failed save): finishing it would lose the gold.
            if (each.state == State::PURCHASING)
                continue;
            // For example, a PURCHASED transaction that is credited and not in m_unsaved is
            // finished. One not yet credited, or whose save is pending, is kept for
            // transactionPaid.
            const bool paid = each.state == State::PURCHASED || each.state == State::RESTORED;
            if (paid &&
                (!PaidGold::isCredited(each.transactionIdentifier) || m_unsaved.count(each.transactionIdentifier)))
                continue;
            finish(each);
        }
        alert("error_Title", localized("restorefail"));
    }
    canceled();
}

void InappPurchase::restoreCompletedTransactionsFailed(int, const std::string& description)
{
    // The store's own description is the message, shown without localizing.
    alert("error_Title", description);
    canceled();
}
