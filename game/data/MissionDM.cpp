/*
 * Creates the mission table and answers chapter lookups through firstRow on "story_memo".
 */
#include "game/data/MissionDM.h"

#include "game/data/DataFiles.h"

MissionDM* MissionDM::create()
{
    return createDataManager<MissionDM>();
}

engine::__Dictionary* MissionDM::getMissionInfo(int chapter) const
{
    return firstRow("story_memo", chapter);
}
