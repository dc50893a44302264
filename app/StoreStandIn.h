#pragma once

#include "game/services/LocalStore.h"

#include <memory>
#include <string>
#include <vector>

class ServicesSettings;

/// The local store the game buys from, set up from the services settings and
/// handed to the purchase component. The application calls `update` every frame.
///
/// Settings: "storeCatalogue" (a catalogue file, relative to the settings
/// file's folder; empty: the built-in catalogue of the gold packs),
/// "storeReceiptKey" (the receipt secret, never logged) and "storeOutcome"
/// (outcome words as the `store` script command takes them; empty: the
/// catalogue's). Unfinished transactions are kept in the writable folder.
class StoreStandIn
{
public:
    StoreStandIn(const ServicesSettings& settings, const std::string& settingsFolder);
    /// Takes the store away from the purchase component.
    ~StoreStandIn();
    StoreStandIn(const StoreStandIn&) = delete;
    StoreStandIn& operator=(const StoreStandIn&) = delete;

    engine::LocalStore* getStore() const { return m_store.get(); }
    /// Lets the store answer what is due this frame.
    void update(float dt) { m_store->update(dt); }

    /// The built-in catalogue: the five gold packs and the non-consumable in
    /// yen, all purchased.
    static const char* defaultCatalogue();

    /// The words the outcome can be set with, for usage texts.
    static const char* outcomeUsage();
    /// Applies outcome words: "purchased", "cancelled", "failed [CODE]",
    /// "deferred-purchased", "deferred-failed [CODE]", "missing" (every later
    /// purchase), "unreachable", "reachable", "payments-off", "payments-on",
    /// "catalogue" (back to the catalogue). False with `error` set when the
    /// words are wrong; with a null store only checks them.
    static bool applyOutcome(engine::LocalStore* store, const std::vector<std::string>& words, std::string& error);

private:
    std::unique_ptr<engine::LocalStore> m_store;
};
