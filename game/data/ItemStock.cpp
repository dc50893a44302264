/*
 * Builds item gifts from the item table and the "ItemStockData" record. drawableItems collects
 * every "shop_id" in 101-299, and drawItem picks among them. stockWithOneMore reads the stock
 * record afresh and raises one count in memory. The two addItemStock overloads then either save
 * that record at once or hand it to a SaveStep. giveRandomItem chains the draw and the save, and
 * falls back to item 200 when the table offers nothing.
 */
#include "game/data/ItemStock.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/ItemInfoDM.h"
#include "game/data/ItemStockInfoDM.h"
#include "game/data/SaveStep.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

constexpr int kMaxHeld = 99;
constexpr int kCommonItem = 200;

// Gives an empty list when there is no item table or no "arr" list; rows without a "shop_id" are
// skipped.
std::vector<int> drawableItems()
{
    std::vector<int> ids;
    ItemInfoDM* table = GameSettings::getInstance()->getItemInfoDM();
    if (!table)
        return ids;
    engine::ValueMap map = table->getData();
    auto rows = map.find("arr");
    if (rows == map.end())
        return ids;
    for (const engine::Value& row : rows->second.asValueVector())
    {
        const engine::ValueMap& fields = row.asValueMap();
        auto shopId = fields.find("shop_id");
        if (shopId == fields.end())
            continue;
        int id = shopId->second.asInt();
        // Both ends count, so 101 and 299 are drawable; ids such as 100 or 300 never are.
        if (id >= 101 && id <= 299)
            ids.push_back(id);
    }
    return ids;
}

// The caller must pass a non-empty list, because the index bound below would be -1 otherwise. A
// candidate is picked first, and then one round in three gives item 200 instead. Otherwise an id
// not ending in 2 is returned. An id ending in 2 passes only about one time in ten, and otherwise
// the loop draws again. For {101, 102}, most rounds end in 200 or 101, and 102 rarely comes out.
int drawItem(const std::vector<int>& candidates)
{
    GSUtil* util = GSUtil::getInstance();
    for (;;)
    {
        int candidate = candidates[static_cast<size_t>(util->randomInt(0, static_cast<int>(candidates.size()) - 1))];
        if (util->randomInt(1, 100) <= 33)
            return kCommonItem;
        if (candidate % 10 != 2)
            return candidate;
        if (util->randomFloat(1.0f, 100.0f) <= 10.0f)
            return candidate;
    }
}

/// The stock record read afresh with one more of `itemId` (at most 99) under `key`, in memory; null when it
/// cannot be made.
ItemStockInfoDM* stockWithOneMore(int itemId, std::string& key)
{
    ItemStockInfoDM* record = ItemStockInfoDM::create();
    if (!record)
        return nullptr;
    engine::__Dictionary* stock = record->getItemStockData();
    key = engine::StringUtils::format("ItemID_%d", itemId);
    int count = 1;
    // A missing key, or a value that is not a text, counts as none held, so the new count is 1.
    if (auto* held = dynamic_cast<engine::__String*>(stock->objectForKey(key)))
        count = held->intValue() + 1;
    // Clamps the count to 1-99, so 99 held stays 99 and a saved 0 or a negative count becomes 1.
    count = std::min(std::max(count, 1), kMaxHeld);
    stock->setObject(engine::__String::createWithFormat("%d", count), key);
    return record;
}

} // namespace

void addItemStock(int itemId)
{
    std::string key;
    if (ItemStockInfoDM* record = stockWithOneMore(itemId, key))
        record->save();
}

void addItemStock(int itemId, SaveStep& step)
{
    std::string key;
    // Only the changed key is named to the step, which then writes the record.
    if (ItemStockInfoDM* record = stockWithOneMore(itemId, key))
        step.addDictionary(record, {key});
}

int drawRandomItem()
{
    std::vector<int> candidates = drawableItems();
    return candidates.empty() ? -1 : drawItem(candidates);
}

int giveRandomItem()
{
    int itemId = drawRandomItem();
    // A negative id means drawRandomItem found no row with a "shop_id" in 101-299.
    if (itemId < 0)
    {
        engine::logWarning("Items: the item table has no item 101-299 to give; giving item %d", kCommonItem);
        itemId = kCommonItem;
    }
    addItemStock(itemId);
    return itemId;
}
