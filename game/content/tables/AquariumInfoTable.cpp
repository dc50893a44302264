#include "game/content/SharedNames.h"
#include "game/content/tables/TableSources.h"

namespace content
{
namespace
{

struct Aquarium
{
    const char* description;
    int money;
    int max;
    int firstPoint; // points to leave level 1; level L needs L times as many
    int firstTime;  // growth seconds at level 1
    int timeStep;   // seconds fewer per level
};

constexpr Aquarium kAquariums[] = {
    {"温暖明亮的浅海，适合新手。", 0, 5, 200, 120, 8},
    {"月光照耀的海湾，有很多水母。", 1500, 6, 400, 180, 12},
    {"又深又暗的洞窟，藏着神秘的生物。", 4000, 7, 600, 300, 20},
    {"像星空一样美丽的梦之海。", 9000, 8, 800, 600, 40},
};

// Levels where a tank starts to draw the neighbouring tank's creatures: its commonest from level 6, its rare
// ones from level 9.
constexpr int kNeighbourCommonLevel = 6;
constexpr int kNeighbourRareLevel = 9;

bool drawsCreature(int aquarium, int level, int id)
{
    const int home = creatureHome(id);
    if (home == aquarium)
        return true;
    if (home != (aquarium + 1) % kAquariumCount)
        return false;
    const int rarity = creatureRarity(id);
    return (rarity == 1 && level >= kNeighbourCommonLevel) || (rarity == 2 && level >= kNeighbourRareLevel);
}

} // namespace

engine::ValueMap aquariumInfoTable()
{
    static_assert(sizeof(kAquariums) / sizeof(kAquariums[0]) == kAquariumCount, "four aquariums");
    engine::ValueVector info;
    for (int a = 0; a < kAquariumCount; ++a)
    {
        const Aquarium& aquarium = kAquariums[a];
        engine::ValueVector levels;
        for (int level = 1; level <= kLevelCount; ++level)
        {
            // "trevanid" lists the creatures the level keeps out of its draws, as id + 1.
            engine::ValueVector excluded;
            for (int id = 0; id < kCreatureCount; ++id)
            {
                if (!drawsCreature(a, level, id))
                    excluded.push_back(engine::Value(id + 1));
            }
            levels.push_back(engine::Value(engine::ValueMap{
                {"point", engine::Value(aquarium.firstPoint * level)},
                {"time", engine::Value(aquarium.firstTime - aquarium.timeStep * (level - 1))},
                {"mazeru", engine::Value(0.5 + 0.1 * (level - 1))},
                {"trevanid", engine::Value(std::move(excluded))},
            }));
        }
        info.push_back(engine::Value(engine::ValueMap{
            {"name", engine::Value(SharedNames::aquariumNames()[static_cast<size_t>(a)])},
            {"description", engine::Value(aquarium.description)},
            {"money", engine::Value(aquarium.money)},
            {"max", engine::Value(aquarium.max)},
            {"exp", engine::Value(std::move(levels))},
        }));
    }
    return engine::ValueMap{{"info", engine::Value(std::move(info))}};
}

} // namespace content
