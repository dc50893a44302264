/*
 * Maps store product ids to gold amounts and credits paid gold into GameSettings' money and save
 * map. A credit raises money up to kMaxMoney and parks any surplus under "PaidGoldHeld". It
 * records the transaction id under "PaidTransactions" and saves once. payInHeld later moves parked
 * gold into money as room appears. isCredited reads the in-memory save map, so a credit whose save
 * failed still counts.
 */
#include "game/data/PaidGold.h"

#include "engine/core/Log.h"
#include "engine/core/Value.h"

#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"

#include <algorithm>
#include <cstdint>

namespace
{

// Save-map key of the credited transactions: transaction id -> product id.
const char* const kCreditedKey = "PaidTransactions";
// Save-map key of paid gold that the cap left over.
const char* const kHeldKey = "PaidGoldHeld";

// One gold pack: the suffix appended to the bundle identifier, and the gold that pack grants.
struct Pack
{
    const char* suffix;
    int gold;
};

// The order here sets the indices packIndex returns and the order of consumableIds.
const Pack kPacks[] = {
    {".Consumable000", 200},  {".Consumable001", 600},   {".Consumable002", 1300},
    {".Consumable003", 3000}, {".Consumable004", 10000},
};

} // namespace

std::vector<std::string> PaidGold::consumableIds()
{
    const std::string bundle = GSUtilIOS::getBundleIdentifier();
    std::vector<std::string> ids;
    for (const Pack& pack : kPacks)
        ids.push_back(bundle + pack.suffix);
    return ids;
}

std::string PaidGold::nonConsumableId()
{
    return GSUtilIOS::getBundleIdentifier() + ".NonConsumable000";
}

int PaidGold::packIndex(const std::string& productId)
{
    // The ids are rebuilt from the bundle identifier on each call, and matching is exact; the bare
    // suffix ".Consumable002" returns -1.
    const std::vector<std::string> ids = consumableIds();
    auto found = std::find(ids.begin(), ids.end(), productId);
    return found == ids.end() ? -1 : static_cast<int>(found - ids.begin());
}

int PaidGold::goldFor(const std::string& productId)
{
    const int index = packIndex(productId);
    if (index >= 0)
        return kPacks[index].gold;
    if (productId == nonConsumableId())
        return 0;
    engine::logError("PaidGold: unknown product id '%s' grants no gold", productId.c_str());
    return -1;
}

bool PaidGold::isCredited(const std::string& transactionId)
{
    const engine::ValueMap saveMap = GameSettings::getInstance()->getSaveMap();
    auto credited = saveMap.find(kCreditedKey);
    // A missing entry, or one that is not a map, counts as nothing credited.
    if (credited == saveMap.end() || credited->second.getType() != engine::Value::Type::MAP)
        return false;
    return credited->second.asValueMap().count(transactionId) != 0;
}

bool PaidGold::credit(const std::string& transactionId, const std::string& productId, int gold)
{
    GameSettings* settings = GameSettings::getInstance();
    // The sum is taken in 64 bits so it cannot overflow int, and negative gold adds nothing.
    // Example: money 999000 plus 3000 gives 1002000, which stores 999999 and holds 2001.
    const long long money = static_cast<long long>(settings->getMoney()) + std::max(0, gold);
    settings->setMoney(static_cast<int>(std::min<long long>(money, kMaxMoney)));

    engine::ValueMap saveMap = settings->getSaveMap();
    if (money > kMaxMoney)
    {
        // Held gold also adds up in 64 bits and is clamped to INT32_MAX before it is stored as an
        // int.
        const long long held = heldGold() + (money - kMaxMoney);
        saveMap[kHeldKey] = engine::Value(static_cast<int>(std::min<long long>(held, INT32_MAX)));
    }
    // operator[] creates the entry when it is absent. A value there that is not a map is replaced
    // by an empty map before this id is added.
    engine::Value& credited = saveMap[kCreditedKey];
    if (credited.getType() != engine::Value::Type::MAP)
        credited = engine::Value(engine::ValueMap());
    credited.asValueMap()[transactionId] = engine::Value(productId);
    settings->setSaveMap(saveMap);

    if (!settings->save())
    {
        engine::logError("PaidGold: the gold of transaction %s is not saved yet", transactionId.c_str());
        return false;
    }
    engine::logInfo("PaidGold: transaction %s for %s credited %d gold", transactionId.c_str(), productId.c_str(), gold);
    return true;
}

int PaidGold::heldGold()
{
    const engine::ValueMap saveMap = GameSettings::getInstance()->getSaveMap();
    auto held = saveMap.find(kHeldKey);
    if (held == saveMap.end())
        return 0;
    const engine::Value::Type type = held->second.getType();
    // Only integer or string values are converted; any other type, and any negative result, reads
    // as 0.
    if (type != engine::Value::Type::INTEGER && type != engine::Value::Type::STRING)
        return 0;
    return std::max(0, held->second.asInt());
}

int PaidGold::payInHeld()
{
    GameSettings* settings = GameSettings::getInstance();
    const int held = heldGold();
    // Room is the gap to kMaxMoney, or 0 when money is already at or above the cap. Example: money
    // 998000 with 5000 held pays in 1999 and leaves 3001 held.
    const int room = kMaxMoney - std::min(kMaxMoney, settings->getMoney());
    const int paid = std::min(held, room);
    if (paid <= 0)
        return 0;
    settings->setMoney(settings->getMoney() + paid);
    engine::ValueMap saveMap = settings->getSaveMap();
    saveMap[kHeldKey] = engine::Value(held - paid);
    settings->setSaveMap(saveMap);
    // The amount moved is returned even when the save fails; the change then stays in memory for a
    // later save.
    if (!settings->save())
        engine::logError("PaidGold: %d held gold paid in, not saved yet", paid);
    else
        engine::logInfo("PaidGold: %d held gold paid in, %d still held", paid, held - paid);
    return paid;
}
