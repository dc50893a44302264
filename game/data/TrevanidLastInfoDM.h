#pragma once

#include "game/data/MapTableDM.h"

/// The creatures that can be drawn into an aquarium, "TrevanidLastInfo" ("status" rows found by "id", with
/// their rarity "rareLv" 1-4; a row without it is never drawn); the downloaded copy when it is usable, else
/// the bundled one.
class TrevanidLastInfoDM : public MapTableDM
{
public:
    static TrevanidLastInfoDM* create();

    /// A copy of the first non-empty row whose "id" equals `id`; an empty map when none.
    engine::ValueMap getInfoById(int id) const { return findRow("id", id); }

    /// A creature id for an aquarium of `level` after `item` was used, never one whose id + 1 is in
    /// `excluded`. The rarity is drawn again while it has no candidate, at most 8 times; then the commonest
    /// rarity that has one is used; -1 (logged) when no row can be drawn at all.
    int getRandomId(int level, int item, const engine::ValueVector& excluded) const;

    /// A rarity 1-4 for an aquarium of `level` (the open aquarium's number decides the odds), shifted by the
    /// item's "hosei" corrections.
    int lotteryRareLv(int level, int item) const;

    /// Whether a downloaded "TrevanidLastInfo" may replace the bundled one: "status" rows that carry "id".
    static bool isUsableTable(const engine::ValueMap& table);

    TrevanidLastInfoDM() : MapTableDM("TrevanidLastInfo", "status", isUsableTable) {}

private:
    std::vector<int> candidates(const engine::ValueVector& rows, int rarity, const engine::ValueVector& excluded) const;
};
