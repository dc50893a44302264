#include "engine/core/Log.h"

#include "game/content/tables/TableSources.h"

namespace content
{
namespace
{

struct Creature
{
    int id;
    int rareLv;
    int home;
};

// 16 common, 12 rare, 8 super rare and 4 of the rarest; every aquarium is home to creatures of each rarity, so
// its draws never run out of candidates.
constexpr Creature kCreatures[] = {
    {0, 1, 0},  {1, 1, 0},  {2, 1, 0},  {3, 1, 0},  {4, 1, 1},  {5, 1, 1},  {6, 1, 1},  {7, 1, 1},
    {8, 1, 2},  {9, 1, 2},  {10, 1, 2}, {11, 1, 2}, {12, 1, 3}, {13, 1, 3}, {14, 1, 3}, {15, 1, 3},
    {16, 2, 0}, {17, 2, 0}, {18, 2, 0}, {19, 2, 1}, {20, 2, 1}, {21, 2, 1}, {22, 2, 2}, {23, 2, 2},
    {24, 2, 2}, {25, 2, 3}, {26, 2, 3}, {27, 2, 3}, {28, 3, 0}, {29, 3, 0}, {30, 3, 1}, {31, 3, 1},
    {32, 3, 2}, {33, 3, 2}, {34, 3, 3}, {35, 3, 3}, {36, 4, 0}, {37, 4, 1}, {38, 4, 2}, {39, 4, 3},
};

const Creature& creature(int id)
{
    static_assert(sizeof(kCreatures) / sizeof(kCreatures[0]) == kCreatureCount, "one row per creature id");
    ENGINE_ASSERT(id >= 0 && id < kCreatureCount, "creature ids run from 0 to 39");
    return kCreatures[id];
}

} // namespace

int creatureRarity(int id)
{
    return creature(id).rareLv;
}

int creatureHome(int id)
{
    return creature(id).home;
}

int creatureKind(int id)
{
    return 100 + id;
}

engine::ValueMap trevanidLastInfoTable()
{
    engine::ValueVector rows;
    for (const Creature& c : kCreatures)
    {
        rows.push_back(engine::Value(engine::ValueMap{{"id", engine::Value(c.id)},
                                                      {"type", engine::Value(creatureKind(c.id))},
                                                      {"rareLv", engine::Value(c.rareLv)}}));
    }
    return engine::ValueMap{{"status", engine::Value(std::move(rows))}};
}

} // namespace content
