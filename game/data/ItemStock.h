#pragma once

/// Helpers over the "ItemStockData" record. Each reads the record afresh from disk and saves it at once.

class SaveStep;

/// Adds one of `itemId` (at most 99 held).
void addItemStock(int itemId);
/// Adds one of `itemId` (at most 99 held) in memory; `step` writes the record.
void addItemStock(int itemId, SaveStep& step);

/// Draws an item id the way `giveRandomItem` does, without adding it; -1 when the item table has no
/// row with a "shop_id" in 101-299.
int drawRandomItem();

/// Draws an item id among the item table's rows with a "shop_id" in 101-299 (item 200 about a third of the
/// time, ids ending in 2 only a tenth as often as the others), adds one of it and returns it. Without any
/// such row it gives item 200.
int giveRandomItem();
