#include "engine/core/StringUtils.h"

#include "game/content/tables/TableSources.h"
#include "game/content/tables/TableValues.h"
#include "game/content/tables/Tables.h"

namespace content
{
namespace
{

// The line a gift's voice type opens the voice event with; "%s" is the creature's name. Its voice file is the
// type number itself ("301.caf").
struct TypeLine
{
    int type;
    const char* word;
};

constexpr TypeLine kTypeLines[] = {
    {301, "%s好可爱！我们一起玩吧！"}, {302, "%s……好像在看着我呢。"},   {303, "有%s在旁边，好安心……"},
    {304, "%s是什么样的生物呢？"},     {305, "嘿嘿，%s是送给我的吗？"}, {306, "谢谢你送我%s。"},
    {307, "哇！是%s！太棒了！"},       {308, "和%s一起，感觉好幸福。"}, {500, "又收到%s了，我好开心！"},
};

// Each creature voice type has four lines, opening in chapters 1, 3, 5 and 7; type 500, which a gift falls
// back on once its own line is known, has six. Id 37 only counts once every voice is collected.
constexpr int kTypeChapters[] = {1, 3, 5, 7};
constexpr int kSpecialChapters[] = {1, 2, 4, 6, 8, 1};

constexpr const char* kWords[] = {
    // 301: cheerful
    "今天的天气真好，我们一起去看海吧！",
    "你来了！我一直在等你哦。",
    "和你在一起的时候，时间过得好快。",
    "今天也要加油哦，我会一直支持你的！",
    // 302: shy
    "那个……谢谢你的礼物。",
    "被你这样看着，我会不好意思的……",
    "其实……我有一点想你。",
    "下次……还可以陪我聊天吗？",
    // 303: sleepy
    "啊……我刚才睡着了吗？",
    "听着海浪的声音，就好想睡觉。",
    "梦里也见到你了哦。",
    "晚安……明天见。",
    // 304: curious
    "这个生物是从哪里来的呢？",
    "海底还有好多我们不知道的事情。",
    "你知道水母为什么会发光吗？",
    "总有一天，我想去深海看看。",
    // 305: playful
    "嘿嘿，被我吓到了吧？",
    "你猜猜我今天在想什么？",
    "不告诉你，这是秘密！",
    "你再这样，我就不理你了哦。",
    // 306: gentle
    "累了的话，就休息一下吧。",
    "不管发生什么，我都在这里。",
    "谢谢你一直照顾这些孩子。",
    "你的手好温暖。",
    // 307: lively
    "好！今天也全力以赴吧！",
    "我们去抓更多的生物吧！",
    "哇，好厉害！你真棒！",
    "一起跑到海边去吧！",
    // 308: romantic
    "和你一起看的星空，最美了。",
    "如果能一直这样就好了。",
    "你是我最重要的人。",
    "我想和你一起看日出。",
    // 500: special
    "这是送给我的吗？我会好好珍惜的！",
    "你总是知道我喜欢什么。",
    "有你在，每天都很开心。",
    "我们的水族馆越来越热闹了。",
    "我会永远记得今天的。",
    "所有的声音都收集好了，谢谢你！",
};

} // namespace

const std::vector<HeroineVoice>& heroineVoices()
{
    static const std::vector<HeroineVoice> voices = []
    {
        std::vector<HeroineVoice> list;
        int id = 0;
        for (int type = 301; type <= 308; ++type)
        {
            for (int index = 1; index <= 4; ++index, ++id)
                list.push_back({id, type, index, kTypeChapters[index - 1], kWords[id]});
        }
        for (int index = 1; index <= 6; ++index, ++id)
            list.push_back({id, 500, index, kSpecialChapters[index - 1], kWords[id]});
        return list;
    }();
    static_assert(sizeof(kWords) / sizeof(kWords[0]) == 38, "voice ids 0-37");
    return voices;
}

engine::ValueMap voiceItemTable()
{
    engine::ValueVector rows;
    for (const HeroineVoice& voice : heroineVoices())
    {
        engine::ValueMap row{{"id", tables::text(voice.id)},
                             {"typeno", tables::text(voice.typeNumber())},
                             {"word", tables::text(voice.word)},
                             {"voice", tables::text(1)},
                             {"time", tables::text(voiceSeconds(voice.word))}};
        // Without "love" a line is open from chapter 1.
        if (voice.chapter > 1)
            row["love"] = tables::text(voice.chapter);
        rows.push_back(engine::Value(std::move(row)));
    }
    for (const TypeLine& line : kTypeLines)
    {
        rows.push_back(engine::Value(engine::ValueMap{{"id", tables::text(line.type)},
                                                      {"typeno", tables::text(line.type)},
                                                      {"word", tables::text(line.word)},
                                                      {"voice", tables::text(1)},
                                                      {"time", tables::text(voiceSeconds(line.word))}}));
    }
    return tables::root("voice", std::move(rows));
}

} // namespace content
