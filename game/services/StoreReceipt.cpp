/*
 * Signs and checks receipts of the form "transaction|product|mac", where the mac is the
 * HMAC-SHA256 of "transaction|product" written as hex. sign builds the body, and verify recomputes
 * the mac from everything before the last '|'.
 */
#include "game/services/StoreReceipt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace engine
{

namespace
{

std::string hexMac(const std::string& key, const std::string& data)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &length))
        return std::string();
    // Each mac byte becomes two lowercase hex digits, high nibble first, so a 32-byte SHA-256 mac
    // gives 64 characters.
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i)
    {
        hex += kDigits[mac[i] >> 4];
        hex += kDigits[mac[i] & 15];
    }
    return hex;
}

} // namespace

std::string StoreReceipt::sign(const std::string& key, const std::string& transactionId, const std::string& productId)
{
    // A '|' inside a field is refused, because verify splits the fields at the first and last
    // separators.
    if (key.empty() || transactionId.find('|') != std::string::npos || productId.find('|') != std::string::npos)
        return std::string();
    const std::string body = transactionId + "|" + productId;
    const std::string mac = hexMac(key, body);
    return mac.empty() ? std::string() : body + "|" + mac;
}

bool StoreReceipt::verify(const std::string& key, const std::string& receipt, std::string& transactionId,
                          std::string& productId)
{
    if (key.empty())
        return false;
    const size_t first = receipt.find('|');
    const size_t last = receipt.rfind('|');
    // At least two separators are needed, so a receipt like "a|b" fails.
    if (first == std::string::npos || first == last)
        return false;
    const std::string body = receipt.substr(0, last);
    const std::string given = receipt.substr(last + 1);
    const std::string expected = hexMac(key, body);
    // The sizes are compared first, because CRYPTO_memcmp compares a fixed length in constant
    // time.
    if (expected.empty() || given.size() != expected.size() ||
        CRYPTO_memcmp(given.data(), expected.data(), expected.size()) != 0)
        return false;
    // "t1|p|ab…" yields transaction "t1" and product "p".
    transactionId = body.substr(0, first);
    productId = body.substr(first + 1);
    return true;
}

} // namespace engine
