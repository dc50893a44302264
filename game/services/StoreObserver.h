#pragma once

#include "game/services/StoreTransaction.h"

#include <string>
#include <vector>

namespace engine
{

/// Receives the payment queue's news from LocalStore, on the main thread.
class StoreObserver
{
public:
    /// Transactions that changed state, in queue order.
    virtual void updatedTransactions(const std::vector<StoreTransaction>& transactions) = 0;
    /// Finished transactions that left the queue.
    virtual void removedTransactions(const std::vector<StoreTransaction>& transactions) = 0;
    /// A restore ended; `queue` is the queue's transactions at that moment.
    virtual void restoreCompletedTransactionsFinished(const std::vector<StoreTransaction>& queue) = 0;
    virtual void restoreCompletedTransactionsFailed(int errorCode, const std::string& description) = 0;

protected:
    ~StoreObserver() = default;
};

} // namespace engine
