/*
 * Collects the rows whose chapter and part both match into a new array, scanning the table in
 * order, so the script keeps the table's order.
 */
#include "game/data/StoryInfoDM.h"

#include "game/data/DataFiles.h"

StoryInfoDM* StoryInfoDM::create()
{
    return createDataManager<StoryInfoDM>();
}

engine::__Array* StoryInfoDM::getStoryInfoList(int chapter, int part) const
{
    engine::__Array* list = engine::__Array::create();
    for (engine::__Dictionary* row : rows())
    {
        if (intOf(row, "story", 0) == chapter && intOf(row, "oped", 0) == part)
            list->addObject(row);
    }
    return list;
}
