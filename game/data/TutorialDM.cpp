/*
 * Finds tutorial lines by "id" through the table's first-row search.
 */
#include "game/data/TutorialDM.h"

#include "game/data/DataFiles.h"

TutorialDM* TutorialDM::create()
{
    return createDataManager<TutorialDM>();
}

engine::__Dictionary* TutorialDM::getSerifuById(int id) const
{
    return firstRow("id", id);
}
