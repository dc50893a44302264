/*
 * Builds the "GameData" record manager through createDataManager.
 */
#include "game/data/GameDataDM.h"

#include "game/data/DataFiles.h"

GameDataDM* GameDataDM::create()
{
    return createDataManager<GameDataDM>();
}
