#pragma once

#include <string>

namespace engine
{

/// One payment in the store's queue. States keep the store's numbering.
struct StoreTransaction
{
    enum class State
    {
        PURCHASING = 0,
        PURCHASED = 1,
        FAILED = 2,
        RESTORED = 3,
        DEFERRED = 4,
    };

    /// The store's error codes of a failed transaction.
    enum ErrorCode
    {
        ERROR_UNKNOWN = 0,
        ERROR_CLIENT_INVALID = 1,
        ERROR_PAYMENT_CANCELLED = 2,
        ERROR_PAYMENT_INVALID = 3,
        ERROR_PAYMENT_NOT_ALLOWED = 4,
    };

    std::string transactionIdentifier;
    std::string productIdentifier;
    State state = State::PURCHASING;
    /// Set for FAILED only.
    int errorCode = ERROR_UNKNOWN;
    std::string errorDescription;
    /// The store's signed statement of the payment (PURCHASED and RESTORED),
    /// checked with StoreReceipt.
    std::string receipt;
};

} // namespace engine
