#pragma once

#include <string>

namespace engine
{

/// The store's signed statement that a transaction paid for a product:
/// "<transaction>|<product>|<hex HMAC-SHA256 of the first two fields>".
/// The key is a secret from the services settings; it is never logged.
class StoreReceipt
{
public:
    /// Empty when `key` is empty or a field holds a '|'.
    static std::string sign(const std::string& key, const std::string& transactionId, const std::string& productId);

    /// True when `receipt` carries a valid signature under `key` (constant-time
    /// compare); fills the two fields. False for an empty key.
    static bool verify(const std::string& key, const std::string& receipt, std::string& transactionId,
                       std::string& productId);
};

} // namespace engine
