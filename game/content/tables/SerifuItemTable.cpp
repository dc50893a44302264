#include "game/content/tables/TableSources.h"
#include "game/content/tables/TableValues.h"

namespace content
{
namespace
{

// Greetings ("id" -1) have voices of their own.
struct Greeting
{
    int love;
    int voice;
    int charaAction; // 0: none
    const char* word;
};

constexpr Greeting kGreetings[] = {
    {0, 700001, 2, "见到你了！今天也一起加油吧。"}, {0, 700002, 0, "你好呀，今天过得怎么样？"},
    {3, 700003, 1, "你来了，我刚刚还在想你呢。"},   {3, 700004, 0, "今天想和你多待一会儿。"},
    {6, 700005, 2, "等你好久了，快过来坐吧。"},     {6, 700006, 1, "看到你，我就觉得很幸福。"},
};

// Ordinary lines are voice lines: the heroine says them with their voice and so unlocks them. The first line
// of each creature voice type is heard from the start, the second from chapter 3, the fourth from chapter 6.
struct Ordinary
{
    int index; // line of each voice type 301-308
    int love;
};

constexpr Ordinary kOrdinary[] = {{1, 0}, {2, 3}, {4, 6}};

} // namespace

engine::ValueMap serifuItemTable()
{
    engine::ValueVector rows;
    for (const Greeting& greeting : kGreetings)
    {
        engine::ValueMap row{{"id", tables::text(-1)},
                             {"love", tables::text(greeting.love)},
                             {"typeno", tables::text(greeting.voice)},
                             {"word", tables::text(greeting.word)}};
        if (greeting.charaAction != 0)
        {
            row["charaAction"] = tables::text(greeting.charaAction);
            row["waitTime"] = tables::text(0.3);
        }
        if (greeting.voice == 700001)
            row["keyword"] = tables::keywords({tables::pink("加油")});
        rows.push_back(engine::Value(std::move(row)));
    }
    for (const Ordinary& ordinary : kOrdinary)
    {
        for (const HeroineVoice& voice : heroineVoices())
        {
            if (voice.type == 500 || voice.index != ordinary.index)
                continue;
            engine::ValueMap row{{"id", tables::text(voice.id)},
                                 {"love", tables::text(ordinary.love)},
                                 {"typeno", tables::text(voice.typeNumber())},
                                 {"word", tables::text(voice.word)}};
            if (voice.id % 3 == 0)
                row["charaAction"] = tables::text(voice.id % 2 == 0 ? 2 : 1);
            rows.push_back(engine::Value(std::move(row)));
        }
    }
    return tables::root("serifu", std::move(rows));
}

} // namespace content
