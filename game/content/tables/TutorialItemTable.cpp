#include "game/content/tables/TableSources.h"
#include "game/content/tables/TableValues.h"

#include <vector>

namespace content
{
namespace
{

struct TutorialLine
{
    int id;
    const char* word;
    std::vector<Keyword> keywords;
};

// 100-102 lab, 103-112 first aquarium visit, 200-205 heroine screen and gift popup, 300-304 mixing, 900 gift
// popup with nothing to give. Lines 202-204 speak of what the heroine screen's rings point at as they show: the
// love gauge, the mission button, the footer.
const std::vector<TutorialLine>& lines()
{
    static const std::vector<TutorialLine> list{
        {100, "欢迎来到海边的研究所！", {}},
        {101, "在这里可以培育各种各样的海洋生物哦。", {}},
        {102, "先点一下这个水族馆吧！", {tables::pink("水族馆")}},
        {103, "点这里打开道具栏。", {tables::pink("道具栏")}},
        {104, "选择最左边的蛋，然后按「使用」。", {tables::pink("使用")}},
        {105, "蛋放进水族馆了！", {}},
        {106, "生物会随着时间慢慢长大。", {}},
        {107, "放着不管太久的话，它会死掉，要注意哦。", {tables::pink("死掉")}},
        {108, "这次用道具让它快点长大吧！", {}},
        {109, "长大了！点一下发光的生物吧。", {}},
        {110, "生出了好多小生物！", {}},
        {111, "点一下它们就能抓住哦。", {tables::pink("点一下")}},
        {112, "抓好了！点下面的按钮去见她吧。", {}},
        {200, "谢谢你来看我！点礼物按钮试试吧。", {tables::pink("礼物")}},
        {201, "选一只想送给我的生物吧。", {}},
        {202, "好开心！送礼物会让亲密度上升哦。", {tables::pink("亲密度")}},
        {203, "这里可以查看现在的任务。", {tables::pink("任务")}},
        {204, "下面的按钮可以去别的地方。", {}},
        {205, "亲密度满了，就能看到新的故事。一起加油吧！", {tables::pink("新的故事")}},
        {300, "这次来教你怎么搅拌吧。", {tables::pink("搅拌")}},
        {301, "按住搅拌按钮，指针就会往上走。", {}},
        {302, "让指针停在黄色的区域里。", {tables::pink("黄色的区域")}},
        {303, "这样生物就会长得更快！", {}},
        {304, "记得常常来搅拌哦。", {}},
        {900, "现在没有可以送的生物，去水族馆抓一些吧！", {}},
    };
    return list;
}

} // namespace

engine::ValueMap tutorialItemTable()
{
    engine::ValueVector rows;
    for (const TutorialLine& line : lines())
    {
        engine::ValueMap row{{"id", tables::text(line.id)}, {"word", tables::text(line.word)}};
        if (!line.keywords.empty())
            row["keyword"] = tables::keywords(line.keywords);
        rows.push_back(engine::Value(std::move(row)));
    }
    return tables::root("serifu", std::move(rows));
}

} // namespace content
