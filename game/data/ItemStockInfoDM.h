#pragma once

#include "game/data/DictionaryRecordDM.h"

/// The "ItemStockData" record. Items held: "ItemID_%d" (the item table's "shop_id") -> count "0"-"99".
/// Each `create` reads the file afresh.
class ItemStockInfoDM : public DictionaryRecordDM
{
public:
    static ItemStockInfoDM* create();

    engine::__Dictionary* getItemStockData() const { return getData(); }

    ItemStockInfoDM() : DictionaryRecordDM("ItemStockData") {}
};
