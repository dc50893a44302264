/*
 * Answers questions about each aquarium and its levels from the rows of the "AquariumInfo" table.
 * Each lookup goes from getAquariumInfo to levelEntry to infoField, and each step stops at a range
 * check or a missing key. An aquarium or level outside the table is logged and gives an empty map.
 * A missing field gives Value::Null, so the getters can read a value without testing first.
 * isUsableTable is the check the constructor passes on, and it decides whether a downloaded table
 * replaces the bundled one.
 */
#include "game/data/AquariumInfoDM.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"

#include "game/data/DataFiles.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace
{

// Returning the shared Value::Null for a missing key lets callers chain asInt or asFloat straight
// away, and it never hands back a reference to a local.
const Value& infoField(const ValueMap& map, const char* name)
{
    auto it = map.find(name);
    return it == map.end() ? Value::Null : it->second;
}

} // namespace

AquariumInfoDM* AquariumInfoDM::create()
{
    return createDataManager<AquariumInfoDM>();
}

bool AquariumInfoDM::isUsableTable(const ValueMap& table)
{
    const Value& info = infoField(table, "info");
    // The check wants exactly kAquariums entries, so a table with five aquariums is refused just
    // like one with three.
    if (info.getType() != Value::Type::VECTOR || info.asValueVector().size() != kAquariums)
        return false;
    for (const Value& aquarium : info.asValueVector())
    {
        const ValueMap& entry = aquarium.asValueMap();
        const Value& exp = infoField(entry, "exp");
        // "max" only has to be present, and its type is not checked here.
        if (entry.count("max") == 0 || exp.getType() != Value::Type::VECTOR || exp.asValueVector().size() != kLevels)
            return false;
        for (const Value& level : exp.asValueVector())
        {
            const ValueMap& levelFields = level.asValueMap();
            // "trevanid" is not required, so a level without it still passes.
            if (!levelFields.count("point") || !levelFields.count("time") || !levelFields.count("mazeru"))
                return false;
        }
    }
    return true;
}

ValueMap AquariumInfoDM::getAquariumInfo(int aquarium) const
{
    // The rows are taken as a local vector, and the entry is returned as a copy, so callers never
    // hold a reference into the table.
    const ValueVector all = rows();
    if (aquarium < 0 || static_cast<size_t>(aquarium) >= all.size())
    {
        engine::logWarning("Tables: AquariumInfo has no aquarium %d (%zu entries)", aquarium, all.size());
        return ValueMap();
    }
    return all[static_cast<size_t>(aquarium)].asValueMap();
}

ValueMap AquariumInfoDM::levelEntry(int aquarium, int level) const
{
    const ValueVector levels = infoField(getAquariumInfo(aquarium), "exp").asValueVector();
    // Levels are 1-based. With 10 entries, level 1 reads index 0 and level 10 reads index 9, while
    // 0 and 11 are logged and refused.
    if (level < 1 || static_cast<size_t>(level) > levels.size())
    {
        engine::logWarning("Tables: AquariumInfo has no level %d for aquarium %d (%zu levels)", level, aquarium,
                           levels.size());
        return ValueMap();
    }
    return levels[static_cast<size_t>(level - 1)].asValueMap();
}

int AquariumInfoDM::getPoint(int aquarium, int level) const
{
    // The map that levelEntry returns lives until the end of this full expression, so the
    // reference infoField returns stays valid while asInt reads it.
    return infoField(levelEntry(aquarium, level), "point").asInt();
}

float AquariumInfoDM::getTime(int aquarium, int level) const
{
    return infoField(levelEntry(aquarium, level), "time").asFloat();
}

float AquariumInfoDM::getMazeru(int aquarium, int level) const
{
    const float mazeru = infoField(levelEntry(aquarium, level), "mazeru").asFloat();
    // The value is rounded by formatting it to two decimals and parsing it back, so 0.456 becomes
    // "0.46" and then 0.46.
    return Value(engine::StringUtils::format("%.02f", mazeru)).asFloat();
}

ValueVector AquariumInfoDM::getTrevanidList(int aquarium, int level) const
{
    return infoField(levelEntry(aquarium, level), "trevanid").asValueVector();
}

int AquariumInfoDM::getMax(int aquarium) const
{
    return infoField(getAquariumInfo(aquarium), "max").asInt();
}
