/*
 * Builds the creature-kind table manager; a downloaded copy is usable only when its "status" rows
 * carry "typeno".
 */
#include "game/data/TrevanidDM.h"

#include "game/data/DataFiles.h"

TrevanidDM* TrevanidDM::create()
{
    return createDataManager<TrevanidDM>();
}

bool TrevanidDM::isUsableTable(const engine::ValueMap& table)
{
    return DataFiles::rowsCarry(table, "status", {"typeno"});
}
