/*
 * Ends a chapter by changing three records in memory and then saving them as one SaveStep. advance
 * first copies the settings and mission counters' save maps, before anything changes. It then
 * unlocks the voice lines of the chapter being entered, moves the chapter on and clears its
 * values, and clears the gift counters. Last, it hands the unlocked keys and both copies to the
 * step. Each helper takes its record out of its owner while its setters run and puts the same
 * record back at the end.
 */
#include "game/screens/story/ChapterProgress.h"

#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Array.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"

#include "game/data/GSUtil.h"
#include "game/data/GameDataDM.h"
#include "game/data/GameSettings.h"
#include "game/data/MissionSaveData.h"
#include "game/data/MissionSaveDataDM.h"
#include "game/data/SaveStep.h"
#include "game/data/SerifuDM.h"
#include "game/data/VoiceZukanDM.h"

namespace
{

// Rarities are counted from 1, so the loop in clearGiftCounters runs over 1 to 4.
constexpr int kProgressRarities = 4;
// Creature counters are indexed 0 to 39.
constexpr int kCreatures = 40;

// A missing key or a non-string value reads as 0, so a row without "love" counts as tier 0.
int intOf(engine::__Dictionary* row, const char* key)
{
    auto* text = dynamic_cast<engine::__String*>(row->objectForKey(key));
    return text ? text->intValue() : 0;
}

// current is the chapter just finished, and result.nextChapter must already be set; allDone is set
// here only.
void advanceGameData(int current, ChapterProgress::Result& result)
{
    GameSettings* settings = GameSettings::getInstance();
    // The setters that save at once would each write a half-advanced chapter: the step writes the record
    // once, after its intent.
    engine::RefPtr<GameDataDM> record(settings->getGameDataDM());
    settings->setGameDataDM(nullptr);
    if (current >= ChapterProgress::kLastChapter)
    {
        settings->setStoryCompFlg(true);
        GSUtil::getInstance()->sendEvent("故事画面", "完成所有故事", "");
        result.allDone = true;
    }
    settings->setStoryID(result.nextChapter);
    settings->setLovePoint(0);
    settings->setExpPoint(0);
    settings->setNowExpPoint(0);
    settings->setWaitExpPoint(0);
    // Saved with the chapter, so a restart during the first ending still leads to the last chapter's card.
    if (result.nextChapter == ChapterProgress::kLastChapter && !settings->getStoryCompFlg())
        settings->setEndingFirstFlg(true);
    settings->setGameDataDM(record.get());
}

void clearGiftCounters()
{
    MissionSaveData* counters = MissionSaveData::getInstance();
    // One write for the 45 counters, by the step, instead of one each.
    engine::RefPtr<MissionSaveDataDM> record(counters->getMissionSaveDataDM());
    counters->setMissionSaveDataDM(nullptr);
    counters->setPresentCnt(0);
    for (int rarity = 1; rarity <= kProgressRarities; ++rarity)
        counters->setRareCnt(rarity, 0);
    for (int id = 0; id < kCreatures; ++id)
        counters->setTrevanidCnt(id, 0);
    counters->setMissionSaveDataDM(record.get());
}

} // namespace

// Chapters 4 to 6 unlock rows whose love is 0, and chapters 7 and above unlock rows whose love is
// 3. Chapters below 4 unlock nothing and get an empty list.
std::vector<std::string> ChapterProgress::unlockChapterVoices(int chapter)
{
    std::vector<std::string> unlocked;
    int tier = -1;
    if (chapter >= 7)
        tier = 3;
    else if (chapter >= 4)
        tier = 0;
    engine::RefPtr<SerifuDM> lines(SerifuDM::create());
    auto* rows = lines ? dynamic_cast<engine::__Array*>(lines->getDict()->objectForKey("serifu")) : nullptr;
    // A missing serifu array also gives an empty list, before the voice record is touched.
    if (!rows || tier < 0)
        return unlocked;
    engine::__Dictionary* record = VoiceZukanDM::getInstance()->getDict();
    for (ssize_t i = 0; i < rows->count(); ++i)
    {
        auto* row = dynamic_cast<engine::__Dictionary*>(rows->getObjectAtIndex(i));
        // The scan stops at the first row that is not a dictionary; later rows are not read.
        if (!row)
            break;
        const int id = intOf(row, "id");
        if (id == -1 || intOf(row, "love") != tier)
            continue;
        const std::string key = engine::StringUtils::format("ZukanID_%d", id);
        // Keys already in the record keep their value and are not reported, so a second run for
        // the same chapter returns an empty list.
        if (!record->objectForKey(key))
        {
            record->setObject(engine::__String::create("0"), key);
            unlocked.push_back(key);
        }
    }
    return unlocked;
}

ChapterProgress::Result ChapterProgress::advance()
{
    const int current = GameSettings::getInstance()->getCurrentStoryID();
    Result result;
    // The next chapter never passes 10: current 9 gives 10, and current 10 also gives 10.
    result.nextChapter = current < kLastChapter ? current + 1 : kLastChapter;

    GameSettings* settings = GameSettings::getInstance();
    MissionSaveData* counters = MissionSaveData::getInstance();
    const engine::ValueMap settingsBefore = settings->getSaveMap();
    const engine::ValueMap countersBefore = counters->getSaveMap();
    // The voices unlocked are those of the chapter being entered, not the one just finished.
    const std::vector<std::string> unlocked = unlockChapterVoices(result.nextChapter);
    advanceGameData(current, result);
    clearGiftCounters();

    SaveStep step;
    step.addDictionary(VoiceZukanDM::getInstance(), unlocked);
    step.addSettings(settingsBefore);
    step.addCounters(countersBefore);
    step.run();
    return result;
}
