/*
 * Reads the local store's catalogue from JSON into flags, an answer delay, id lists and products.
 * Each load first resets the object, so values from an earlier file never survive a reload. Ids
 * starting with '.' are prefixed with the bundle id as they are read. answerOrder then merges the
 * optional "answerOrder" list with the product list. One table maps outcomes to their names in
 * both directions.
 */
#include "game/services/StoreCatalogue.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"

#include <algorithm>

namespace engine
{

namespace
{

struct OutcomeName
{
    StoreCatalogue::Outcome outcome;
    const char* name;
};

// Serves both parseOutcome and outcomeName, so a new Outcome needs a row here or it prints as "?".
const OutcomeName kOutcomes[] = {
    {StoreCatalogue::Outcome::PURCHASED, "purchased"},
    {StoreCatalogue::Outcome::CANCELLED, "cancelled"},
    {StoreCatalogue::Outcome::FAILED, "failed"},
    {StoreCatalogue::Outcome::DEFERRED_PURCHASED, "deferred-purchased"},
    {StoreCatalogue::Outcome::DEFERRED_FAILED, "deferred-failed"},
    {StoreCatalogue::Outcome::MISSING, "missing"},
};

std::string productId(const char* id, const std::string& bundleId)
{
    // With bundle id "app", ".Gem" becomes "app.Gem". An id without a leading dot is kept as
    // written.
    return id[0] == '.' ? bundleId + id : std::string(id);
}

bool flag(Json* object, const char* name, bool fallback)
{
    Json* item = Json_getItem(object, name);
    if (!item)
        return fallback;
    // A missing key gives the fallback. A present key reads true only for JSON true, so false,
    // null, numbers and strings all read false.
    return item->type == Json_True;
}

std::vector<std::string> idList(Json* object, const char* name, const std::string& bundleId, const std::string& origin)
{
    std::vector<std::string> ids;
    Json* list = Json_getItem(object, name);
    if (!list)
        return ids;
    if (list->type != Json_Array)
    {
        logWarning("StoreCatalogue: %s: \"%s\" is not a list", origin.c_str(), name);
        return ids;
    }
    // String entries that are not empty are kept in file order, duplicates included. Any other
    // entry is logged and skipped.
    for (Json* item = list->child; item; item = item->next)
    {
        if (item->type == Json_String && item->valueString[0])
            ids.push_back(productId(item->valueString, bundleId));
        else
            logWarning("StoreCatalogue: %s: an entry of \"%s\" is not a product id", origin.c_str(), name);
    }
    return ids;
}

} // namespace

bool StoreCatalogue::parseOutcome(const std::string& name, Outcome& out)
{
    for (const OutcomeName& each : kOutcomes)
    {
        if (name == each.name)
        {
            out = each.outcome;
            return true;
        }
    }
    return false;
}

const char* StoreCatalogue::outcomeName(Outcome outcome)
{
    for (const OutcomeName& each : kOutcomes)
    {
        if (each.outcome == outcome)
            return each.name;
    }
    return "?";
}

bool StoreCatalogue::loadFile(const std::string& path, const std::string& bundleId)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(path))
    {
        *this = StoreCatalogue();
        logWarning("StoreCatalogue: cannot read %s", path.c_str());
        return false;
    }
    return loadText(files->getStringFromFile(path), path, bundleId);
}

bool StoreCatalogue::loadText(const std::string& text, const std::string& origin, const std::string& bundleId)
{
    *this = StoreCatalogue();
    Json* root = Json_parse(text.c_str());
    if (!root || root->type != Json_Object)
    {
        Json_dispose(root);
        logWarning("StoreCatalogue: %s is not a JSON object", origin.c_str());
        return false;
    }
    paymentsAllowed = flag(root, "paymentsAllowed", true);
    reachable = flag(root, "reachable", true);
    if (Json* frames = Json_getItem(root, "answerFrames"); frames && frames->type == Json_Number)
        answerFrames = std::max(1, frames->valueInt);
    order = idList(root, "answerOrder", bundleId, origin);
    restorable = idList(root, "restorable", bundleId, origin);

    Json* list = Json_getItem(root, "products");
    // When "products" is missing or not an array, the loop does not run. The load still returns
    // true, with no products.
    for (Json* item = list && list->type == Json_Array ? list->child : nullptr; item; item = item->next)
    {
        const char* id = Json_getString(item, "id", nullptr);
        Json* price = Json_getItem(item, "price");
        if (item->type != Json_Object || !id || !id[0] || !price || price->type != Json_Number)
        {
            logWarning("StoreCatalogue: %s: a product without an id or a price is skipped", origin.c_str());
            continue;
        }
        Product entry;
        entry.product.productIdentifier = productId(id, bundleId);
        entry.product.price = price->valueFloat;
        const char* currency = Json_getString(item, "currency", "");
        const char* locale = Json_getString(item, "locale", "");
        // A missing currency stays empty, which means the locale's own currency. A missing or
        // empty locale falls back to "en_US".
        entry.product.currencyCode = currency ? currency : "";
        entry.product.priceLocale = locale && locale[0] ? locale : "en_US";
        const char* outcome = Json_getString(item, "outcome", "purchased");
        // When the name is unknown, parseOutcome leaves the out value untouched, so the product
        // keeps its default of PURCHASED.
        if (!outcome || !parseOutcome(outcome, entry.outcome))
            logWarning("StoreCatalogue: %s: product %s has an unknown outcome; it is purchased", origin.c_str(),
                       entry.product.productIdentifier.c_str());
        // The error code is only taken when it is a number; otherwise it stays 0.
        if (Json* code = Json_getItem(item, "errorCode"); code && code->type == Json_Number)
            entry.errorCode = code->valueInt;
        products.push_back(entry);
    }
    Json_dispose(root);
    return true;
}

const StoreCatalogue::Product* StoreCatalogue::find(const std::string& productId) const
{
    // Linear search; with duplicate ids, the first product in file order wins.
    for (const Product& each : products)
    {
        if (each.product.productIdentifier == productId)
            return &each;
    }
    return nullptr;
}

std::vector<const StoreCatalogue::Product*> StoreCatalogue::answerOrder() const
{
    std::vector<const Product*> answer;
    for (const std::string& id : order)
    {
        const Product* product = find(id);
        // Ids in the order list come first, skipping unknown ids and repeats; the remaining
        // products follow in file order. With order [B, X, A, B] and products [A, B, C], the
        // result is B, A, C.
        if (product && std::find(answer.begin(), answer.end(), product) == answer.end())
            answer.push_back(product);
    }
    for (const Product& each : products)
    {
        if (std::find(answer.begin(), answer.end(), &each) == answer.end())
            answer.push_back(&each);
    }
    return answer;
}

} // namespace engine
