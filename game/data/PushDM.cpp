/*
 * Serves the Push reminder texts by row index from the resource-only table, checking the index
 * against the row count before copying the row.
 */
#include "game/data/PushDM.h"

#include "engine/core/Log.h"

#include "game/data/DataFiles.h"

PushDM* PushDM::create()
{
    return createDataManager<PushDM>();
}

engine::ValueMap PushDM::getPushInfo(int n) const
{
    const engine::ValueVector all = rows();
    if (n < 0 || static_cast<size_t>(n) >= all.size())
    {
        engine::logWarning("Tables: Push has no row %d (%zu rows)", n, all.size());
        return engine::ValueMap();
    }
    return all[static_cast<size_t>(n)].asValueMap();
}
