/*
 * Builds the mission lines for one chapter from the settings, the mission counters, the chapter's
 * mission row and the two collection records, and decides from them whether the chapter is
 * cleared. build always emits the affection line first, and stops there when the chapter has no
 * mission row. Otherwise each key the row holds adds lines in a fixed order. The anonymous helpers
 * counterLine and percentLine fill each line's title, progress text, done flag and a done/not-done
 * icon. isChapterCleared rebuilds the current chapter's lines and needs every one of them done.
 */
#include "game/screens/mission/MissionList.h"

#include "engine/core/RefPtr.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Array.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"

#include "game/data/GameSettings.h"
#include "game/data/MissionDM.h"
#include "game/data/MissionSaveData.h"
#include "game/data/TrevanidDM.h"
#include "game/data/TrevanidLastInfoDM.h"
#include "game/data/VoiceZukanDM.h"
#include "game/data/ZukanDM.h"
#include "game/screens/story/ChapterProgress.h"

using engine::StringUtils::format;

// Rarity 1, which the first entry of a row's "rare" array gets, falls to the default along with
// any other unlisted number.
const char* MissionList::rarityName(int rarity)
{
    switch (rarity)
    {
    case 2:
        return "RARE";
    case 3:
        return "SRARE";
    case 4:
        return "SSRARE";
    default:
        return "普通";
    }
}

namespace
{

// Counts the ids 0 to entries-1 that have a "ZukanID_<id>" key in the record, so the result is at
// most entries: with entries 40 and keys for ids 0, 5 and 39 it gives 3. The record must not be
// null, since it is read without a check.
int collected(engine::__Dictionary* record, int entries)
{
    int count = 0;
    for (int id = 0; id < entries; ++id)
    {
        if (record->objectForKey(format("ZukanID_%d", id)))
            ++count;
    }
    return count;
}

// A string value gives its intValue. Any other type, or null (dynamic_cast of null gives null),
// gives 0, and a target of 0 is met by any count of 0 or more.
int targetOf(engine::Ref* value)
{
    auto* text = dynamic_cast<engine::__String*>(value);
    return text ? text->intValue() : 0;
}

// Progress reads as count over target in creatures, and done holds once count reaches target. The
// icon is iconBase followed by 1 when done and 0 when not: base "icon_mission_10" with count 3 and
// target 5 gives "icon_mission_100.png".
MissionList::Line counterLine(MissionList::Kind kind, const std::string& title, int count, int target,
                              const char* iconBase)
{
    MissionList::Line line;
    line.kind = kind;
    line.title = title;
    line.progress = format("%d只 / %d只", count, target);
    line.count = count;
    line.target = target;
    line.done = count >= target;
    line.icon = format("%s%d.png", iconBase, line.done ? 1 : 0);
    return line;
}

// Works like counterLine, but count holds the percentage, so done compares percent against a
// target in the same unit.
MissionList::Line percentLine(MissionList::Kind kind, const std::string& title, int percent, int target,
                              const char* iconBase)
{
    MissionList::Line line;
    line.kind = kind;
    line.title = title;
    line.progress = format("%d%%", percent);
    line.count = percent;
    line.target = target;
    line.done = percent >= target;
    line.icon = format("%s%d.png", iconBase, line.done ? 1 : 0);
    return line;
}

} // namespace

// Truncates after scaling: 13 of 40 gives 13 / 40 * 100 = 32.5, returned as 32. A total of 0 would
// divide by zero.
int MissionList::percentOf(int count, float total)
{
    return static_cast<int>(static_cast<float>(count) / total * 100.0f);
}

std::vector<MissionList::Line> MissionList::build(int chapter)
{
    GameSettings* settings = GameSettings::getInstance();
    MissionSaveData* counters = MissionSaveData::getInstance();
    // 0 stands for the player's current story chapter. Both the default argument and
    // isChapterCleared rely on this.
    if (chapter == 0)
        chapter = settings->getCurrentStoryID();
    std::vector<Line> lines;

    const int love = settings->getLovePoint();
    Line affection;
    // The title uses the resolved chapter. The last chapter gets a fixed text, and any other
    // chapter puts its number in the text.
    affection.title =
        chapter == ChapterProgress::kLastChapter ? std::string("最终话100%") : format("第%d话100%%", chapter);
    affection.progress = format("%d%%", love);
    // The affection line does not depend on the mission row and is always measured against 100.
    affection.done = love >= 100;
    affection.count = love;
    affection.target = 100;
    affection.icon = affection.done ? "icon_mission_101.png" : "icon_mission_100.png";
    lines.push_back(affection);

    // The RefPtr releases the table when build returns; row is only read while the table lives.
    engine::RefPtr<MissionDM> table(MissionDM::create());
    engine::__Dictionary* row = table->getMissionInfo(chapter);
    // A chapter without a mission row yields the affection line alone.
    if (!row)
        return lines;

    // Each key the row holds adds one line, and a missing key adds none, so the number of lines
    // differs by chapter.
    if (engine::Ref* target = row->objectForKey("present_cnt"))
    {
        const int t = targetOf(target);
        lines.push_back(
            counterLine(Kind::Present, format("赠送を%d只生物", t), counters->getPresentCnt(), t, "icon_mission_10"));
    }
    if (engine::Ref* target = row->objectForKey("zk_comp_cnt"))
    {
        const int t = targetOf(target);
        // The 40.0f divisor equals kZukanEntries, the number of ids counted.
        const int percent = percentOf(collected(ZukanDM::getInstance()->getDict(), kZukanEntries), 40.0f);
        lines.push_back(percentLine(Kind::Zukan, format("生物图鉴收集率%d%%", t), percent, t, "icon_mission_50"));
    }
    if (engine::Ref* target = row->objectForKey("vo_comp_cnt"))
    {
        const int t = targetOf(target);
        // The 37.0f divisor equals kVoiceEntries, the number of ids counted.
        const int percent = percentOf(collected(VoiceZukanDM::getInstance()->getDict(), kVoiceEntries), 37.0f);
        lines.push_back(percentLine(Kind::Voice, format("语音收集率%d%%", t), percent, t, "icon_mission_40"));
    }
    // Entry i of the array is the target for rarity i+1, so a three-element array gives rarities
    // 1, 2 and 3. The rarity is stored in index to tell the lines apart.
    if (auto* rare = dynamic_cast<engine::__Array*>(row->objectForKey("rare")))
    {
        for (ssize_t i = 0; i < rare->count(); ++i)
        {
            const int rarity = static_cast<int>(i) + 1;
            const int t = targetOf(rare->getObjectAtIndex(i));
            Line line = counterLine(Kind::Rare, format("%d只%s", t, rarityName(rarity)), counters->getRareCnt(rarity),
                                    t, "icon_mission_30");
            line.index = rarity;
            lines.push_back(line);
        }
    }
    if (auto* creatures = dynamic_cast<engine::__Array*>(row->objectForKey("trevanid")))
    {
        // Both tables are made once for the whole loop rather than once per creature.
        engine::RefPtr<TrevanidLastInfoDM> finals(TrevanidLastInfoDM::create());
        engine::RefPtr<TrevanidDM> kinds(TrevanidDM::create());
        for (ssize_t i = 0; i < creatures->count(); ++i)
        {
            // The row lists creatures counted from 1, while the tables and counters are read one
            // lower: an entry "3" reads id 2.
            const int id = targetOf(creatures->getObjectAtIndex(i)) - 1;
            const engine::ValueMap info = finals->getInfoById(id);
            // A key missing from the map gives a default engine::Value instead of a lookup
            // failure. A creature unknown to the tables therefore still gets a line.
            auto field = [](const engine::ValueMap& map, const char* key)
            {
                auto it = map.find(key);
                return it == map.end() ? engine::Value() : it->second;
            };
            const std::string name = field(kinds->getInfoByTypeno(field(info, "type").asInt()), "name").asString();
            // Giving one creature is enough: the target is 1, and the line is done once that
            // creature's count is at least 1.
            Line line = counterLine(Kind::Creature, format("赠送一只%s", name.c_str()), counters->getTrevanidCnt(id), 1,
                                    "icon_mission_30");
            line.index = id;
            line.rareLv = field(info, "rareLv").asInt();
            lines.push_back(line);
        }
    }
    return lines;
}

bool MissionList::isChapterCleared()
{
    // A love point under 100 returns before any table is read. The affection line in build would
    // fail on the same test.
    if (GameSettings::getInstance()->getLovePoint() < 100)
        return false;
    // build() with no argument resolves to the current chapter.
    for (const Line& line : build())
    {
        if (!line.done)
            return false;
    }
    return true;
}
