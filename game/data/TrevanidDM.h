#pragma once

#include "game/data/MapTableDM.h"

/// The creature-kind table "TrevanidItem" ("status" rows found by "typeno": the encyclopedia entries); the downloaded
/// copy when it is usable, else the bundled one.
class TrevanidDM : public MapTableDM
{
public:
    static TrevanidDM* create();

    /// A copy of the first non-empty row whose "typeno" equals `typeno`; an empty map when none.
    engine::ValueMap getInfoByTypeno(int typeno) const { return findRow("typeno", typeno); }

    /// Whether a downloaded "TrevanidItem" may replace the bundled one: "status" rows that carry "typeno".
    static bool isUsableTable(const engine::ValueMap& table);

    TrevanidDM() : MapTableDM("TrevanidItem", "status", isUsableTable) {}
};
