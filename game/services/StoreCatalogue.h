#pragma once

#include "game/services/StoreProduct.h"

#include <string>
#include <vector>

namespace engine
{

/// What the local store sells and how it answers, read from a JSON file:
///
///     {"paymentsAllowed": true, "reachable": true, "answerFrames": 2,
///      "answerOrder": [".Consumable002", ".Consumable000"],
///      "products": [{"id": ".Consumable000", "price": 120, "currency": "JPY",
///                    "locale": "ja_JP", "outcome": "purchased", "errorCode": 0}],
///      "restorable": [".NonConsumable000"]}
///
/// An id beginning with '.' is the bundle identifier followed by it. Without
/// "answerOrder" products are answered in file order; ids left out of it come
/// after it. Bad entries are logged and skipped.
class StoreCatalogue
{
public:
    /// How a purchase of a product ends.
    enum class Outcome
    {
        PURCHASED,
        CANCELLED,
        FAILED,
        DEFERRED_PURCHASED,
        DEFERRED_FAILED,
        /// The store does not know the product: no answer lists it.
        MISSING,
    };

    struct Product
    {
        StoreProduct product;
        Outcome outcome = Outcome::PURCHASED;
        /// Error code of a failed outcome.
        int errorCode = 0;
    };

    /// "purchased", "cancelled", "failed", "deferred-purchased", "deferred-failed", "missing".
    static bool parseOutcome(const std::string& name, Outcome& out);
    static const char* outcomeName(Outcome outcome);

    /// False (logged, catalogue left empty) when the file cannot be read or is
    /// not a JSON object.
    bool loadFile(const std::string& path, const std::string& bundleId);
    bool loadText(const std::string& text, const std::string& origin, const std::string& bundleId);

    const Product* find(const std::string& productId) const;
    /// Products in answer order.
    std::vector<const Product*> answerOrder() const;

    bool paymentsAllowed = true;
    bool reachable = true;
    /// Frames between a request and each of its answers (at least 1).
    int answerFrames = 2;
    std::vector<Product> products;
    std::vector<std::string> order;
    std::vector<std::string> restorable;
};

} // namespace engine
