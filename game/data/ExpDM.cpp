/*
 * Looks up a chapter's love points in the rows of the EXP table.
 */
#include "game/data/ExpDM.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"

#include "game/data/DataFiles.h"

ExpDM* ExpDM::create()
{
    return createDataManager<ExpDM>();
}

int ExpDM::getExp(int chapter) const
{
    std::vector<engine::__Dictionary*> all = rows();
    // Chapters start at 1: with 3 rows, chapters 1 to 3 are read, while 0 or 4 log a warning and
    // give 0.
    if (chapter < 1 || static_cast<size_t>(chapter) > all.size())
    {
        engine::logWarning("Tables: EXP has no chapter %d (%zu rows)", chapter, all.size());
        return 0;
    }
    const std::string key = engine::StringUtils::format("story%d", chapter);
    return intOf(all[static_cast<size_t>(chapter - 1)], key.c_str(), 0);
}
