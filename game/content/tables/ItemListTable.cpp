#include "game/content/tables/TableSources.h"
#include "game/content/tables/TableValues.h"

namespace content
{
namespace
{

struct Item
{
    int shopId;
    const char* name;
    const char* description;
    int money;
    int time;     // time items: growth seconds added
    int hosei[4]; // eggs: rarity corrections, [1..3] raise the odds of rarity 2..4
};

// Row 0 is the free egg: usable without stock, and the first tutorial's hand points at it. Ids below 200 are
// eggs, the others time items; 200 is the review reward and 202 the tutorial's speed-up.
constexpr Item kItems[] = {
    {100, "普通的蛋", "随时都能免费使用的蛋。", 0, 0, {0, 0, 0, 0}},
    {101, "蓝色的蛋", "比较容易生出RARE的蛋。", 100, 0, {0, 2, 0, 0}},
    {102, "金色的蛋", "有机会生出SRARE的蛋。", 300, 0, {0, 3, 2, 0}},
    {103, "彩虹的蛋", "更容易生出稀有生物的蛋。", 600, 0, {0, 5, 3, 1}},
    {104, "星星的蛋", "有机会生出SSRARE的蛋。", 1000, 0, {0, 8, 5, 3}},
    {200, "成长药水", "让所有生物成长60秒。", 50, 60, {}},
    {201, "高级成长药水", "让所有生物成长3分钟。", 120, 180, {}},
    {202, "进化药", "让所有生物成长5分钟。", 200, 300, {}},
    {203, "时间沙漏", "让所有生物成长10分钟。", 350, 600, {}},
    {204, "魔法沙漏", "让所有生物成长15分钟。", 500, 900, {}},
};

} // namespace

engine::ValueMap itemListTable()
{
    engine::ValueVector rows;
    for (const Item& item : kItems)
    {
        engine::ValueMap row{{"shop_id", engine::Value(item.shopId)},
                             {"name", engine::Value(item.name)},
                             {"description", engine::Value(item.description)},
                             {"money", engine::Value(item.money)}};
        if (item.shopId < 200)
            row["hosei"] = tables::intList({item.hosei[0], item.hosei[1], item.hosei[2], item.hosei[3]});
        else
            row["time"] = engine::Value(item.time);
        rows.push_back(engine::Value(std::move(row)));
    }
    return engine::ValueMap{{"arr", engine::Value(std::move(rows))}};
}

} // namespace content
