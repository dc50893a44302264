/*
 * Builds the growth table manager; a downloaded copy is usable only when its "status" rows carry
 * "id".
 */
#include "game/data/TrevanidInfoDM.h"

#include "game/data/DataFiles.h"

TrevanidInfoDM* TrevanidInfoDM::create()
{
    return createDataManager<TrevanidInfoDM>();
}

bool TrevanidInfoDM::isUsableTable(const engine::ValueMap& table)
{
    return DataFiles::rowsCarry(table, "status", {"id"});
}
