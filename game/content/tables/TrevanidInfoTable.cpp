#include "game/content/tables/TableSources.h"

namespace content
{
namespace
{

struct Stage
{
    int id;
    int nextId; // -1: none
    bool tamago;
    bool last;
    bool second;
    int growthTime;
    int deathTime; // 0: never dies (final stages)
};

// 100 is the tutorial egg, which grows straight into the final stage so that one speed-up hatches it; 101 is
// every other egg. An evolving stage dies only long after the slowest tank would have grown it, even when the
// strongest time item lands on it just before it evolves.
constexpr Stage kStages[] = {
    {100, 104, true, false, false, 60, 1800},  {101, 102, true, false, false, 60, 1800},
    {102, 103, false, false, true, 120, 1800}, {103, 104, false, false, true, 180, 1800},
    {104, -1, false, true, false, 240, 0},
};

} // namespace

engine::ValueMap trevanidInfoTable()
{
    engine::ValueVector rows;
    for (const Stage& stage : kStages)
    {
        engine::ValueMap row{{"id", engine::Value(stage.id)}, {"growth_time", engine::Value(stage.growthTime)}};
        if (stage.nextId >= 0)
            row["next_id"] = engine::Value(stage.nextId);
        if (stage.tamago)
            row["tamago"] = engine::Value(1);
        if (stage.last)
            row["last"] = engine::Value(1);
        if (stage.second)
            row["second"] = engine::Value(1);
        if (stage.deathTime > 0)
            row["death_time"] = engine::Value(stage.deathTime);
        rows.push_back(engine::Value(std::move(row)));
    }
    return engine::ValueMap{{"status", engine::Value(std::move(rows))}};
}

} // namespace content
