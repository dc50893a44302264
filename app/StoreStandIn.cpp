/*
 * Builds the game's LocalStore from the services settings and hands it to the InappPurchase
 * singleton. The catalogue comes from a settings file or the built-in text. Unfinished
 * transactions are queued in a per-bundle file in the writable folder. Optional outcome words go
 * through applyOutcome, the same parser the store script command uses. The destructor takes the
 * store back from the singleton only if it is still the one set there.
 */
#include "app/StoreStandIn.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

#include "app/ServicesSettings.h"
#include "game/data/GSUtilIOS.h"
#include "game/screens/purchase/InappPurchase.h"

#include <cstdlib>
#include <sstream>

StoreStandIn::StoreStandIn(const ServicesSettings& settings, const std::string& settingsFolder)
{
    const std::string bundle = GSUtilIOS::getBundleIdentifier();
    engine::StoreCatalogue catalogue;
    std::string file = settings.getString("storeCatalogue");
    // An empty setting selects the built-in catalogue.
    if (file.empty())
        catalogue.loadText(defaultCatalogue(), "the built-in catalogue", bundle);
    else
    {
        // A relative name is joined to settingsFolder by plain concatenation, so the folder is
        // expected to end in a separator.
        if (file[0] != '/')
            file = settingsFolder + file;
        // A catalogue file that fails to load falls back to the built-in one instead of leaving
        // the store empty.
        if (!catalogue.loadFile(file, bundle))
            catalogue.loadText(defaultCatalogue(), "the built-in catalogue", bundle);
    }

    const std::string key = settings.getString("storeReceiptKey");
    // A missing key is only logged: the store is still made, but purchases cannot be credited.
    if (key.empty())
        engine::logInfo("Store: no storeReceiptKey in the services settings; purchases cannot be credited");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    m_store =
        std::make_unique<engine::LocalStore>(catalogue, files->getWritablePath() + bundle + ".StoreQueue.plist", key);

    const std::string outcome = settings.getString("storeOutcome");
    if (!outcome.empty())
    {
        // The setting is split on whitespace, so "failed 42" gives the words "failed" and "42",
        // just as a script line would.
        std::istringstream words(outcome);
        std::vector<std::string> list;
        for (std::string word; words >> word;)
            list.push_back(word);
        std::string error;
        // A bad setting only warns, and the store keeps the catalogue's own outcome.
        if (!applyOutcome(m_store.get(), list, error))
            engine::logWarning("Store: storeOutcome in the services settings: %s", error.c_str());
    }

    // The store is handed over only after its outcome is set, so the purchase component never sees
    // the unconfigured store.
    InappPurchase* purchase = InappPurchase::sharedInappPurchase();
    purchase->setReceiptKey(key);
    purchase->setStore(m_store.get());
}

StoreStandIn::~StoreStandIn()
{
    InappPurchase* purchase = InappPurchase::sharedInappPurchase();
    // Cleared only if the component still holds this store, so a store set there later is left in
    // place.
    if (purchase->getStore() == m_store.get())
        purchase->setStore(nullptr);
}

const char* StoreStandIn::defaultCatalogue()
{
    return R"({
  "paymentsAllowed": true,
  "reachable": true,
  "answerFrames": 2,
  "products": [
    {"id": ".Consumable000", "price": 120, "currency": "JPY", "locale": "ja_JP"},
    {"id": ".Consumable001", "price": 360, "currency": "JPY", "locale": "ja_JP"},
    {"id": ".Consumable002", "price": 720, "currency": "JPY", "locale": "ja_JP"},
    {"id": ".Consumable003", "price": 1600, "currency": "JPY", "locale": "ja_JP"},
    {"id": ".Consumable004", "price": 4800, "currency": "JPY", "locale": "ja_JP"},
    {"id": ".NonConsumable000", "price": 240, "currency": "JPY", "locale": "ja_JP"}
  ],
  "restorable": [".NonConsumable000"]
})";
}

const char* StoreStandIn::outcomeUsage()
{
    return "purchased|cancelled|failed [CODE]|deferred-purchased|deferred-failed [CODE]|missing|"
           "unreachable|reachable|payments-off|payments-on|catalogue";
}

bool StoreStandIn::applyOutcome(engine::LocalStore* store, const std::vector<std::string>& words, std::string& error)
{
    // Accepts one word, or one word and a code.
    if (words.empty() || words.size() > 2)
    {
        error = std::string("expected one of ") + outcomeUsage();
        return false;
    }
    const std::string& word = words[0];
    engine::StoreCatalogue::Outcome outcome;
    if (engine::StoreCatalogue::parseOutcome(word, outcome))
    {
        // Only the two failing outcomes accept a code; the code defaults to 0.
        const bool takesCode = outcome == engine::StoreCatalogue::Outcome::FAILED ||
                               outcome == engine::StoreCatalogue::Outcome::DEFERRED_FAILED;
        int code = 0;
        if (words.size() == 2)
        {
            char* end = nullptr;
            const long value = std::strtol(words[1].c_str(), &end, 10);
            // The whole word must parse as a decimal in ±100000. "failed 42" gives code 42; for
            // "failed 4x" end stops at 'x' and the words are rejected; "purchased 3" is rejected
            // because that outcome takes no code.
            if (!takesCode || words[1].empty() || *end || value < -100000 || value > 100000)
            {
                error =
                    "'" + word + "' takes " + (takesCode ? "an error code" : "nothing") + ", got '" + words[1] + "'";
                return false;
            }
            code = static_cast<int>(value);
        }
        // With a null store the words are only checked.
        if (store)
            store->setOutcome(outcome, code);
    }
    else if (words.size() != 1)
    {
        error = "'" + word + "' takes nothing, got '" + words[1] + "'";
        return false;
    }
    else if (word == "unreachable" || word == "reachable")
    {
        if (store)
            store->setReachable(word == "reachable");
    }
    else if (word == "payments-off" || word == "payments-on")
    {
        if (store)
            store->setPaymentsAllowed(word == "payments-on");
    }
    else if (word == "catalogue")
    {
        if (store)
            store->resetToCatalogue();
    }
    else
    {
        error = "unknown store outcome '" + word + "', expected one of " + outcomeUsage();
        return false;
    }
    return true;
}
