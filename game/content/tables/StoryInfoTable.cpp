/*
 * Turns the story script into the "info" table, one row per line. Each chapter has an opening part
 * (oped 0) and a closing part (oped 1). Every row carries the chapter, part, speaker and text. A
 * part's first row also names its costume, background and music; an opening's first row also adds
 * the chapter's base costume, room and whether the heroine shows. Heroine lines get a voice number
 * and an optional reaction. Flash, music changes and keywords are added only when set. Rows follow
 * the order of parts() and of each part's lines.
 */
#include "game/content/tables/TableSources.h"
#include "game/content/tables/TableValues.h"

#include <vector>

namespace content
{
namespace
{

// Speakers: 0 the heroine (her lines are voiced and may carry a reaction), 1 the player, 2 the narration.
struct StoryLine
{
    // The speaker code described above the struct.
    int user;
    const char* word;
    int charaAction = 0; // 1 dip, 2 hop, 0 none
    // When set, written as "flash". The script sets it to costume names.
    const char* flash = nullptr;
    // When set, the music named here is written as "changebgm" on this line.
    const char* changebgm = nullptr;
    // The lines list these trailing members through brace initialisers. A line that needs keywords
    // must spell out the zeros and nulls before them.
    std::vector<Keyword> keywords = {};
};

struct Part
{
    int chapter;
    // Both openings and closings copy chara, storyBG and bgm onto their first row; only openings
    // add the kChapters fields.
    int oped; // 0 opening, 1 closing
    const char* chara;
    const char* storyBG;
    const char* bgm;
    std::vector<StoryLine> lines;
};

// The costume and room an opening makes the heroine screen's, and whether she appears in it.
struct Chapter
{
    // Costume written as "baseChara" on the first row of the chapter's opening.
    const char* baseChara;
    const char* baseBG;
    bool heroineShown;
};

// Indexed by chapter − 1. Chapter 7 is the only entry that hides the heroine.
constexpr Chapter kChapters[] = {
    {"c_100", "GameBack100", true},  {"c_100", "GameBack100", true}, {"c_200", "GameBack100", true},
    {"c_200", "GameBack101", true},  {"c_300", "GameBack101", true}, {"c_300", "GameBack101", true},
    {"c_400", "GameBack101", false}, {"c_400", "GameBack102", true}, {"c_500", "GameBack102", true},
    {"c_500", "GameBack102", true},
};

// Builds a keyword from the word and the fixed values 252, 177 and 25, in place of the
// tables::pink style.
Keyword goldKeyword(const char* word)
{
    return {word, 252, 177, 25};
}

// Built on the first call and kept as a static, so each call returns a reference to the same list.
const std::vector<Part>& parts()
{
    static const std::vector<Part> list{
        {1,
         0,
         "c_100",
         "StoryBG01",
         "BGMStory01",
         {{2, "在海边的小研究所，我第一次见到了她。"},
          {0, "你好！你就是新来的研究员吗？", 2},
          {1, "是的，今天开始请多关照。"},
          {0, "太好了！这里的生物们一直在等你呢。", 1},
          {0, "我来带你看看水族馆吧！", 0, nullptr, nullptr, {tables::pink("水族馆")}}}},
        {1,
         1,
         "c_100",
         "StoryBG01",
         "BGMStory01",
         {{0, "今天谢谢你，生物们都很开心。"},
          {1, "你好像很喜欢它们。"},
          {0, "嗯！它们都是我的家人。", 2, nullptr, nullptr, {tables::pink("家人")}},
          {2, "夕阳下，她的笑容比海还要温暖。"}}},
        {2,
         0,
         "c_100",
         "StoryBG02",
         "BGMStory01",
         {{2, "第二天早上，水族馆里多了一个小小的蛋。"},
          {0, "你看！这是新的蛋哦。", 2},
          {1, "会生出什么样的生物呢？"},
          {0, "好期待呀，我们一起照顾它吧。"}}},
        {2,
         1,
         "c_100",
         "StoryBG02",
         "BGMStory01",
         {{0, "蛋终于孵出来了！", 2},
          {0, "你看它游得多开心。"},
          {1, "都是你照顾得好。"},
          {0, "不对，是我们一起照顾的哦。", 1, nullptr, nullptr, {tables::pink("我们")}}}},
        {3,
         0,
         "c_200",
         "StoryBG03",
         "BGMStory02",
         {{2, "夜里的水族馆，传来了奇怪的光。"},
          {0, "你也看到了吗？那道光……"},
          {1, "好像是从水底发出来的。"},
          {0, "我们去看看吧，我有点害怕……", 1}}},
        {3,
         1,
         "c_200",
         "StoryBG03",
         "BGMStory02",
         {{0, "原来是会发光的水母呀！", 2},
          {1, "真漂亮，像星星一样。"},
          {0, "这是只有我们知道的秘密哦。", 0, nullptr, nullptr, {tables::pink("秘密")}},
          {2, "那天晚上，我们约好要守护这个秘密。"}}},
        {4,
         0,
         "c_200",
         "StoryBG04",
         "BGMStory02",
         {{2, "下雨了，水族馆里一个客人也没有。"},
          {0, "下雨天，生物们好像也很安静。"},
          {1, "要不要一起听雨声？"},
          {0, "好呀，就我们两个人。", 1}}},
        {4,
         1,
         "c_200",
         "StoryBG04",
         "BGMStory02",
         {{0, "雨停了！你看，天上有彩虹。", 2, nullptr, nullptr, {goldKeyword("彩虹")}},
          {0, "下次下雨的时候，也要一起听雨哦。"},
          {1, "嗯，这是我们的约定。"},
          {2, "彩虹下面，她轻轻地勾住了我的小指。"}}},
        {5,
         0,
         "c_300",
         "StoryBG05",
         "BGMStory03",
         {{2, "水族馆来了很多新的生物。"},
          {0, "大家好！欢迎来到我们的家。", 2},
          {0, "有了新伙伴，这里越来越热闹了。"},
          {1, "你看起来比平时还要开心。"}}},
        {5,
         1,
         "c_300",
         "StoryBG05",
         "BGMStory03",
         {{0, "今天大家都交到朋友了呢。"},
          {1, "你也是它们最好的朋友。"},
          {0, "那你呢？你是我的什么人？", 1},
          {2, "我一时不知道该怎么回答。"}}},
        {6,
         0,
         "c_300",
         "StoryBG06",
         "BGMStory03",
         {{2, "那天晚上，满天都是星星。"}, {0, "我想唱一首歌给你听。"}, {1, "我很想听。"}, {0, "那你不要笑我哦。", 1}}},
        {6,
         1,
         "c_300",
         "StoryBG06",
         "BGMStory03",
         {{0, "这首歌，是小时候妈妈教我的。", 0, nullptr, "BGMStory04"},
          {1, "真好听，像海浪一样温柔。"},
          {0, "谢谢你愿意听我唱歌。", 0, "c_400"},
          {0, "这件衣服……是为今天准备的哦。", 2},
          {2, "星空下，她的歌声一直留在我的心里。"}}},
        {7,
         0,
         "c_400",
         "GameBack101",
         "BGMStory02",
         {{2, "一封信从远方寄到了研究所。"},
          {2, "信上写着，她的家人希望她回去。"},
          {1, "她会离开这里吗……"},
          {2, "那天，她一直没有出现。"}}},
        {7,
         1,
         "c_400",
         "GameBack101",
         "BGMStory02",
         {{0, "对不起，让你担心了。"},
          {0, "我已经决定了，我要留在这里。", 1},
          {1, "真的吗？太好了。"},
          {0, "因为这里有你，还有大家。", 2}}},
        {8,
         0,
         "c_400",
         "StoryBG03",
         "BGMStory04",
         {{2, "我们一起坐船去看深海。"},
          {0, "好黑呀，你要抓紧我的手哦。"},
          {1, "别怕，我就在你身边。"},
          {0, "嗯……有你在就不怕了。", 1}}},
        {8,
         1,
         "c_400",
         "GameBack102",
         "BGMStory04",
         {{0, "你看！深海里也有这么多光。", 2, nullptr, nullptr, {goldKeyword("光")}},
          {1, "就像我们第一次看到的那样。"},
          {0, "不管多黑的地方，都会有光的。"},
          {2, "她的眼睛，比深海的光还要亮。"}}},
        {9,
         0,
         "c_500",
         "StoryBG06",
         "BGMStory04",
         {{2, "又到了满天星星的晚上。"},
          {0, "我有一件事，想跟你说。"},
          {1, "什么事？"},
          {0, "再等一下，我还没准备好……", 1}}},
        {9,
         1,
         "c_500",
         "StoryBG06",
         "BGMStory04",
         {{0, "我……喜欢你。", 1, nullptr, nullptr, {tables::pink("喜欢你")}},
          {1, "我也一样，一直都喜欢你。"},
          {0, "真的吗？我好开心！", 2},
          {2, "那天晚上，我们第一次牵了手。"}}},
        {10,
         0,
         "c_500",
         "StoryBG05",
         "BGMStory01",
         {{2, "春天来了，水族馆里开满了花。"},
          {0, "今天是特别的日子哦。", 2},
          {1, "是什么日子？"},
          {0, "是我们第一次见面的日子！"}}},
        {10,
         1,
         "c_500",
         "StoryBG05",
         "BGMStory01",
         {{0, "谢谢你一直陪在我身边。"},
          {0, "以后也请多多关照。", 0, "c_600"},
          {0, "这件衣服，好看吗？", 2},
          {1, "很好看，你是最美的。"},
          {0, "我们要永远在一起哦！", 2, nullptr, "BGMStory02", {tables::pink("永远")}},
          {2, "海边的水族馆，今天也充满了笑声。"}}},
    };
    return list;
}

} // namespace

engine::ValueMap storyInfoTable()
{
    static_assert(sizeof(kChapters) / sizeof(kChapters[0]) == kChapterCount, "one entry per chapter");
    engine::ValueVector rows;
    for (const Part& part : parts())
    {
        // A part's chapter must be between 1 and kChapterCount, or this index runs off kChapters.
        const Chapter& chapter = kChapters[part.chapter - 1];
        for (size_t i = 0; i < part.lines.size(); ++i)
        {
            const StoryLine& line = part.lines[i];
            engine::ValueMap row{{"story", tables::text(part.chapter)},
                                 {"oped", tables::text(part.oped)},
                                 {"user", tables::text(line.user)},
                                 {"word", tables::text(line.word)}};
            // Only a part's first row carries its scene settings.
            if (i == 0)
            {
                row["chara"] = tables::text(part.chara);
                row["storyBG"] = tables::text(part.storyBG);
                row["bgm"] = tables::text(part.bgm);
                // Every opening here starts with a narration line, so the line's own charaAction
                // below never overwrites the value set here. A heroine line in first place with a
                // reaction would overwrite it.
                if (part.oped == 0)
                {
                    row["baseChara"] = tables::text(chapter.baseChara);
                    row["baseBG"] = tables::text(chapter.baseBG);
                    // Read when the opening is built: -1 keeps the heroine away for the chapter.
                    row["charaAction"] = tables::text(chapter.heroineShown ? 0 : -1);
                }
            }
            // Only heroine lines are voiced. The row index counts every line, so narration and
            // player lines leave gaps in the voice numbers.
            if (line.user == 0)
            {
                // Story voices are numbered 10000 + chapter x 100 + part x 50 + row.
                row["voice"] = tables::text(10000 + part.chapter * 100 + part.oped * 50 + static_cast<int>(i));
                if (line.charaAction != 0)
                {
                    row["charaAction"] = tables::text(line.charaAction);
                    // A heroine reaction always comes with a wait of 0.2.
                    row["waitTime"] = tables::text(0.2);
                }
            }
            if (line.flash)
                row["flash"] = tables::text(line.flash);
            if (line.changebgm)
                row["changebgm"] = tables::text(line.changebgm);
            if (!line.keywords.empty())
                row["keyword"] = tables::keywords(line.keywords);
            rows.push_back(engine::Value(std::move(row)));
        }
    }
    // Wraps the rows under the root key "info".
    return tables::root("info", std::move(rows));
}

} // namespace content
