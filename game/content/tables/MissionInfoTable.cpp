#include "game/content/tables/TableSources.h"
#include "game/content/tables/TableValues.h"

#include <vector>

namespace content
{
namespace
{

struct Mission
{
    int chapter;
    int presentCnt;            // 0: no gift-count mission
    std::vector<int> rare;     // gifts of rarity 1, 2, ...
    std::vector<int> creature; // creature numbers (id + 1), one gift each
    int voiceComp;             // percent, 0: none
    int zukanComp;             // percent, 0: none
};

// Early chapters ask only for what the first aquarium gives at its first levels. Every element of "rare" asks
// for one gift at least: the list shows each one, and a target of 0 would read "0只普通", done before a gift.
const std::vector<Mission>& missions()
{
    static const std::vector<Mission> list{
        {1, 3, {}, {1}, 0, 0},
        {2, 5, {3}, {}, 0, 10},
        {3, 8, {4, 1}, {2, 3}, 10, 0},
        {4, 10, {5, 2}, {17}, 0, 15},
        {5, 12, {6, 3, 1}, {}, 20, 0},
        {6, 15, {8, 4, 1}, {5, 20}, 0, 25},
        {7, 15, {8, 5, 2}, {29}, 30, 0},
        {8, 18, {10, 6, 2}, {9, 23}, 0, 40},
        {9, 20, {8, 8, 3, 1}, {31}, 45, 0},
        {10, 25, {10, 10, 4, 1}, {37}, 50, 50},
    };
    return list;
}

engine::Value texts(const std::vector<int>& numbers)
{
    engine::ValueVector list;
    for (int number : numbers)
        list.push_back(tables::text(number));
    return engine::Value(std::move(list));
}

} // namespace

engine::ValueMap missionInfoTable()
{
    engine::ValueVector rows;
    for (const Mission& mission : missions())
    {
        engine::ValueMap row{{"story_memo", tables::text(mission.chapter)}};
        if (mission.presentCnt > 0)
            row["present_cnt"] = tables::text(mission.presentCnt);
        if (!mission.rare.empty())
            row["rare"] = texts(mission.rare);
        if (!mission.creature.empty())
            row["trevanid"] = texts(mission.creature);
        if (mission.voiceComp > 0)
            row["vo_comp_cnt"] = tables::text(mission.voiceComp);
        if (mission.zukanComp > 0)
            row["zk_comp_cnt"] = tables::text(mission.zukanComp);
        rows.push_back(engine::Value(std::move(row)));
    }
    return tables::root("info", std::move(rows));
}

} // namespace content
