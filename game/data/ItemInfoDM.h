#pragma once

#include "game/data/MapTableDM.h"

#include <string>

/// The item table "ItemList" ("arr" rows found by "shop_id"): the downloaded copy when it is usable, else the
/// bundled one.
///
/// Every ItemInfoDM keeps itself alive until the process ends (it holds one reference to itself from
/// construction), so the plain pointers that GameSettings, the item screen and the content sync keep stay
/// valid after a newer table replaces it.
class ItemInfoDM : public MapTableDM
{
public:
    static ItemInfoDM* create();

    /// A copy of the table map.
    virtual engine::ValueMap getData() const;
    virtual void setData(const engine::ValueMap& data);
    /// A copy of the table map (its "arr" list holds one map per item).
    engine::ValueMap getItemList() const { return getData(); }

    /// A copy of the first non-empty row whose "shop_id" equals `id`; an empty map when none.
    engine::ValueMap getItemInfo(int id) const { return findRow("shop_id", id); }

    /// The table named `name`, downloaded copy first.
    static engine::ValueMap loadTable(const std::string& name);
    /// Whether a downloaded "ItemList" may replace the bundled one: an "arr" of rows that carry "shop_id".
    static bool isUsableTable(const engine::ValueMap& table);

    ItemInfoDM();
};
