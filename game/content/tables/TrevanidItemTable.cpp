/*
 * Builds the TrevanidItem table: one row per creature with its kind number, name and description,
 * plus catch points, love points and gift gold set by its rarity. Rarity and kind come from
 * TrevanidLastInfoTable.cpp, so both tables agree for each creature. This file also fixes each
 * creature's voice type.
 */
#include "game/content/tables/TableSources.h"

namespace content
{
namespace
{

// A creature's display text; `id` is the creature id 0-39 and is what the row uses, not the
// entry's position in kKinds.
struct Kind
{
    int id;
    const char* name;
    const char* description;
};

constexpr Kind kKinds[] = {
    {0, "小圆鱼", "圆圆的小鱼，最喜欢跟着人游。"},  {1, "泡泡鱼", "一边游一边吐出小泡泡。"},
    {2, "红尾鱼", "红色的尾巴像一朵小花。"},        {3, "小海星", "白天睡觉，晚上才出来散步。"},
    {4, "月光水母", "在月光下会发出淡淡的光。"},    {5, "小灯水母", "身体里好像有一盏小灯。"},
    {6, "白纱水母", "像白色的纱一样轻轻飘动。"},    {7, "蓝点鱼", "身上有很多蓝色的小点。"},
    {8, "灯笼鱼", "头上的灯笼可以照亮黑暗。"},      {9, "黑石蟹", "背着一块黑色的石头。"},
    {10, "深海虾", "住在很深很深的地方。"},         {11, "小章鱼", "有八只手，很会抱东西。"},
    {12, "星星鱼", "身上的花纹像夜空的星星。"},     {13, "梦游鱼", "总是闭着眼睛游来游去。"},
    {14, "彩虹贝", "打开贝壳就能看到彩虹。"},       {15, "夜光螺", "在夜里会发出绿色的光。"},
    {16, "花纹鱼", "每一条的花纹都不一样。"},       {17, "珊瑚蟹", "把家安在珊瑚里面。"},
    {18, "海马宝宝", "用尾巴紧紧地抓住海草。"},     {19, "双尾水母", "有两条长长的尾巴。"},
    {20, "银月鱼", "身体像弯弯的银色月亮。"},       {21, "蓝色海马", "很少见的蓝色海马。"},
    {22, "大眼鱼", "大大的眼睛能看清黑暗。"},       {23, "岩石龟", "背上长满了小石头。"},
    {24, "长须鱼", "长长的胡须可以找到食物。"},     {25, "流星鱼", "游得像流星一样快。"},
    {26, "星光海马", "身上闪着点点星光。"},         {27, "梦之贝", "据说能让人做个好梦。"},
    {28, "金色河豚", "生气的时候会变成金色的球。"}, {29, "粉红海龟", "温柔的粉红色海龟。"},
    {30, "水晶水母", "透明得像水晶一样。"},         {31, "月影鱿鱼", "只在有月亮的夜晚出现。"},
    {32, "深海灯鱼", "在最深的海底发着光。"},       {33, "古代龟", "从很久很久以前活到现在。"},
    {34, "银河鱼", "身体里好像有一条银河。"},       {35, "星云水母", "像星云一样变换着颜色。"},
    {36, "珊瑚公主", "珊瑚浅滩里最美的生物。"},     {37, "月之女王", "月光水母湾的女王。"},
    {38, "深海之王", "深海洞窟的王者，很少露面。"}, {39, "星海之龙", "传说中住在星之梦海的龙。"},
};

// Raising points of a catch, love points and gold of one gift, by rarity 1-4.
constexpr int kCatchPoints[] = {10, 30, 80, 200};
// Indexed by rarity minus one, like kCatchPoints.
constexpr int kLovePoints[] = {5, 12, 30, 80};
constexpr int kGiftMoney[] = {10, 30, 80, 200};

} // namespace

// Ids cycle through types 301-308, so each type gets five of the 40 creatures: id 13 gives 301 + 5
// = 306, as do ids 5, 21, 29 and 37.
int creatureVoiceType(int id)
{
    // Eight voice types, five creatures each.
    return 301 + id % 8;
}

engine::ValueMap trevanidItemTable()
{
    // Fails the build if a creature is added or removed without a matching kind row, keeping the
    // row count equal to kCreatureCount.
    static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == kCreatureCount, "one kind per creature");
    engine::ValueVector rows;
    for (const Kind& kind : kKinds)
    {
        // Rarity 1-4 becomes index 0-3, so a rarity-3 creature earns 80 catch points, 30 love
        // points and 80 gold.
        const int rarity = creatureRarity(kind.id) - 1;
        rows.push_back(engine::Value(engine::ValueMap{
            {"typeno", engine::Value(creatureKind(kind.id))},
            {"name", engine::Value(kind.name)},
            {"description", engine::Value(kind.description)},
            {"s_point", engine::Value(kCatchPoints[rarity])},
            {"point", engine::Value(kLovePoints[rarity])},
            {"money", engine::Value(kGiftMoney[rarity])},
            {"voicetype", engine::Value(creatureVoiceType(kind.id))},
        }));
    }
    return engine::ValueMap{{"status", engine::Value(std::move(rows))}};
}

} // namespace content
