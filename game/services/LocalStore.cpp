/*
 * Answers product requests, payments and restores from a StoreCatalogue, each after the
 * catalogue's number of frames, as callbacks that later queues and update runs; update must
 * therefore be called each frame for any answer to arrive. Payments and restores become
 * transactions in one queue. After each change the queue is written as a property list to the
 * state file, and load reads it back at construction. Paid and restored transactions carry a
 * receipt signed with the receipt key. Observers hear each change through notify, and an entry
 * stays queued until finishTransaction removes it.
 */
#include "game/services/LocalStore.h"

#include "engine/core/Clock.h"
#include "engine/core/DamagedFile.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/PropertyList.h"
#include "engine/core/Value.h"

#include "game/services/StoreReceipt.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace engine
{

namespace
{

using State = StoreTransaction::State;
using Outcome = StoreCatalogue::Outcome;

// Not the store's error domain: a request that never reached it.
constexpr int kUnreachable = -1009;

// Error texts for a paid or restored transaction that save could not write; the payment or restore
// is then reported as failed.
const char* const kNotRecorded = "The store could not record the payment, so it was not taken.";
const char* const kNotRecordedRestore = "The store could not record the restored purchases.";

const char* stateName(State state)
{
    switch (state)
    {
    case State::PURCHASING:
        return "purchasing";
    case State::PURCHASED:
        return "purchased";
    case State::FAILED:
        return "failed";
    case State::RESTORED:
        return "restored";
    case State::DEFERRED:
        return "deferred";
    }
    return "?";
}

// What load does with one saved entry: Kept goes back into the queue, Unanswered is dropped
// quietly, and Broken also marks the file damaged.
enum class Entry
{
    Kept,
    Unanswered,
    Broken,
};

// One saved transaction. With a receipt key (a damaged file), a paid or restored one is kept only when its
// receipt still verifies for its own id and product.
Entry readTransaction(const ValueMap& fields, const std::string& receiptKey, StoreTransaction& transaction)
{
    auto text = [&fields](const char* key)
    {
        auto found = fields.find(key);
        return found == fields.end() ? std::string() : found->second.asString();
    };
    transaction.transactionIdentifier = text("id");
    transaction.productIdentifier = text("product");
    // atoi gives 0 for a missing or non-numeric state, so such an entry reads as unanswered, not
    // broken; only an empty id or a state beyond DEFERRED is broken.
    const int number = std::atoi(text("state").c_str());
    if (transaction.transactionIdentifier.empty() || number < 0 || number > static_cast<int>(State::DEFERRED))
        return Entry::Broken;
    if (number == 0)
        return Entry::Unanswered;
    transaction.state = static_cast<State>(number);
    transaction.errorCode = std::atoi(text("errorCode").c_str());
    transaction.errorDescription = text("errorDescription");
    transaction.receipt = text("receipt");
    // Failed and deferred entries are never checked; with an empty key nothing is checked, and
    // load passes the key only for a damaged file.
    if (!receiptKey.empty() && (transaction.state == State::PURCHASED || transaction.state == State::RESTORED))
    {
        std::string signedId;
        std::string signedProduct;
        if (!StoreReceipt::verify(receiptKey, transaction.receipt, signedId, signedProduct) ||
            signedId != transaction.transactionIdentifier || signedProduct != transaction.productIdentifier)
            return Entry::Broken;
    }
    return Entry::Kept;
}

// The transactions of a queue file that no longer parses as a whole. Each one is a flat <dict>, so every
// innermost <dict> that still parses on its own is one.
std::vector<ValueMap> salvageEntries(const std::string& text)
{
    static const std::string kOpen = "<dict>";
    static const std::string kClose = "</dict>";
    std::vector<ValueMap> entries;
    size_t open = text.find(kOpen);
    while (open != std::string::npos)
    {
        const size_t next = text.find(kOpen, open + kOpen.size());
        const size_t close = text.find(kClose, open);
        if (close == std::string::npos)
            break;
        // A <dict> is innermost when it closes before the next one opens. Example: in
        // "<dict>x<dict>a</dict></dict><dict>b</dict>" the outer one is passed over, and the "a"
        // and "b" dicts are each parsed alone. An opening with no closing after it ends the scan.
        if (next == std::string::npos || close < next)
        {
            Value entry;
            const size_t size = close + kClose.size() - open;
            // A piece that does not parse, or is not a map, is left out without ending the scan.
            if (PropertyList::parse(text.data() + open, size, entry) && entry.getType() == Value::Type::MAP)
                entries.push_back(std::move(entry.asValueMap()));
        }
        open = next;
    }
    return entries;
}

// The id counter of a queue file that no longer parses as a whole; 0 when it cannot be found.
int64_t salvageNext(const std::string& text)
{
    static const std::string kKey = "<key>next</key>";
    static const std::string kInteger = "<integer>";
    const size_t key = text.find(kKey);
    const size_t value = key == std::string::npos ? key : text.find(kInteger, key + kKey.size());
    // Only white space may stand between the key and its integer; otherwise the counter is taken
    // as lost.
    if (value == std::string::npos || text.find_first_not_of(" \t\r\n", key + kKey.size()) != value)
        return 0;
    const long long next = std::strtoll(text.c_str() + value + kInteger.size(), nullptr, 10);
    // Only values from 1 to just under INT_MAX count, which save can write back as an int.
    return next > 0 && next < std::numeric_limits<int>::max() ? next : 0;
}

// The number after the '-' of a transaction id ("<seconds>-<n>"); 0 when it has none or it is out of range.
int64_t sequenceOf(const std::string& transactionId)
{
    // The last '-' is taken. Example: "<seconds>-42" gives 42; an id without a '-', or with 0, a
    // negative or an oversized number after it, gives 0.
    const size_t dash = transactionId.rfind('-');
    if (dash == std::string::npos)
        return 0;
    const long long sequence = std::strtoll(transactionId.c_str() + dash + 1, nullptr, 10);
    return sequence > 0 && sequence < std::numeric_limits<int>::max() ? sequence : 0;
}

} // namespace

LocalStore::LocalStore(StoreCatalogue catalogue, std::string stateFile, std::string receiptKey)
    : m_catalogue(std::move(catalogue)), m_stateFile(std::move(stateFile)), m_receiptKey(std::move(receiptKey))
{
    // The catalogue as constructed, which resetToCatalogue puts back after m_catalogue has been
    // changed.
    m_original = m_catalogue;
    // The queue is read once, here; later changes made to the file from outside are not seen.
    load();
}

// An outcome set here overrides every product's own outcome and error, though not an absent
// product's MISSING; setting MISSING itself hides every product.
void LocalStore::setOutcome(StoreCatalogue::Outcome outcome, int errorCode)
{
    m_outcome = outcome;
    m_outcomeError = errorCode;
}

void LocalStore::resetToCatalogue()
{
    // Only the catalogue and the override go back; the queue and any answers already pending stay.
    m_catalogue = m_original;
    m_outcome.reset();
    m_outcomeError = 0;
}

std::string LocalStore::describeError(int errorCode)
{
    switch (errorCode)
    {
    case StoreTransaction::ERROR_UNKNOWN:
        return "The store could not complete the payment.";
    case StoreTransaction::ERROR_CLIENT_INVALID:
        return "This account may not make payments.";
    case StoreTransaction::ERROR_PAYMENT_CANCELLED:
        return "The payment was cancelled.";
    case StoreTransaction::ERROR_PAYMENT_INVALID:
        return "The product is not on sale.";
    case StoreTransaction::ERROR_PAYMENT_NOT_ALLOWED:
        return "Payments are not allowed on this device.";
    case kUnreachable:
        return "The store cannot be reached.";
    default:
        return "The store reported error " + std::to_string(errorCode) + ".";
    }
}

void LocalStore::later(int frames, std::function<void()> run)
{
    // Fewer than one frame counts as one, so an answer never runs inside the call that queues it.
    // Example: at frame 10, later(0, f) and later(1, g) both run at the next update, f first.
    m_pending.push_back({m_frame + static_cast<uint64_t>(std::max(1, frames)), std::move(run)});
}

void LocalStore::update(float)
{
    ++m_frame;
    // Answers may queue further answers: run only those due now, in order.
    std::vector<Answer> due;
    // stable_partition keeps the waiting answers in front and the due ones behind, in queue order.
    // Moving the due ones out first means an answer queued while they run lands in m_pending for a
    // later frame, and erasing only the moved range leaves it there.
    auto split = std::stable_partition(m_pending.begin(), m_pending.end(),
                                       [this](const Answer& answer) { return answer.frame > m_frame; });
    std::move(split, m_pending.end(), std::back_inserter(due));
    m_pending.erase(split, m_pending.end());
    for (Answer& answer : due)
        answer.run();
}

StoreCatalogue::Outcome LocalStore::outcomeOf(const std::string& productId, int& errorCode) const
{
    // An absent product is MISSING whatever the override, and its error code is 0.
    const StoreCatalogue::Product* product = m_catalogue.find(productId);
    if (!product)
    {
        errorCode = 0;
        return Outcome::MISSING;
    }
    if (m_outcome)
    {
        errorCode = m_outcomeError;
        return *m_outcome;
    }
    errorCode = product->errorCode;
    return product->outcome;
}

void LocalStore::requestProducts(const std::vector<std::string>& productIds, ProductsHandler done,
                                 FailureHandler failed)
{
    later(m_catalogue.answerFrames,
          [this, productIds, done = std::move(done), failed = std::move(failed)]
          {
              // An unreachable store calls only failed, and done never runs; either handler may be
              // empty.
              if (!m_catalogue.reachable)
              {
                  if (failed)
                      failed(kUnreachable, describeError(kUnreachable));
                  return;
              }
              std::vector<StoreProduct> products;
              // Products come in the catalogue's answer order, each once, and only those requested
              // and not MISSING; each requested id left out goes to invalid, once for each time it
              // was asked for.
              for (const StoreCatalogue::Product* each : m_catalogue.answerOrder())
              {
                  const std::string& id = each->product.productIdentifier;
                  int code = 0;
                  if (outcomeOf(id, code) != Outcome::MISSING &&
                      std::find(productIds.begin(), productIds.end(), id) != productIds.end())
                      products.push_back(each->product);
              }
              std::vector<std::string> invalid;
              for (const std::string& id : productIds)
              {
                  if (std::none_of(products.begin(), products.end(),
                                   [&id](const StoreProduct& product) { return product.productIdentifier == id; }))
                      invalid.push_back(id);
              }
              if (done)
                  done(products, invalid);
          });
}

void LocalStore::addTransactionObserver(StoreObserver* observer)
{
    // A null or already added observer is ignored.
    if (!observer || isObserving(observer))
        return;
    m_observers.push_back(observer);
    // A new observer hears of what is still unfinished, as at a start.
    later(m_catalogue.answerFrames,
          [this, observer]
          {
              // The replay is dropped if the observer was removed in the meantime. It lists the
              // queue as it stands when the answer runs, leaving out purchasing entries.
              if (!isObserving(observer))
                  return;
              std::vector<StoreTransaction> open;
              for (const StoreTransaction& each : m_queue)
              {
                  if (each.state != State::PURCHASING)
                      open.push_back(each);
              }
              if (!open.empty())
                  observer->updatedTransactions(open);
          });
}

void LocalStore::removeTransactionObserver(StoreObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

bool LocalStore::isObserving(const StoreObserver* observer) const
{
    return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
}

// An observer added while the call runs is not told this time.
void LocalStore::notify(const std::function<void(StoreObserver*)>& call)
{
    // An observer may remove itself, or another one, while it is told.
    const std::vector<StoreObserver*> observers = m_observers;
    for (StoreObserver* observer : observers)
    {
        if (isObserving(observer))
            call(observer);
    }
}

// The pointer points into m_queue and stays valid only until the queue next grows or loses an
// entry.
StoreTransaction* LocalStore::find(const std::string& transactionId)
{
    for (StoreTransaction& each : m_queue)
    {
        if (each.transactionIdentifier == transactionId)
            return &each;
    }
    return nullptr;
}

void LocalStore::addPayment(const std::string& productId)
{
    timeval now{};
    Clock::now(&now);
    StoreTransaction transaction;
    // Ids are the current seconds, a '-' and the counter; the counter is saved with the queue, so
    // it carries on after a restart.
    transaction.transactionIdentifier =
        std::to_string(static_cast<long long>(now.tv_sec)) + "-" + std::to_string(m_nextTransaction++);
    transaction.productIdentifier = productId;
    m_queue.push_back(transaction);
    // The payment is written while still unanswered; load drops such an entry after a restart.
    save();
    logInfo("LocalStore: payment %s for %s added", transaction.transactionIdentifier.c_str(), productId.c_str());

    const std::string id = transaction.transactionIdentifier;
    // Observers first hear of the payment as it was added, answerFrames after the call; the
    // settlement follows at twice that.
    later(m_catalogue.answerFrames, [this, transaction]
          { notify([&](StoreObserver* observer) { observer->updatedTransactions({transaction}); }); });

    int code = 0;
    Outcome outcome = outcomeOf(productId, code);
    // Payments not being allowed overrides every outcome, and an absent product fails as an
    // invalid payment.
    if (!m_catalogue.paymentsAllowed)
    {
        outcome = Outcome::FAILED;
        code = StoreTransaction::ERROR_PAYMENT_NOT_ALLOWED;
    }
    else if (outcome == Outcome::MISSING)
    {
        outcome = Outcome::FAILED;
        code = StoreTransaction::ERROR_PAYMENT_INVALID;
    }
    const int frames = m_catalogue.answerFrames * 2;
    switch (outcome)
    {
    case Outcome::PURCHASED:
        later(frames, [this, id] { settle(id, State::PURCHASED, 0); });
        break;
    case Outcome::CANCELLED:
        later(frames, [this, id] { settle(id, State::FAILED, StoreTransaction::ERROR_PAYMENT_CANCELLED); });
        break;
    case Outcome::FAILED:
    case Outcome::MISSING:
        later(frames, [this, id, code] { settle(id, State::FAILED, code); });
        break;
    case Outcome::DEFERRED_PURCHASED:
    case Outcome::DEFERRED_FAILED:
        // A deferred payment turns DEFERRED at 2n frames and settles at 4n. Example: answerFrames
        // 3 gives the first notice at frame 3, DEFERRED at 6 and the final state at 12; with
        // answerFrames 0, the notice and a direct settlement both run on the next update, the
        // notice first.
        later(frames,
              [this, id, outcome, code, frames]
              {
                  settle(id, State::DEFERRED, 0);
                  if (outcome == Outcome::DEFERRED_PURCHASED)
                      later(frames, [this, id] { settle(id, State::PURCHASED, 0); });
                  else
                      later(frames, [this, id, code] { settle(id, State::FAILED, code); });
              });
        break;
    }
}

void LocalStore::settle(const std::string& transactionId, StoreTransaction::State state, int errorCode)
{
    // An id no longer in the queue, such as one already finished, is ignored.
    StoreTransaction* transaction = find(transactionId);
    if (!transaction)
        return;
    transaction->state = state;
    // Only a failed transaction keeps an error code and text; a paid or restored one gets a
    // freshly signed receipt.
    transaction->errorCode = state == State::FAILED ? errorCode : 0;
    transaction->errorDescription = state == State::FAILED ? describeError(errorCode) : std::string();
    const bool paid = state == State::PURCHASED || state == State::RESTORED;
    if (paid)
        transaction->receipt =
            StoreReceipt::sign(m_receiptKey, transaction->transactionIdentifier, transaction->productIdentifier);
    // Written before anyone hears of it: a kill from here on finds it again. A payment the queue cannot hold
    // would be neither credited nor offered again after a restart, so it is refused instead.
    if (!save() && paid)
    {
        logWarning("LocalStore: transaction %s for %s cannot be recorded; the payment is refused",
                   transactionId.c_str(), transaction->productIdentifier.c_str());
        state = State::FAILED;
        transaction->state = state;
        transaction->errorCode = StoreTransaction::ERROR_UNKNOWN;
        transaction->errorDescription = kNotRecorded;
        transaction->receipt.clear();
        save();
    }
    logInfo("LocalStore: transaction %s for %s %s", transactionId.c_str(), transaction->productIdentifier.c_str(),
            stateName(state));
    // Observers get a copy: one may finish the transaction while it is told, which erases the
    // queue entry that transaction points at.
    const StoreTransaction copy = *transaction;
    notify([&](StoreObserver* observer) { observer->updatedTransactions({copy}); });
}

void LocalStore::finishTransaction(const std::string& transactionId)
{
    StoreTransaction* transaction = find(transactionId);
    if (!transaction)
        return;
    // A transaction still purchasing cannot be finished; a deferred one can, and its later settle
    // then finds no entry and does nothing.
    if (transaction->state == State::PURCHASING)
    {
        logWarning("LocalStore: transaction %s is still purchasing and cannot be finished", transactionId.c_str());
        return;
    }
    const StoreTransaction removed = *transaction;
    m_queue.erase(m_queue.begin() + (transaction - m_queue.data()));
    save();
    logInfo("LocalStore: transaction %s finished", transactionId.c_str());
    // The removal is announced on the next update, after the file no longer holds the entry.
    later(1, [this, removed] { notify([&](StoreObserver* observer) { observer->removedTransactions({removed}); }); });
}

void LocalStore::restoreCompletedTransactions()
{
    later(m_catalogue.answerFrames,
          [this]
          {
              if (!m_catalogue.reachable)
              {
                  notify([](StoreObserver* observer)
                         { observer->restoreCompletedTransactionsFailed(kUnreachable, describeError(kUnreachable)); });
                  return;
              }
              timeval now{};
              Clock::now(&now);
              std::vector<StoreTransaction> restored;
              // Each restorable product gets a new transaction with a fresh id and a signed
              // receipt, appended at the end of the queue.
              for (const std::string& productId : m_catalogue.restorable)
              {
                  StoreTransaction transaction;
                  transaction.transactionIdentifier =
                      std::to_string(static_cast<long long>(now.tv_sec)) + "-" + std::to_string(m_nextTransaction++);
                  transaction.productIdentifier = productId;
                  transaction.state = State::RESTORED;
                  transaction.receipt = StoreReceipt::sign(m_receiptKey, transaction.transactionIdentifier, productId);
                  m_queue.push_back(transaction);
                  restored.push_back(transaction);
              }
              // When the write fails, the new entries are still the last ones in the queue, so
              // cutting that many off removes exactly them. With nothing restored, a failed write
              // does not stop the answer.
              if (!save() && !restored.empty())
              {
                  // Restored transactions the queue cannot hold are not handed out.
                  m_queue.resize(m_queue.size() - restored.size());
                  logWarning("LocalStore: %zu restored transactions cannot be recorded; the restore failed",
                             restored.size());
                  notify(
                      [](StoreObserver* observer) {
                          observer->restoreCompletedTransactionsFailed(StoreTransaction::ERROR_UNKNOWN,
                                                                       kNotRecordedRestore);
                      });
                  return;
              }
              logInfo("LocalStore: %zu transactions restored", restored.size());
              // The queue as the restore left it: finishing takes effect after this answer.
              const std::vector<StoreTransaction> queue = m_queue;
              if (!restored.empty())
                  notify([&](StoreObserver* observer) { observer->updatedTransactions(restored); });
              // Observers hear of the restored transactions first, then of the finish with the
              // whole queue, older unfinished entries included.
              notify([&](StoreObserver* observer) { observer->restoreCompletedTransactionsFinished(queue); });
          });
}

void LocalStore::load()
{
    // An empty file name keeps the queue in memory only; save then reports success without
    // writing.
    if (m_stateFile.empty())
        return;
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(m_stateFile))
        return;
    const Data data = files->getDataFromFile(m_stateFile);
    const std::string text = data.isNull() ? std::string()
                                           : std::string(reinterpret_cast<const char*>(data.getBytes()),
                                                         static_cast<size_t>(data.getSize()));
    Value root;
    std::vector<ValueMap> entries;
    // A file that fails to parse, or whose root is not a map, is salvaged piece by piece.
    bool damaged = !PropertyList::parse(text.data(), text.size(), root) || root.getType() != Value::Type::MAP;
    if (damaged)
    {
        entries = salvageEntries(text);
        m_nextTransaction = std::max<int64_t>(1, salvageNext(text));
    }
    else
    {
        const ValueMap& state = root.asValueMap();
        auto next = state.find("next");
        if (next != state.end())
            m_nextTransaction = std::max(1, next->second.asInt());
        auto list = state.find("transactions");
        // A well-formed file still counts as damaged when its list is missing or holds anything
        // but maps.
        damaged = list == state.end() || list->second.getType() != Value::Type::VECTOR;
        if (!damaged)
        {
            for (const Value& item : list->second.asValueVector())
            {
                if (item.getType() == Value::Type::MAP)
                    entries.push_back(item.asValueMap());
                else
                    damaged = true;
            }
        }
    }
    // Receipts are checked only when the file was found damaged before its entries were read; a
    // Broken entry found below marks the file damaged without changing that.
    const bool salvaged = damaged;
    for (const ValueMap& fields : entries)
    {
        StoreTransaction transaction;
        switch (readTransaction(fields, salvaged ? m_receiptKey : std::string(), transaction))
        {
        case Entry::Kept:
            m_queue.push_back(transaction);
            // The counter is raised past every kept id's number, so a new id does not take the
            // number of a kept one. Example: a counter of 5 and a kept "<seconds>-9" give 10.
            m_nextTransaction = std::max(m_nextTransaction, sequenceOf(transaction.transactionIdentifier) + 1);
            break;
        case Entry::Unanswered:
            break; // an unanswered payment sheet does not survive a restart
        case Entry::Broken:
            damaged = true;
            break;
        }
    }
    if (damaged)
    {
        // Kept aside, and the transactions that still hold written back at once: the next write of the queue
        // would otherwise erase what may be recovered from the file, and a paid one would never be credited.
        // While it cannot be kept, nothing is written over it.
        m_damaged.emplace(m_stateFile,
                          KeepAsideWords{"LocalStore", LogLevel::Warning, "LocalStore: " + m_stateFile + " is damaged",
                                         std::to_string(m_queue.size()) + " transactions recovered",
                                         "{damage}; kept as {to}{before}, {goingOn}",
                                         " (the copy kept there before moved to {earlier})"});
        // Once the damaged file is set aside, the guard is cleared and the recovered queue is
        // written at once. When setting it aside fails, the guard stays, and each later save first
        // asks keepBeforeWrite and is refused while that fails.
        if (m_damaged->setAside())
        {
            m_damaged.reset();
            save();
        }
    }
    logInfo("LocalStore: %zu unfinished transactions from the last run", m_queue.size());
}

bool LocalStore::save()
{
    if (m_stateFile.empty())
        return true;
    // While a damaged file has not been set aside, nothing is written and the caller gets false;
    // settle and restore turn that into a refused payment or a failed restore.
    if (m_damaged && !m_damaged->keepBeforeWrite())
    {
        logError("LocalStore: cannot write the transaction queue to %s: %s", m_stateFile.c_str(),
                 m_damaged->refusal().c_str());
        return false;
    }
    m_damaged.reset();
    // Each write replaces the whole file with the full queue and the counter.
    ValueVector list;
    for (const StoreTransaction& each : m_queue)
    {
        list.push_back(Value(ValueMap{
            {"id", Value(each.transactionIdentifier)},
            {"product", Value(each.productIdentifier)},
            {"state", Value(static_cast<int>(each.state))},
            {"errorCode", Value(each.errorCode)},
            {"errorDescription", Value(each.errorDescription)},
            {"receipt", Value(each.receipt)},
        }));
    }
    // These keys are the ones load and readTransaction read back; the counter is written as an
    // int.
    ValueMap state{{"next", Value(static_cast<int>(m_nextTransaction))}, {"transactions", Value(list)}};
    if (FileUtils::getInstance()->writeValueMapToFile(state, m_stateFile))
        return true;
    logError("LocalStore: cannot write the transaction queue to %s", m_stateFile.c_str());
    return false;
}

} // namespace engine
