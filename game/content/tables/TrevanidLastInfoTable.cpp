#include "engine/core/Log.h"

#include "game/content/SharedNames.h"
#include "game/content/tables/TableSources.h"

namespace content
{
namespace
{

// The aquarium each creature lives in. Rarities are shared with the art (SharedNames::creatureRarities: 16
// common, 12 rare, 8 super rare, 4 of the rarest); every aquarium is home to creatures of each rarity, so its
// draws never run out of candidates.
constexpr int kHome[] = {
    0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, // common
    0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3,             // rare
    0, 0, 1, 1, 2, 2, 3, 3,                         // super rare
    0, 1, 2, 3,                                     // the rarest
};

void checkId([[maybe_unused]] int id)
{
    static_assert(sizeof(kHome) / sizeof(kHome[0]) == kCreatureCount, "one home per creature id");
    ENGINE_ASSERT(id >= 0 && id < kCreatureCount, "creature ids run from 0 to 39");
}

} // namespace

int creatureRarity(int id)
{
    checkId(id);
    return SharedNames::creatureRarities()[static_cast<size_t>(id)];
}

int creatureHome(int id)
{
    checkId(id);
    return kHome[id];
}

int creatureKind(int id)
{
    return 100 + id;
}

engine::ValueMap trevanidLastInfoTable()
{
    engine::ValueVector rows;
    for (int id = 0; id < kCreatureCount; ++id)
    {
        rows.push_back(engine::Value(engine::ValueMap{{"id", engine::Value(id)},
                                                      {"type", engine::Value(creatureKind(id))},
                                                      {"rareLv", engine::Value(creatureRarity(id))}}));
    }
    return engine::ValueMap{{"status", engine::Value(std::move(rows))}};
}

} // namespace content
