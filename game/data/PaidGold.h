#pragma once

#include <string>
#include <vector>

/// The gold packs the store sells and the crediting of paid gold.
///
/// A paid transaction is credited once: the gold and the transaction's id go
/// into the save map together and reach the disk in one write of the
/// "GameData" record, so a kill leaves either both or neither. Main thread only.
class PaidGold
{
public:
    static constexpr int kMaxMoney = 999999;

    /// The five consumable product ids (bundle identifier + ".Consumable000"
    /// to ".Consumable004"), in pack order.
    static std::vector<std::string> consumableIds();
    /// Bundle identifier + ".NonConsumable000".
    static std::string nonConsumableId();
    /// Position of a consumable in pack order; -1 for any other id.
    static int packIndex(const std::string& productId);

    /// The gold a product grants, by exact id: 200, 600, 1300, 3000, 10000 for
    /// the packs, 0 for the non-consumable; -1, logged as an error, for any
    /// other id.
    static int goldFor(const std::string& productId);

    /// Whether the transaction's gold was credited (in memory or on disk).
    static bool isCredited(const std::string& transactionId);

    /// Adds `gold` up to kMaxMoney, holds what is over it (heldGold) and
    /// records the transaction as credited, then saves the "GameData" record.
    /// False when the write failed (logged): the credit and its record stay in
    /// memory, so the transaction is not credited twice, and the next save
    /// writes both.
    static bool credit(const std::string& transactionId, const std::string& productId, int gold);

    /// Paid gold that did not fit under kMaxMoney, kept in the save map until
    /// there is room.
    static int heldGold();
    /// Moves as much held gold into the money as fits and saves both in one
    /// write. The gold moved; 0 when nothing is held or there is no room.
    static int payInHeld();
};
