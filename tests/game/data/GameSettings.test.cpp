/*
 * Checks how GameSettings reads, writes and bounds its saved values. The save map holds keys in
 * memory, and save() and some setters write it to the GameData record in the writable folder.
 * reopen() drops the singleton so the next instance loads that record, and readRecord shows what
 * is on disk. Table-driven tests pair each key with an int or string view of its getter and
 * setter. Other tests cover keys kept in the user-default store, new-game defaults and objects
 * held by reference.
 */
#include "game/data/GameSettings.h"

#include "engine/core/UserDefault.h"

#include "game/data/ItemInfoDM.h"
#include "game/data/Kakaku.h"

#include "support/LogCapture.h"
#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

using engine::Value;
using engine::ValueMap;

namespace
{

using GameSettingsTest = test::DataTest;

// How a key's value is expected to appear in the record: as a text, integer or boolean Value.
enum class Form
{
    DecimalText, // "%d" text; flags "1"/"0"
    IntegerValue,
    BooleanValue,
};

// One save-map key read and written through an int view of its getter and setter (flags as 0/1).
struct NumberKey
{
    const char* key;
    Form form;
    // Flag keys are compared as 0 or 1, so a stored 12 reads back as 1 rather than 12.
    bool isFlag;
    // What the getter returns while the record lacks the key.
    int fallback;
    // Differs from fallback, so the round trip proves that the setter changed something.
    int sample;
    std::function<int(GameSettings*)> get;
    std::function<void(GameSettings*, int)> set;
};

// The sample is the opposite of the fallback: 0 for a flag that defaults on and 1 for one that
// defaults off.
#define FLAG_KEY(name, form, fallback, Getter, Setter)                                                                 \
    NumberKey                                                                                                          \
    {                                                                                                                  \
        name, form, true, fallback, fallback ? 0 : 1, [](GameSettings* s) { return s->Getter() ? 1 : 0; },             \
            [](GameSettings* s, int v) { s->Setter(v != 0); }                                                          \
    }
// The sample 4321 differs from every int fallback in the table, which are 0, 1 and 1000.
#define INT_KEY(name, form, fallback, Getter, Setter)                                                                  \
    NumberKey                                                                                                          \
    {                                                                                                                  \
        name, form, false, fallback, 4321, [](GameSettings* s) { return s->Getter(); },                                \
            [](GameSettings* s, int v) { s->Setter(v); }                                                               \
    }
// Indexed getters and setters are exercised at index 2, which is why these key names end in _2.
#define INDEXED_KEY(name, fallback, Getter, Setter)                                                                    \
    NumberKey                                                                                                          \
    {                                                                                                                  \
        name, Form::DecimalText, false, fallback, 17, [](GameSettings* s) { return s->Getter(2); },                    \
            [](GameSettings* s, int v) { s->Setter(2, v); }                                                            \
    }

// Built once in a function-local static and shared by every test in this file.
const std::vector<NumberKey>& numberKeys()
{
    // The last two entries are written out by hand. One takes two indices, 2 and 5, with sample
    // 33. The other is a flag at index 3 that defaults to 1, so its sample is 0.
    static const std::vector<NumberKey> keys = {
        FLAG_KEY("BGMSoundKey", Form::DecimalText, 1, getBGMSound, setBGMSound),
        FLAG_KEY("SESoundKey", Form::DecimalText, 1, getSESound, setSESound),
        FLAG_KEY("Notificationkey", Form::DecimalText, 1, getNotification, setNotification),
        FLAG_KEY("TutorialFlg", Form::DecimalText, 0, getTutorialFlg, setTutorialFlg),
        FLAG_KEY("TutorialMazeruFlg", Form::DecimalText, 0, getTutorialMazeruFlg, setTutorialMazeruFlg),
        INT_KEY("LovePointKey", Form::DecimalText, 0, getLovePoint, setLovePoint),
        FLAG_KEY("VoiceCompFlgKey", Form::DecimalText, 0, getVoiceCompFlg, setVoiceCompFlg),
        INT_KEY("GoldCntKey", Form::IntegerValue, 0, getGoldCnt, setGoldCnt),
        INT_KEY("ExpPointKey", Form::DecimalText, 0, getExpPoint, setExpPoint),
        INT_KEY("NowExpPointKey", Form::DecimalText, 0, getNowExpPoint, setNowExpPoint),
        INT_KEY("WaitExpPointKey", Form::DecimalText, 0, getWaitExpPoint, setWaitExpPoint),
        INT_KEY("MoneyKey", Form::DecimalText, 0, getMoney, setMoney),
        INT_KEY("ShiikuPointKey", Form::DecimalText, 0, getShiikuPoint, setShiikuPoint),
        INT_KEY("StoryIDKey", Form::DecimalText, 1, getStoryID, setStoryID),
        FLAG_KEY("StoryCompFlgKey", Form::DecimalText, 0, getStoryCompFlg, setStoryCompFlg),
        FLAG_KEY("AnnDispFlgKey", Form::DecimalText, 1, getAnnDispFlg, setAnnDispFlg),
        INT_KEY("YoyakuPointKey", Form::IntegerValue, 1000, getYoyakuPoint, setYoyakuPoint),
        FLAG_KEY("Yoyaku10FlgKey", Form::BooleanValue, 0, getYoyaku10Flg, setYoyaku10Flg),
        FLAG_KEY("EndingFirstFlgKey", Form::BooleanValue, 0, getEndingFirstFlg, setEndingFirstFlg),
        FLAG_KEY("ReviewKey", Form::BooleanValue, 0, getReview, setReview),
        INT_KEY("ReviewCntKey", Form::IntegerValue, 0, getReviewCnt, setReviewCnt),
        INT_KEY("TotalAquariumCnt", Form::DecimalText, 1, getTotalAquariumCnt, setTotalAquariumCnt),
        INDEXED_KEY("TrevanidCntKey_2", 0, getTrevanidCnt, setTrevanidCnt),
        INDEXED_KEY("TrevanidLastCntKey_2", 0, getTrevanidLastCnt, setTrevanidLastCnt),
        INDEXED_KEY("AquariumLevelKey_2", 1, getAquariumLevel, setAquariumLevel),
        INDEXED_KEY("AquariumExpLastPoint_2", -1, getAquariumExpLastPoint, setAquariumExpLastPoint),
        INDEXED_KEY("AquariumExpNowPoint_2", 0, getAquariumExpNowPoint, setAquariumExpNowPoint),
        NumberKey{"TrevanidLastInfo_2_5", Form::DecimalText, false, -1, 33,
                  [](GameSettings* s) { return s->getTrevanidLastInfo(2, 5); },
                  [](GameSettings* s, int v) { s->setTrevanidLastInfo(2, 5, v); }},
        NumberKey{"CollectionZukanNewMarkKey_3", Form::DecimalText, true, 1, 0,
                  [](GameSettings* s) { return s->getCollectionZukanNewMark(3) ? 1 : 0; },
                  [](GameSettings* s, int v) { s->setCollectionZukanNewMark(3, v != 0); }},
    };
    return keys;
}

// The Value the record must hold after saving value under this key's form. A flag in text form is
// "1" or "0".
Value storedForm(const NumberKey& key, int value)
{
    switch (key.form)
    {
    case Form::DecimalText:
        return Value(std::to_string(value));
    case Form::IntegerValue:
        return Value(value);
    case Form::BooleanValue:
        return Value(value != 0);
    }
    return Value();
}

// Dropping the singleton makes the next getInstance build a new object, which loads whatever
// GameData record is on disk at that moment.
GameSettings* reopen()
{
    GameSettings::resetInstance();
    return GameSettings::getInstance();
}

TEST_F(GameSettingsTest, EveryNumberKeyHasItsDefaultAndStoredForm)
{
    for (const NumberKey& key : numberKeys())
    {
        GameSettings* settings = reopen();
        EXPECT_EQ(key.get(settings), key.fallback) << key.key;
        EXPECT_EQ(settings->getSaveMap().count(key.key), 0u) << key.key << " inserted by its getter";

        key.set(settings, key.sample);
        EXPECT_EQ(key.get(settings), key.sample) << key.key;
        ASSERT_TRUE(settings->save());
        // Compares the raw Value on disk, so a number saved in the wrong form fails here even if
        // it would read back the same.
        EXPECT_EQ(readRecord("GameData").at(key.key), storedForm(key, key.sample)) << key.key;
        EXPECT_EQ(key.get(reopen()), key.sample) << key.key;
        // Removing the record means the next key starts with every getter at its fallback.
        std::filesystem::remove(recordPath("GameData"));
    }
}

TEST_F(GameSettingsTest, EveryNumberKeyReadsEveryStoredForm)
{
    struct Stored
    {
        Value value;
        int asNumber;
        int asFlag;
    };
    // asNumber is what an int key reads and asFlag what a flag key reads. Non-number text such as
    // "yes" counts as 0 for a number but true for a flag, and any nonzero number counts as true.
    const Stored forms[] = {
        {Value("0"), 0, 0}, {Value("false"), 0, 0}, {Value("1"), 1, 1},  {Value("yes"), 0, 1}, {Value("12"), 12, 1},
        {Value(12), 12, 1}, {Value(0), 0, 0},       {Value(true), 1, 1}, {Value(false), 0, 0},
    };
    test::LogCapture log; // "yes" is no number: the gold and count checks say so
    for (const NumberKey& key : numberKeys())
    {
        for (const Stored& form : forms)
        {
            // Each record holds only this one key, written straight to disk in the given form
            // before reopening.
            ASSERT_TRUE(files()->writeToFile(ValueMap{{key.key, form.value}}, recordPath("GameData")));
            EXPECT_EQ(key.get(reopen()), key.isFlag ? form.asFlag : form.asNumber)
                << key.key << " stored as " << form.value.asString();
        }
    }
}

// A hostile save must not hang the game (a loop per creature), exhaust memory or hand out gold.
TEST_F(GameSettingsTest, SavedGoldAndCreatureCountsAreBoundedWithOneWarning)
{
    struct Case
    {
        const char* key;
        Value stored;
        int read;
        bool warns;
        std::function<int(GameSettings*)> get;
    };
    const auto gold = [](GameSettings* s) { return s->getMoney(); };
    const auto growing = [](GameSettings* s) { return s->getTrevanidCnt(0); };
    const auto catchable = [](GameSettings* s) { return s->getTrevanidLastCnt(3); };
    // Gold is held to 0..999999. Negatives, NaN, a map and non-number text read as 0, while
    // too-large text or doubles read as 999999. Creature counts are capped at the GameSettings
    // limits and floored at 0.
    const Case cases[] = {
        {"MoneyKey", Value("500"), 500, false, gold},
        {"MoneyKey", Value(999999), 999999, false, gold},
        {"MoneyKey", Value("-5000"), 0, true, gold},
        {"MoneyKey", Value("99999999999"), 999999, true, gold},
        {"MoneyKey", Value(1e300), 999999, true, gold},
        {"MoneyKey", Value(std::nan("")), 0, true, gold},
        {"MoneyKey", Value(ValueMap{{"gold", Value(7)}}), 0, true, gold},
        {"MoneyKey", Value("lots"), 0, true, gold},
        {"TrevanidCntKey_0", Value("12"), 12, false, growing},
        {"TrevanidCntKey_0", Value("2000000000"), GameSettings::kMaxGrowingCreatures, true, growing},
        {"TrevanidCntKey_0", Value("-3"), 0, true, growing},
        {"TrevanidLastCntKey_3", Value("2000000000"), GameSettings::kMaxCatchableCreatures, true, catchable},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::string(c.key) + " stored as " + c.stored.getDescription();
        ASSERT_TRUE(files()->writeToFile(ValueMap{{c.key, c.stored}}, recordPath("GameData")));
        test::LogCapture log;
        GameSettings* settings = reopen();
        EXPECT_EQ(c.get(settings), c.read) << what;
        // Reading twice while the check below allows exactly one warning means a repeated read of
        // the same bad value must not warn again.
        EXPECT_EQ(c.get(settings), c.read) << what;
        EXPECT_EQ(log.problems().size(), c.warns ? 1u : 0u) << what;
        if (c.warns)
        {
            EXPECT_TRUE(log.contains(std::string("GameSettings: saved ") + c.key, engine::LogLevel::Warning)) << what;
        }
        ASSERT_TRUE(settings->save());
        EXPECT_EQ(readRecord("GameData").at(c.key).asInt(), c.read) << what << ": the next save keeps it bounded";
    }
}

TEST_F(GameSettingsTest, TextAndMapKeys)
{
    struct TextKey
    {
        const char* key;
        const char* fallback;
        std::function<std::string(GameSettings*)> get;
        std::function<void(GameSettings*, const std::string&)> set;
    };
    const TextKey keys[] = {
        {"CharaNameKey", "c_100", [](GameSettings* s) { return s->getCharaName(); },
         [](GameSettings* s, const std::string& v) { s->setCharaName(v); }},
        {"BackNameKey", "GameBack100", [](GameSettings* s) { return s->getBackName(); },
         [](GameSettings* s, const std::string& v) { s->setBackName(v); }},
        {"ParseVersionkey", "", [](GameSettings* s) { return s->getParseVersion(); },
         [](GameSettings* s, const std::string& v) { s->setParseVersion(v); }},
    };
    for (const TextKey& key : keys)
    {
        GameSettings* settings = reopen();
        EXPECT_EQ(key.get(settings), key.fallback) << key.key;
        // The %s in the sample must come back verbatim, both on disk and after reopening.
        key.set(settings, "c_200%s");
        ASSERT_TRUE(settings->save());
        EXPECT_EQ(readRecord("GameData").at(key.key), Value("c_200%s")) << key.key;
        EXPECT_EQ(key.get(reopen()), "c_200%s") << key.key;
    }

    // A number stored under a text key reads back as its decimal text. Text stored under a map key
    // reads as an empty map.
    ASSERT_TRUE(files()->writeToFile(ValueMap{{"CharaNameKey", Value(5)}, {"WaitVoiceZukanInfoKey", Value("x")}},
                                     recordPath("GameData")));
    EXPECT_EQ(reopen()->getCharaName(), "5");
    EXPECT_TRUE(GameSettings::getInstance()->getWaitVoiceZukanInfo().empty());
    std::filesystem::remove(recordPath("GameData"));

    // The same state is set for both Trevanid map keys at indices 2 and 5. Each must land on disk
    // as a nested map under a key built from both indices.
    const ValueMap state{{"id", Value(4)}, {"disp_time", Value("1.5")}};
    GameSettings* settings = reopen();
    EXPECT_TRUE(settings->getWaitVoiceZukanInfo().empty());
    EXPECT_TRUE(settings->getTrevanidMapInfo(2, 5).empty());
    EXPECT_TRUE(settings->getTrevanidMapKeizokuInfo(2, 5).empty());
    settings->setWaitVoiceZukanInfo(ValueMap{{"voiceTypeNo", Value("3")}});
    settings->setTrevanidMapInfo(2, 5, state);
    settings->setTrevanidMapKeizokuInfo(2, 5, state);
    ASSERT_TRUE(settings->save());
    ValueMap onDisk = readRecord("GameData");
    EXPECT_EQ(onDisk.at("TrevanidMapInfo_2_5"), Value(state));
    EXPECT_EQ(onDisk.at("TrevanidMapKeizokuInfo_2_5"), Value(state));
    EXPECT_EQ(onDisk.at("WaitVoiceZukanInfoKey"), Value(ValueMap{{"voiceTypeNo", Value("3")}}));
    settings = reopen();
    EXPECT_EQ(settings->getTrevanidMapInfo(2, 5), state);
    EXPECT_EQ(settings->getWaitVoiceZukanInfo().at("voiceTypeNo"), Value("3"));
}

TEST_F(GameSettingsTest, StoreKeysAreOnDiskAtOnce)
{
    struct StoreKey
    {
        const char* key;
        int fallback;
        std::function<int(GameSettings*)> get;
        std::function<void(GameSettings*, int)> set;
    };
    // These keys belong to the user-default store. Dates fall back to 19700101, and the next
    // video-ad count falls back to 10.
    const StoreKey keys[] = {
        {"ShopDatekey", 19700101, [](GameSettings* s) { return s->getShopDate(); },
         [](GameSettings* s, int v) { s->setShopDate(v); }},
        {"MovieAdCntKey", 0, [](GameSettings* s) { return s->getMovieAdCnt(); },
         [](GameSettings* s, int v) { s->setMovieAdCnt(v); }},
        {"MovieAdNextCntKey", 10, [](GameSettings* s) { return s->getMovieAdNextCnt(); },
         [](GameSettings* s, int v) { s->setMovieAdNextCnt(v); }},
        {"PostTweetDateKey", 19700101, [](GameSettings* s) { return s->getPostTweetDate(); },
         [](GameSettings* s, int v) { s->setPostTweetDate(v); }},
        {"PopupKey", 0, [](GameSettings* s) { return s->getPopup(); }, [](GameSettings* s, int v) { s->setPopup(v); }},
        {"TabPopupKey", 0, [](GameSettings* s) { return s->getTabPopup(); },
         [](GameSettings* s, int v) { s->setTabPopup(v); }},
        {"BonusInfoFlgKey_1", 0, [](GameSettings* s) { return s->getBonusInfoFlg(1) ? 1 : 0; },
         [](GameSettings* s, int v) { s->setBonusInfoFlg(1, v != 0); }},
    };
    GameSettings* settings = GameSettings::getInstance();
    const std::string storePath = engine::UserDefault::getInstance()->getStorePath();
    // The store file is read right after each setter, so every one of these setters must write it
    // at once. The GameData record must never appear.
    for (const StoreKey& key : keys)
    {
        EXPECT_EQ(key.get(settings), key.fallback) << key.key;
        key.set(settings, 1);
        ValueMap store = files()->getValueMapFromFile(storePath);
        ASSERT_EQ(store.count(key.key), 1u) << key.key;
        EXPECT_EQ(store.at(key.key).asInt(), 1) << key.key;
        EXPECT_EQ(key.get(settings), 1) << key.key;
    }
    EXPECT_FALSE(std::filesystem::exists(recordPath("GameData")));
}

TEST_F(GameSettingsTest, NewGameDefaults)
{
    // A fresh instance with no record on disk. None of the getter calls below may add to the save
    // map, which the last check confirms.
    GameSettings* settings = GameSettings::getInstance();
    EXPECT_EQ(settings->getCurrentStoryID(), 1);
    EXPECT_EQ(settings->getStoryID(), 1);
    EXPECT_EQ(settings->getScreenType(), 4);
    EXPECT_EQ(settings->getBgmAudioID(), -1);
    EXPECT_EQ(settings->getReplayStoryID(), -1);
    EXPECT_FLOAT_EQ(settings->getStoryListOffsetY(), 1.0f);
    EXPECT_EQ(settings->getTweetBonusItemID(), -1);
    EXPECT_EQ(settings->getTutorialStep(), -1);
    EXPECT_EQ(settings->getKakakuList(), nullptr);
    EXPECT_TRUE(settings->getAlwaysOnFlg());
    EXPECT_NE(settings->getItemInfoDM(), nullptr);
    EXPECT_NE(settings->getGameDataDM(), nullptr);
    for (int aquarium = 0; aquarium < 4; ++aquarium)
        EXPECT_EQ(settings->getAquariumLevel(aquarium), 1);
    EXPECT_TRUE(settings->getSaveMap().empty());
}

TEST_F(GameSettingsTest, OnlyTheSavingSettersWrite)
{
    GameSettings* settings = GameSettings::getInstance();
    // setMoney and setBGMSound change only the map. setLovePoint then saves the whole map,
    // carrying the money set earlier.
    settings->setMoney(120);
    settings->setBGMSound(false);
    EXPECT_EQ(settings->getSaveMap().at("BGMSoundKey"), Value("0"));
    EXPECT_FALSE(std::filesystem::exists(recordPath("GameData")));
    settings->setLovePoint(40);
    ValueMap onDisk = readRecord("GameData");
    EXPECT_EQ(onDisk.at("MoneyKey"), Value("120"));
    EXPECT_EQ(onDisk.at("LovePointKey"), Value("40"));

    settings->setShiikuPoint(9);
    // After these two calls the record holds ShiikuPointKey, so at least one of them saves.
    // setStoryID also moves the current story id.
    settings->setStoryID(3);
    EXPECT_EQ(settings->getCurrentStoryID(), 3);
    EXPECT_EQ(readRecord("GameData").at("ShiikuPointKey"), Value("9"));
    // The same holds for the experience points and the story-completion flag.
    settings->setExpPoint(50);
    settings->setStoryCompFlg(true);
    EXPECT_EQ(readRecord("GameData").at("ExpPointKey"), Value("50"));
    EXPECT_EQ(readRecord("GameData").at("StoryCompFlgKey"), Value("1"));
}

TEST_F(GameSettingsTest, FailedSaveKeepsTheMapForTheNextSave)
{
    GameSettings* settings = GameSettings::getInstance();
    // A directory at the record's path makes the write fail, which the saving setter reports as an
    // error.
    std::filesystem::create_directories(recordPath("GameData"));
    {
        test::LogCapture log;
        settings->setLovePoint(30);
        EXPECT_TRUE(log.contains("save Failed:" + recordPath("GameData"), engine::LogLevel::Error));
    }
    // The failed save keeps the value in memory.
    EXPECT_EQ(settings->getLovePoint(), 30);
    std::filesystem::remove(recordPath("GameData"));
    // setMoney alone does not save. The explicit save then writes both the money and the love
    // point kept from the failed attempt.
    settings->setMoney(7);
    ASSERT_TRUE(settings->save());
    EXPECT_EQ(readRecord("GameData").at("LovePointKey"), Value("30"));
    EXPECT_EQ(readRecord("GameData").at("MoneyKey"), Value("7"));
}

TEST_F(GameSettingsTest, StoryIdOfTheRecordBecomesTheCurrentOne)
{
    // Loading the record is enough to make its story id the current one, with no setter call.
    ASSERT_TRUE(files()->writeToFile(ValueMap{{"StoryIDKey", Value("6")}}, recordPath("GameData")));
    EXPECT_EQ(GameSettings::getInstance()->getCurrentStoryID(), 6);
}

TEST_F(GameSettingsTest, ReplacedItemTableStaysUsable)
{
    writeResourceTable("ItemList",
                       ValueMap{{"arr", Value(engine::ValueVector{Value(test::row({{"shop_id", Value(101)}}))})}});
    GameSettings* settings = GameSettings::getInstance();
    ItemInfoDM* old = ItemInfoDM::create();
    // Each pool clear drops the pending autorelease from create(), so the checks below depend on
    // the references GameSettings keeps.
    settings->setItemInfoDM(old);
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    settings->setItemInfoDM(ItemInfoDM::create());
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(old->getItemInfo(101).at("shop_id"), Value(101));
    EXPECT_NE(settings->getItemInfoDM(), old);
}

TEST_F(GameSettingsTest, PriceListIsHeldUntilReplaced)
{
    GameSettings* settings = GameSettings::getInstance();
    engine::__Array* list = engine::__Array::create();
    {
        auto price = engine::RefPtr<Kakaku>::adopt(new Kakaku());
        price->initWithPrice(1.99f, "$1.99");
        list->addObject(price.get());
    }
    settings->setKakakuList(list);
    // Clearing the pool drops the list's autorelease. The reads below then need settings to hold
    // the list and the list to hold the price.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(settings->getKakakuList()->count(), 1);
    auto* stored = static_cast<Kakaku*>(settings->getKakakuList()->getObjectAtIndex(0));
    EXPECT_EQ(stored->getPriceText()->getString(), "$1.99");
    EXPECT_FLOAT_EQ(stored->getPrice()->getValue(), 1.99f);
    // Passing nullptr clears the held list.
    settings->setKakakuList(nullptr);
    EXPECT_EQ(settings->getKakakuList(), nullptr);
}

TEST_F(GameSettingsTest, MembersKeepTheirValues)
{
    GameSettings* settings = GameSettings::getInstance();
    std::string word = "temporary";
    settings->setSerifuWord(word);
    // Changing the caller's string afterwards must not change the stored text.
    word.assign("changed");
    EXPECT_EQ(settings->getSerifuWord(), "temporary");
    // Aquarium number and tutorial step live only in members, and the save map stays empty.
    settings->setAquariumNo(3);
    settings->setTutorialStep(2);
    EXPECT_EQ(settings->getAquariumNo(), 3);
    EXPECT_EQ(settings->getTutorialStep(), 2);
    EXPECT_TRUE(settings->getSaveMap().empty());
}

} // namespace
