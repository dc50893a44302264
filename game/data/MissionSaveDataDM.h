#pragma once

#include "game/data/MapRecordDM.h"

/// The "MissionSaveData" record: The mission counters of MissionSaveData.
class MissionSaveDataDM : public MapRecordDM
{
public:
    static MissionSaveDataDM* create();

    MissionSaveDataDM() : MapRecordDM("MissionSaveData") {}
};
