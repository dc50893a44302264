/*
 * Keeps the game's saved state in one save map loaded from the "GameData" record, plus a few
 * entries kept directly in the key-value store. Getters read the map with a fallback for missing
 * keys, and most setters only change the map in memory. The record on disk changes only in save,
 * which setLovePoint, setStoryCompFlg and setStoryID call themselves. Key-value store setters
 * flush at once and are not part of save. On construction, numbers out of bounds are rewritten and
 * the love percentage is rebuilt from its points, both in memory until the next save.
 */
#include "game/data/GameSettings.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/UserDefault.h"

#include "game/data/DataFiles.h"
#include "game/data/GSUtilIOS.h"
#include "game/data/GameDataDM.h"
#include "game/data/ItemInfoDM.h"
#include "game/data/PaidGold.h"
#include "game/data/RecordJournal.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

using engine::Value;
using engine::ValueMap;

namespace
{

// Joins a base and an index, e.g. "BonusInfoFlgKey" and 3 give "BonusInfoFlgKey_3".
std::string settingsIndexedKey(const char* base, int n)
{
    return engine::StringUtils::format("%s_%d", base, n);
}

// The pattern carries one %d for the aquarium, e.g. "TrevanidCntKey_%d" and 2 give
// "TrevanidCntKey_2".
std::string aquariumKey(const char* pattern, int aquarium)
{
    return engine::StringUtils::format(pattern, aquarium);
}

// The pattern carries two %d, aquarium then index: "TrevanidMapInfo_%d_%d" with 1 and 3 gives
// "TrevanidMapInfo_1_3".
std::string entryKey(const char* pattern, int aquarium, int index)
{
    return engine::StringUtils::format(pattern, aquarium, index);
}

int storedInt(const char* key, int fallback)
{
    return engine::UserDefault::getInstance()->getIntegerForKey(key, fallback);
}

void storeInt(const char* key, int value)
{
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(key, value);
    // Flushing after each write puts the value on disk at once, independent of save().
    store->flush();
}

} // namespace

GameSettings* GameSettings::s_instance = nullptr;

GameSettings* GameSettings::getInstance()
{
    // Built on the first call; getStoryID then fills the cached story id from the loaded map.
    if (!s_instance)
    {
        s_instance = new GameSettings();
        s_instance->getStoryID();
    }
    return s_instance;
}

void GameSettings::resetInstance()
{
    // The next getInstance builds a fresh object and reads the record again; pointers to the old
    // object must not be used after this.
    delete s_instance;
    s_instance = nullptr;
}

GameSettings::GameSettings()
{
    // If the record manager cannot be made, the map stays empty and save() returns false.
    m_gameDataDM.reset(GameDataDM::create());
    m_itemInfoDM = ItemInfoDM::create();
    if (m_gameDataDM)
        m_saveMap = m_gameDataDM->getData();
    // Bounds are applied before the love check, and neither step writes to disk until save().
    boundLoadedNumbers();
    loveFromPoints();
}

void GameSettings::loveFromPoints()
{
    // Without a capacity the heroine screen has not set this chapter's gauge yet: the saved figure stands.
    const int capacity = getExpPoint();
    if (capacity <= 0)
        return;
    // The cast truncates: 50 points of 120 are 41.67%, stored as 41.
    const int love = static_cast<int>(lovePercent(getNowExpPoint(), capacity));
    if (love == getLovePoint())
        return;
    engine::log("GameSettings: saved love %d%% does not match its points; %d%% used", getLovePoint(), love);
    // Only the map changes here; the record keeps the old figure until the next save.
    writeDecimal("LovePointKey", love);
}

void GameSettings::boundLoadedNumbers()
{
    // Money and the two counts of each of aquariums 0 to 3 are the numbers checked.
    boundNumber("MoneyKey", 0, PaidGold::kMaxMoney);
    for (int aquarium = 0; aquarium < 4; ++aquarium)
    {
        boundNumber(aquariumKey("TrevanidCntKey_%d", aquarium), 0, kMaxGrowingCreatures);
        boundNumber(aquariumKey("TrevanidLastCntKey_%d", aquarium), 0, kMaxCatchableCreatures);
    }
}

void GameSettings::boundNumber(const std::string& key, int lowest, int highest)
{
    auto found = m_saveMap.find(key);
    // A key that was never saved stays missing, so its getter's fallback still applies.
    if (found == m_saveMap.end())
        return;
    const Value& value = found->second;
    long long number = 0;
    bool isNumber = true;
    switch (value.getType())
    {
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
    case Value::Type::BOOLEAN:
        // Integer-like types are read as int and checked against the bounds.
        number = value.asInt();
        break;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
        // A NaN float counts as not a number; other floats are read through asInt and bounded.
        isNumber = !std::isnan(value.asDouble());
        number = value.asInt();
        break;
    case Value::Type::STRING:
    {
        const std::string& text = value.asString();
        char* end = nullptr;
        number = std::strtoll(text.c_str(), &end, 10); // saturates
        while (end && std::isspace(static_cast<unsigned char>(*end)))
            ++end;
        // The whole text must parse, with white space allowed around it: " 42 " is a number, while
        // "42x" and "" are not.
        isNumber = end != text.c_str() && end && *end == '\0';
        break;
    }
    default:
        // Lists, maps and empty values are never numbers.
        isNumber = false;
        break;
    }
    // A text that does not parse, or a list or map, leaves number at 0, so it is replaced by 0
    // clamped into the bounds.
    const long long bounded = std::clamp(number, static_cast<long long>(lowest), static_cast<long long>(highest));
    // Only an in-range number is left as stored; e.g. "-5" for MoneyKey clamps to 0, is logged and
    // is rewritten as "0".
    if (isNumber && bounded == number)
        return;
    // The shown text only picks how the old value is printed in the log.
    std::string shown = "(a list or a map)";
    if (value.getType() == Value::Type::STRING)
        shown = "\"" + value.asString() + "\"";
    else if (value.getType() == Value::Type::FLOAT || value.getType() == Value::Type::DOUBLE)
        shown = engine::StringUtils::format("%g", value.asDouble());
    else if (value.getType() != Value::Type::NONE && isNumber)
        shown = value.asString();
    // The range text is a temporary that lives until the log call returns.
    engine::logWarning("GameSettings: saved %s %s is %s; %lld used", key.c_str(), shown.c_str(),
                       isNumber ? engine::StringUtils::format("outside %d..%d", lowest, highest).c_str()
                                : "not a whole number",
                       bounded);
    // Rewriting as decimal text also changes the stored type to a string.
    writeDecimal(key, static_cast<int>(bounded));
}

GameSettings::~GameSettings() = default;

void GameSettings::setGameDataDM(GameDataDM* record)
{
    // Later saves go to the given record manager; a null one makes save() return false.
    m_gameDataDM.reset(record);
}

bool GameSettings::save()
{
    if (!m_gameDataDM)
        return false;
    // Passes a copy of the map, so the map in memory is untouched by whatever save does with it.
    return m_gameDataDM->save(ValueMap(m_saveMap));
}

const Value* GameSettings::find(const std::string& key) const
{
    auto it = m_saveMap.find(key);
    // The pointer points into the map and stays good only until the map next changes.
    return it == m_saveMap.end() ? nullptr : &it->second;
}

bool GameSettings::readBool(const std::string& key, bool fallback) const
{
    const Value* value = find(key);
    // A present key of another type goes through Value's conversion instead of the fallback.
    return value ? value->asBool() : fallback;
}

int GameSettings::readInt(const std::string& key, int fallback) const
{
    const Value* value = find(key);
    return value ? value->asInt() : fallback;
}

std::string GameSettings::readText(const std::string& key, const std::string& fallback) const
{
    const Value* value = find(key);
    return value ? value->asString() : fallback;
}

ValueMap GameSettings::readMap(const std::string& key) const
{
    const Value* value = find(key);
    return value ? value->asValueMap() : ValueMap();
}

void GameSettings::writeDecimal(const std::string& key, int value)
{
    // Values go in as decimal text, e.g. 25 as "25".
    m_saveMap[key] = Value(engine::StringUtils::format("%d", value));
}

// Save-map keys kept as "%d" texts.

bool GameSettings::getBGMSound() const
{
    return readBool("BGMSoundKey", true);
}
void GameSettings::setBGMSound(bool on)
{
    writeFlag("BGMSoundKey", on);
}
bool GameSettings::getSESound() const
{
    return readBool("SESoundKey", true);
}
void GameSettings::setSESound(bool on)
{
    writeFlag("SESoundKey", on);
}
bool GameSettings::getNotification() const
{
    return readBool("Notificationkey", true);
}
void GameSettings::setNotification(bool on)
{
    writeFlag("Notificationkey", on);
}
bool GameSettings::getTutorialFlg() const
{
    return readBool("TutorialFlg", false);
}
void GameSettings::setTutorialFlg(bool done)
{
    writeFlag("TutorialFlg", done);
}
bool GameSettings::getTutorialMazeruFlg() const
{
    return readBool("TutorialMazeruFlg", false);
}
void GameSettings::setTutorialMazeruFlg(bool done)
{
    writeFlag("TutorialMazeruFlg", done);
}
bool GameSettings::getVoiceCompFlg() const
{
    return readBool("VoiceCompFlgKey", false);
}
void GameSettings::setVoiceCompFlg(bool complete)
{
    writeFlag("VoiceCompFlgKey", complete);
}
int GameSettings::getExpPoint() const
{
    return readInt("ExpPointKey", 0);
}
void GameSettings::setExpPoint(int points)
{
    writeDecimal("ExpPointKey", points);
}
int GameSettings::getNowExpPoint() const
{
    return readInt("NowExpPointKey", 0);
}
void GameSettings::setNowExpPoint(int points)
{
    writeDecimal("NowExpPointKey", points);
}
int GameSettings::getWaitExpPoint() const
{
    return readInt("WaitExpPointKey", 0);
}
void GameSettings::setWaitExpPoint(int points)
{
    writeDecimal("WaitExpPointKey", points);
}
int GameSettings::getMoney() const
{
    // Clamped on read as well, so a setter value outside 0..kMaxMoney reads as the nearest end.
    return std::clamp(readInt("MoneyKey", 0), 0, PaidGold::kMaxMoney);
}
void GameSettings::setMoney(int gold)
{
    writeDecimal("MoneyKey", gold);
}
int GameSettings::getShiikuPoint() const
{
    return readInt("ShiikuPointKey", 0);
}
void GameSettings::setShiikuPoint(int points)
{
    writeDecimal("ShiikuPointKey", points);
}
bool GameSettings::getAnnDispFlg() const
{
    return readBool("AnnDispFlgKey", true);
}
void GameSettings::setAnnDispFlg(bool shown)
{
    writeFlag("AnnDispFlgKey", shown);
}
int GameSettings::getTotalAquariumCnt() const
{
    return readInt("TotalAquariumCnt", 1);
}
void GameSettings::setTotalAquariumCnt(int count)
{
    writeDecimal("TotalAquariumCnt", count);
}

int GameSettings::getLovePoint() const
{
    return readInt("LovePointKey", 0);
}

void GameSettings::setLovePoint(int percent)
{
    writeDecimal("LovePointKey", percent);
    // Unlike most setters, this one saves the record at once; so do setStoryCompFlg and
    // setStoryID.
    save();
}

float GameSettings::lovePercent(int now, int max)
{
    // With no capacity the gauge reads full: max 0 gives 100.
    if (max <= 0)
        return 100.0f;
    // E.g. 30 of 120 gives 25.0; more points than capacity give over 100.
    return static_cast<float>(now) / static_cast<float>(max) * 100.0f;
}

bool GameSettings::getStoryCompFlg() const
{
    return readBool("StoryCompFlgKey", false);
}

void GameSettings::setStoryCompFlg(bool complete)
{
    writeFlag("StoryCompFlgKey", complete);
    save();
}

int GameSettings::getStoryID()
{
    // Not const: each read also refreshes the cached m_currentStoryID, which defaults to 1.
    m_currentStoryID = readInt("StoryIDKey", 1);
    return m_currentStoryID;
}

void GameSettings::setStoryID(int id)
{
    writeDecimal("StoryIDKey", id);
    // The cache is set whether or not the save that follows succeeds.
    m_currentStoryID = id;
    save();
}

// Save-map texts.

std::string GameSettings::getCharaName() const
{
    return readText("CharaNameKey", "c_100");
}
void GameSettings::setCharaName(const std::string& name)
{
    m_saveMap["CharaNameKey"] = Value(name);
}
std::string GameSettings::getBackName() const
{
    return readText("BackNameKey", "GameBack100");
}
void GameSettings::setBackName(const std::string& name)
{
    m_saveMap["BackNameKey"] = Value(name);
}
std::string GameSettings::getParseVersion() const
{
    return readText("ParseVersionkey", "");
}
void GameSettings::setParseVersion(const std::string& version)
{
    m_saveMap["ParseVersionkey"] = Value(version);
}

bool GameSettings::saveParseVersion(const std::string& version, const ValueMap& values)
{
    // Not a save step: a step may wait in memory behind an unfinished one, and the install's intent may go only
    // once the version is on disk. The install's own journal makes this write whole.
    if (s_instance)
    {
        for (const auto& [key, value] : values)
            s_instance->m_saveMap[key] = value;
        // Keys in `values` overwrite the map's; the version is set afterwards, so it wins over any
        // "ParseVersionkey" in `values`.
        s_instance->setParseVersion(version);
        // The result is save()'s, which is also false when no record manager exists.
        return s_instance->save();
    }
    // Making the object here could read the record it is being made from.
    const std::string path = DataFiles::recordPath("GameData");
    // Reads the record file as it is on disk, bypassing any GameSettings state.
    ValueMap record = DataFiles::readRecord(path);
    for (const auto& [key, value] : values)
        record[key] = value;
    // The same key setParseVersion writes, so both paths leave the version in one field.
    record["ParseVersionkey"] = Value(version);
    // The record is written only after the journal keeps its prior state; failing that, the file
    // is left untouched and false is returned.
    if (!RecordJournal::keepBeforeSave(path))
        return false;
    return engine::FileUtils::getInstance()->writeToFile(record, path);
}

// Save-map integer and boolean values.

int GameSettings::getGoldCnt() const
{
    return readInt("GoldCntKey", 0);
}
void GameSettings::setGoldCnt(int count)
{
    m_saveMap["GoldCntKey"] = Value(count);
}
int GameSettings::getYoyakuPoint() const
{
    return readInt("YoyakuPointKey", 1000);
}
void GameSettings::setYoyakuPoint(int gold)
{
    m_saveMap["YoyakuPointKey"] = Value(gold);
}
bool GameSettings::getYoyaku10Flg() const
{
    return readBool("Yoyaku10FlgKey", false);
}
void GameSettings::setYoyaku10Flg(bool received)
{
    m_saveMap["Yoyaku10FlgKey"] = Value(received);
}
bool GameSettings::getEndingFirstFlg() const
{
    return readBool("EndingFirstFlgKey", false);
}
void GameSettings::setEndingFirstFlg(bool shown)
{
    m_saveMap["EndingFirstFlgKey"] = Value(shown);
}
bool GameSettings::getReview() const
{
    return readBool("ReviewKey", false);
}
void GameSettings::setReview(bool answered)
{
    m_saveMap["ReviewKey"] = Value(answered);
}
int GameSettings::getReviewCnt() const
{
    return readInt("ReviewCntKey", 0);
}
void GameSettings::setReviewCnt(int count)
{
    m_saveMap["ReviewCntKey"] = Value(count);
}

ValueMap GameSettings::getWaitVoiceZukanInfo() const
{
    return readMap("WaitVoiceZukanInfoKey");
}
void GameSettings::setWaitVoiceZukanInfo(const ValueMap& info)
{
    m_saveMap["WaitVoiceZukanInfoKey"] = Value(info);
}

// Platform answers.

bool GameSettings::getPlatformFlg() const
{
    // Always false on this platform, since canExitByBackKey answers false.
    return GSUtilIOS::canExitByBackKey();
}
bool GameSettings::getPadFlg() const
{
    // Asks the installed device query on every call; false when none is installed.
    return GSUtilIOS::isPad();
}

// Key-value store entries, flushed at every write.

int GameSettings::getShopDate() const
{
    // These entries live outside the save map: save() does not write them, and a missing one reads
    // as the fallback given here.
    return storedInt("ShopDatekey", 19700101);
}
void GameSettings::setShopDate(int date)
{
    storeInt("ShopDatekey", date);
}
int GameSettings::getMovieAdCnt() const
{
    return storedInt("MovieAdCntKey", 0);
}
void GameSettings::setMovieAdCnt(int count)
{
    storeInt("MovieAdCntKey", count);
}
int GameSettings::getMovieAdNextCnt() const
{
    return storedInt("MovieAdNextCntKey", 10);
}
void GameSettings::setMovieAdNextCnt(int count)
{
    storeInt("MovieAdNextCntKey", count);
}
int GameSettings::getPostTweetDate() const
{
    return storedInt("PostTweetDateKey", 19700101);
}
void GameSettings::setPostTweetDate(int date)
{
    storeInt("PostTweetDateKey", date);
}
int GameSettings::getPopup() const
{
    return storedInt("PopupKey", 0);
}
void GameSettings::setPopup(int value)
{
    storeInt("PopupKey", value);
}
int GameSettings::getTabPopup() const
{
    return storedInt("TabPopupKey", 0);
}
void GameSettings::setTabPopup(int taps)
{
    storeInt("TabPopupKey", taps);
}

bool GameSettings::getBonusInfoFlg(int number) const
{
    // Each number has its own boolean key, false until set.
    return engine::UserDefault::getInstance()->getBoolForKey(settingsIndexedKey("BonusInfoFlgKey", number).c_str(),
                                                             false);
}

void GameSettings::setBonusInfoFlg(int number, bool shown)
{
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setBoolForKey(settingsIndexedKey("BonusInfoFlgKey", number).c_str(), shown);
    store->flush();
}

// Indexed save-map keys.

int GameSettings::getTrevanidCnt(int aquarium) const
{
    // Clamped with the same bounds the constructor applies, so a value set later outside them
    // still reads inside.
    return std::clamp(readInt(aquariumKey("TrevanidCntKey_%d", aquarium), 0), 0, kMaxGrowingCreatures);
}

void GameSettings::setTrevanidCnt(int aquarium, int count)
{
    writeDecimal(aquariumKey("TrevanidCntKey_%d", aquarium), count);
}

int GameSettings::getTrevanidLastCnt(int aquarium) const
{
    return std::clamp(readInt(aquariumKey("TrevanidLastCntKey_%d", aquarium), 0), 0, kMaxCatchableCreatures);
}

void GameSettings::setTrevanidLastCnt(int aquarium, int count)
{
    writeDecimal(aquariumKey("TrevanidLastCntKey_%d", aquarium), count);
}

int GameSettings::getAquariumLevel(int aquarium) const
{
    return readInt(aquariumKey("AquariumLevelKey_%d", aquarium), 1);
}

void GameSettings::setAquariumLevel(int aquarium, int level)
{
    writeDecimal(aquariumKey("AquariumLevelKey_%d", aquarium), level);
}

int GameSettings::getAquariumExpLastPoint(int aquarium) const
{
    // -1 when the aquarium has no saved value.
    return readInt(aquariumKey("AquariumExpLastPoint_%d", aquarium), -1);
}

void GameSettings::setAquariumExpLastPoint(int aquarium, int points)
{
    writeDecimal(aquariumKey("AquariumExpLastPoint_%d", aquarium), points);
}

int GameSettings::getAquariumExpNowPoint(int aquarium) const
{
    return readInt(aquariumKey("AquariumExpNowPoint_%d", aquarium), 0);
}

void GameSettings::setAquariumExpNowPoint(int aquarium, int points)
{
    writeDecimal(aquariumKey("AquariumExpNowPoint_%d", aquarium), points);
}

ValueMap GameSettings::getTrevanidMapInfo(int aquarium, int index) const
{
    return readMap(entryKey("TrevanidMapInfo_%d_%d", aquarium, index));
}

void GameSettings::setTrevanidMapInfo(int aquarium, int index, const ValueMap& state)
{
    // The whole state map replaces the entry for this aquarium and index.
    m_saveMap[entryKey("TrevanidMapInfo_%d_%d", aquarium, index)] = Value(state);
}

ValueMap GameSettings::getTrevanidMapKeizokuInfo(int aquarium, int index) const
{
    return readMap(entryKey("TrevanidMapKeizokuInfo_%d_%d", aquarium, index));
}

void GameSettings::setTrevanidMapKeizokuInfo(int aquarium, int index, const ValueMap& continuation)
{
    m_saveMap[entryKey("TrevanidMapKeizokuInfo_%d_%d", aquarium, index)] = Value(continuation);
}

int GameSettings::getTrevanidLastInfo(int aquarium, int index) const
{
    // -1 when no creature id was saved for this slot.
    return readInt(entryKey("TrevanidLastInfo_%d_%d", aquarium, index), -1);
}

void GameSettings::setTrevanidLastInfo(int aquarium, int index, int creatureId)
{
    writeDecimal(entryKey("TrevanidLastInfo_%d_%d", aquarium, index), creatureId);
}

bool GameSettings::getCollectionZukanNewMark(int entry) const
{
    // An entry counts as new until its mark is written.
    return readBool(settingsIndexedKey("CollectionZukanNewMarkKey", entry), true);
}

void GameSettings::setCollectionZukanNewMark(int entry, bool isNew)
{
    writeFlag(settingsIndexedKey("CollectionZukanNewMarkKey", entry), isNew);
}
