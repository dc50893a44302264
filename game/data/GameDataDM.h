#pragma once

#include "game/data/MapRecordDM.h"

/// The "GameData" record: The save map of GameSettings.
class GameDataDM : public MapRecordDM
{
public:
    static GameDataDM* create();

    GameDataDM() : MapRecordDM("GameData") {}
};
