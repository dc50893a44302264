/*
 * Finds voice lines by id or draws one at random. Both random draws go through randomAvailable,
 * which keeps rows whose "typeno" lies in an inclusive range and whose "love" chapter the current
 * story id has reached.
 */
#include "game/data/VoiceDM.h"

#include "engine/core/StringUtils.h"

#include "game/data/DataFiles.h"
#include "game/data/GameSettings.h"

#include <cstdlib>

VoiceDM* VoiceDM::create()
{
    return createDataManager<VoiceDM>();
}

engine::__Dictionary* VoiceDM::getVoiceById(int id) const
{
    return firstRow("id", id);
}

engine::__Dictionary* VoiceDM::getRandomVoiceByType(int type) const
{
    return randomAvailable(type, type);
}

engine::__Dictionary* VoiceDM::getRandomVoiceByTypeRange(int range) const
{
    // The bounds are texts read back, so a negative range gives an empty block.
    int lowest = std::atoi(engine::StringUtils::format("%d000", range).c_str());
    // E.g. range 3 gives 3000 to 3999; range -2 gives -2000 to -2999, where lowest is above
    // highest.
    int highest = std::atoi(engine::StringUtils::format("%d999", range).c_str());
    return randomAvailable(lowest, highest);
}

engine::__Dictionary* VoiceDM::randomAvailable(int lowestType, int highestType) const
{
    // Read once per draw and captured by value in the filter.
    const int chapter = GameSettings::getInstance()->getCurrentStoryID();
    return randomRow(
        [=](engine::__Dictionary* row)
        {
            // A row without "typeno" is never drawn, rather than being read as type 0.
            if (!has(row, "typeno"))
                return false;
            int type = intOf(row, "typeno", 0);
            return type >= lowestType && type <= highestType && intOf(row, "love", 1) <= chapter;
        });
}
