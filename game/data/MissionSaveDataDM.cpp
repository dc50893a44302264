/*
 * Builds the "MissionSaveData" record manager through createDataManager.
 */
#include "game/data/MissionSaveDataDM.h"

#include "game/data/DataFiles.h"

MissionSaveDataDM* MissionSaveDataDM::create()
{
    return createDataManager<MissionSaveDataDM>();
}
