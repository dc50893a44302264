/*
 * Picks a random heroine line for the current chapter's tier. Tier lines are rows with id -1 whose
 * love equals the tier. Ordinary lines are the other rows whose love lies within the tier. A
 * negative chapter gives tier -1, which both filters refuse.
 */
#include "game/data/SerifuDM.h"

#include "game/data/DataFiles.h"
#include "game/data/GameSettings.h"

namespace
{

// -1 for a negative chapter: no line matches.
int tierOf(int chapter)
{
    if (chapter >= 6)
        return 6;
    if (chapter >= 3)
        return 3;
    return chapter >= 0 ? 0 : -1;
}

} // namespace

SerifuDM* SerifuDM::create()
{
    return createDataManager<SerifuDM>();
}

engine::__Dictionary* SerifuDM::getRandomTierSerifu() const
{
    const int tier = tierOf(GameSettings::getInstance()->getCurrentStoryID());
    return randomRow([tier](engine::__Dictionary* row)
                     { return tier >= 0 && intOf(row, "id", 0) == -1 && intOf(row, "love", 0) == tier; });
}

engine::__Dictionary* SerifuDM::getRandomSerifu() const
{
    const int tier = tierOf(GameSettings::getInstance()->getCurrentStoryID());
    return randomRow(
        [tier](engine::__Dictionary* row)
        {
            if (tier < 0 || intOf(row, "id", 0) == -1)
                return false;
            int love = intOf(row, "love", 0);
            // At tier 0 only love 0 passes; at tier 3 rows of love 0 through 3 pass, and at tier 6
            // every tier does.
            return tier == 0 ? love == 0 : love <= tier;
        });
}
