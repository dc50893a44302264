#pragma once

#include "game/data/MapTableDM.h"

/// The growth table "TrevanidInfo" ("status" rows found by "id": every creature stage); the downloaded copy when it is
/// usable, else the bundled one.
class TrevanidInfoDM : public MapTableDM
{
public:
    static TrevanidInfoDM* create();

    /// A copy of the first non-empty row whose "id" equals `id`; an empty map when none.
    engine::ValueMap getInfoById(int id) const { return findRow("id", id); }

    /// Whether a downloaded "TrevanidInfo" may replace the bundled one: "status" rows that carry "id".
    static bool isUsableTable(const engine::ValueMap& table);

    TrevanidInfoDM() : MapTableDM("TrevanidInfo", "status", isUsableTable) {}
};
