#include "engine/core/__String.h"

#include "game/data/AquariumDM.h"
#include "game/data/GameDataDM.h"
#include "game/data/ItemStock.h"
#include "game/data/ItemStockInfoDM.h"
#include "game/data/KakakuValueDM.h"
#include "game/data/MissionSaveDataDM.h"
#include "game/data/VoiceZukanDM.h"
#include "game/data/ZukanDM.h"

#include "support/DamagedFileCase.h"
#include "support/LogCapture.h"
#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

using engine::Value;
using engine::ValueMap;

namespace
{

using RecordsTest = test::DataTest;

// Reads a dictionary entry as text; a value that is not a __String, a null pointer included, gives
// "<absent>".
std::string text(engine::__Dictionary* dictionary, const std::string& key)
{
    auto* value = dynamic_cast<engine::__String*>(dictionary->objectForKey(key));
    return value ? value->getString() : "<absent>";
}

void put(engine::__Dictionary* dictionary, const std::string& key, const std::string& value)
{
    dictionary->setObject(engine::__String::create(value), key);
}

// Pairs a record's file name, as readRecord takes it, with the call that makes its manager.
struct DictionaryRecord
{
    const char* name;
    std::function<DictionaryRecordDM*()> create;
};

const DictionaryRecord kDictionaryRecords[] = {
    {"VoiceZukanItem", [] { return VoiceZukanDM::create(); }},
    {"ZukanData", [] { return ZukanDM::create(); }},
    {"AquariumData", [] { return AquariumDM::create(); }},
    {"ItemStockData", [] { return ItemStockInfoDM::create(); }},
    {"KakakuData", [] { return KakakuValueDM::create(); }},
};

// ZukanDM and VoiceZukanDM hand out one shared object; dropping them makes the next create read
// its file again instead of returning the object already in memory.
void dropSharedRecords()
{
    ZukanDM::resetInstance();
    VoiceZukanDM::resetInstance();
}

TEST_F(RecordsTest, EveryDictionaryRecordRoundTripsThroughItsFile)
{
    for (const DictionaryRecord& record : kDictionaryRecords)
    {
        DictionaryRecordDM* manager = record.create();
        ASSERT_NE(manager, nullptr) << record.name;
        EXPECT_EQ(manager->getData()->count(), 0u) << record.name;
        put(manager->getData(), "Key_1", "7");
        ASSERT_TRUE(manager->save()) << record.name;
        EXPECT_EQ(readRecord(record.name), (ValueMap{{"Key_1", Value("7")}})) << record.name;

        dropSharedRecords();
        // A new manager must read back the saved "7" from the file.
        EXPECT_EQ(text(record.create()->getData(), "Key_1"), "7") << record.name;
    }
}

TEST_F(RecordsTest, MapRecordsRoundTripWithTheirTypes)
{
    // An int, a string, a bool and a nested map: each must come back with the same type.
    ValueMap map{{"n", Value(5)}, {"s", Value("x")}, {"b", Value(true)}, {"m", Value(ValueMap{{"k", Value("v")}})}};
    ASSERT_TRUE(GameDataDM::create()->save(map));
    ASSERT_TRUE(MissionSaveDataDM::create()->save(map));
    EXPECT_EQ(GameDataDM::create()->getData(), map);
    EXPECT_EQ(MissionSaveDataDM::create()->getData(), map);
}

TEST_F(RecordsTest, MapRecordSaveLeavesItsOwnMapAlone)
{
    GameDataDM* record = GameDataDM::create();
    record->setData(ValueMap{{"mine", Value(1)}});
    // save(map) writes the given map and leaves the manager's own map as it was.
    ASSERT_TRUE(record->save(ValueMap{{"given", Value(2)}}));
    EXPECT_EQ(record->getData(), (ValueMap{{"mine", Value(1)}}));
    EXPECT_EQ(readRecord("GameData"), (ValueMap{{"given", Value(2)}}));
}

TEST_F(RecordsTest, EncyclopediaCountsCatches)
{
    ZukanDM* zukan = ZukanDM::create();
    EXPECT_EQ(zukan->getDict()->count(), 0u);
    // The first catch sets the count and the flag to 1 and returns true; later catches return
    // false, add to the count and leave the flag as it is.
    EXPECT_TRUE(zukan->addCatch(7));
    EXPECT_EQ(text(zukan->getDict(), "ZukanID_7"), "1");
    EXPECT_EQ(text(zukan->getDict(), "ZukanFlg_7"), "1");
    put(zukan->getDict(), "ZukanFlg_7", "0");
    EXPECT_FALSE(zukan->addCatch(7));
    EXPECT_EQ(text(zukan->getDict(), "ZukanID_7"), "2");
    EXPECT_EQ(text(zukan->getDict(), "ZukanFlg_7"), "0");

    // The count stops at 9999: 9998 goes to 9999 and stays there.
    put(zukan->getDict(), "ZukanID_7", "9998");
    zukan->addCatch(7);
    EXPECT_EQ(text(zukan->getDict(), "ZukanID_7"), "9999");
    zukan->addCatch(7);
    EXPECT_EQ(text(zukan->getDict(), "ZukanID_7"), "9999");
}

TEST_F(RecordsTest, SharedRecordsAreOneObjectSoNoScreenWritesBackAStaleCopy)
{
    ZukanDM* aquarium = ZukanDM::create();
    ZukanDM* encyclopedia = ZukanDM::create();
    // Two screens asking for the encyclopedia get one object, so a save from either writes the
    // catch added through the other.
    ASSERT_EQ(aquarium, encyclopedia);
    aquarium->addCatch(3);
    encyclopedia->save();
    EXPECT_EQ(readRecord("ZukanData").at("ZukanID_3"), Value("1"));
    EXPECT_EQ(VoiceZukanDM::create(), VoiceZukanDM::getInstance());
}

TEST_F(RecordsTest, VoiceEntryMovesFromNewToPlayed)
{
    VoiceZukanDM* voices = VoiceZukanDM::create();
    put(voices->getDict(), "ZukanID_12", "0");
    ASSERT_TRUE(voices->save());
    // Reload so the played mark is set on what the file holds.
    dropSharedRecords();
    voices = VoiceZukanDM::create();
    EXPECT_EQ(text(voices->getDict(), "ZukanID_12"), "0");
    put(voices->getDict(), "ZukanID_12", "1");
    ASSERT_TRUE(voices->save());
    EXPECT_EQ(readRecord("VoiceZukanItem").at("ZukanID_12"), Value("1"));
}

TEST_F(RecordsTest, AddItemStockCountsUpToNinetyNine)
{
    addItemStock(150);
    EXPECT_EQ(readRecord("ItemStockData").at("ItemID_150"), Value("1"));
    ItemStockInfoDM* stock = ItemStockInfoDM::create();
    // Puts 98 on disk through the manager so the next two adds test the cap of 99.
    put(stock->getItemStockData(), "ItemID_150", "98");
    stock->save();
    addItemStock(150);
    EXPECT_EQ(readRecord("ItemStockData").at("ItemID_150"), Value("99"));
    addItemStock(150);
    EXPECT_EQ(readRecord("ItemStockData").at("ItemID_150"), Value("99"));
}

TEST_F(RecordsTest, DamagedRecordIsMovedAsideAndOthersAreUntouched)
{
    const std::string valid = readBytes(std::string(ENGINE_TEST_SOURCE_DIR) + "/tests/core/data/sample.bplist");
    ASSERT_FALSE(valid.empty());
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case damaged[] = {
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ZukanID_1</key><string>3"},
        {"html", "<!DOCTYPE html><html><body>502 Bad Gateway</body></html>"},
        {"array root", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>"},
        {"empty", ""},
    };
    // A valid record of another kind, to show a damaged ZukanData leaves it untouched.
    ASSERT_TRUE(files()->writeToFile(ValueMap{{"AquariumID_1", Value("0")}}, recordPath("AquariumData")));
    for (const Case& c : damaged)
    {
        // Each case writes its damage over the record saved by the case before.
        writeBytes(recordPath("ZukanData"), c.bytes);
        test::LogCapture log;
        // Needed so create reads the damaged bytes instead of the shared object.
        dropSharedRecords();
        ZukanDM* zukan = ZukanDM::create();
        EXPECT_EQ(zukan->getDict()->count(), 0u) << c.what;
        EXPECT_TRUE(log.contains(recordPath("ZukanData") + " is damaged", engine::LogLevel::Error)) << c.what;
        // The damaged bytes are kept whole beside the record, and the record itself is removed.
        EXPECT_EQ(readBytes(recordPath("ZukanData") + ".corrupt"), c.bytes) << c.what;
        EXPECT_FALSE(std::filesystem::exists(recordPath("ZukanData"))) << c.what;

        zukan->addCatch(1);
        ASSERT_TRUE(zukan->save());
        // The later save writes a new record without touching the kept copy.
        EXPECT_EQ(readBytes(recordPath("ZukanData") + ".corrupt"), c.bytes) << c.what;
        EXPECT_EQ(text(AquariumDM::create()->getAquariumData(), "AquariumID_1"), "0") << c.what;
    }

    // A binary property list is a readable record.
    writeBytes(recordPath("GameData"), valid);
    test::LogCapture log;
    ValueMap map = GameDataDM::create()->getData();
    EXPECT_EQ(map.at("s"), Value("str"));
    EXPECT_TRUE(log.problems().empty());
}

// A record that could not be moved aside when the game started it empty is not written over, whichever kind of
// record it is: each save tries again, and fails until it is kept.
TEST_F(RecordsTest, ARecordThatCouldNotBeKeptAsideIsNotWrittenOver)
{
    GameDataDM* gameData = nullptr;
    int money = 0;
    test::expectNoSaveWritesOverADamagedFileBeforeItIsKept(
        {recordPath("GameData"), [&gameData] { gameData = GameDataDM::create(); },
         [&gameData, &money] {
             // Each attempt saves a new number, so the check can tell which save reached the disk.
             return gameData->save(ValueMap{{"MoneyKey", Value(std::to_string(++money))}});
         },
         [this, &money] { return readRecord("GameData")["MoneyKey"] == Value(std::to_string(money)); }});

    ZukanDM* zukan = nullptr;
    int count = 0;
    test::expectNoSaveWritesOverADamagedFileBeforeItIsKept(
        {recordPath("ZukanData"),
         [&zukan]
         {
             // Drop the shared object so create meets the damaged file.
             dropSharedRecords();
             zukan = ZukanDM::create();
         },
         [&zukan, &count]
         {
             put(zukan->getData(), "ZukanID_1", std::to_string(++count));
             return zukan->save();
         },
         [this, &count] { return readRecord("ZukanData")["ZukanID_1"] == Value(std::to_string(count)); }});
}

TEST_F(RecordsTest, UnknownKeysSurviveLoadAndSave)
{
    ASSERT_TRUE(files()->writeToFile(
        ValueMap{{"FutureKey", Value(ValueMap{{"x", Value(1)}})}, {"MoneyKey", Value("5")}}, recordPath("GameData")));
    GameSettings* settings = GameSettings::getInstance();
    settings->setMoney(6);
    ASSERT_TRUE(settings->save());
    ValueMap onDisk = readRecord("GameData");
    // FutureKey, unknown to the settings, must still be there after the save with its nested map.
    EXPECT_EQ(onDisk.at("FutureKey"), Value(ValueMap{{"x", Value(1)}}));
    EXPECT_EQ(onDisk.at("MoneyKey"), Value("6"));

    ASSERT_TRUE(files()->writeToFile(ValueMap{{"NewMark", Value("1")}, {"ItemID_101", Value("3")}},
                                     recordPath("ItemStockData")));
    addItemStock(101);
    // addItemStock adds 1 to ItemID_101 (3 to 4) and keeps the NewMark key it does not use.
    EXPECT_EQ(readRecord("ItemStockData"), (ValueMap{{"NewMark", Value("1")}, {"ItemID_101", Value("4")}}));
}

TEST_F(RecordsTest, FailedSaveIsLoggedWithThePathAndKeepsTheData)
{
    for (const DictionaryRecord& record : kDictionaryRecords)
    {
        // A folder where the file should be: no writer can replace it, root included.
        std::filesystem::create_directories(recordPath(record.name));
        DictionaryRecordDM* manager = record.create();
        put(manager->getData(), "Entry_2", "0");
        test::LogCapture log;
        // save returns false while the folder is in the way, and the entry stays in memory.
        EXPECT_FALSE(manager->save()) << record.name;
        EXPECT_TRUE(log.contains("save Failed:" + recordPath(record.name), engine::LogLevel::Error)) << record.name;
        EXPECT_EQ(text(manager->getData(), "Entry_2"), "0") << record.name;
    }
}

TEST_F(RecordsTest, KilledWhileSavingLeavesTheOldOrTheNewRecord)
{
    // Pads of different lengths make a file cut short or mixed from both saves equal to neither
    // map, so the last check catches it.
    const ValueMap oldMap{{"MoneyKey", Value("1")}, {"Pad", Value(std::string(4000, 'a'))}};
    const ValueMap newMap{{"MoneyKey", Value("2")}, {"Pad", Value(std::string(9000, 'b'))}};
    const std::string path = recordPath("GameData");
    // Fixed seed, so each run kills at the same save numbers.
    std::mt19937 moments(2024);
    for (int round = 0; round < 200; ++round)
    {
        // Each round starts from the old record on disk.
        ASSERT_TRUE(files()->writeToFile(oldMap, path));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The child keeps the write end; the parent only reads.
            close(ready[0]);
            GameDataDM* record = GameDataDM::create();
            // One byte before the first save and after each one, so the parent can kill at a chosen save.
            const char tick = 1;
            for (;;)
            {
                // If the byte cannot be written, the child ends with code 2 instead of saving.
                if (write(ready[1], &tick, 1) != 1)
                    _exit(2);
                record->save(newMap);
            }
        }
        close(ready[1]);
        // Kill while the child is somewhere in save number K (K drawn at random): the byte of K has been
        // read, so that save has begun or is about to.
        const int saves = std::uniform_int_distribution<int>(1, 8)(moments);
        // After K bytes, K - 1 saves have finished and save K has begun or is about to.
        for (int i = 0; i < saves; ++i)
        {
            char tick = 0;
            ASSERT_EQ(read(ready[0], &tick, 1), 1);
        }
        kill(child, SIGKILL);
        close(ready[0]);
        int status = 0;
        // Reaps the killed child before the file is read.
        waitpid(child, &status, 0);

        ValueMap onDisk = files()->getValueMapFromFile(path);
        // Anything other than the exact old or new map means a save left a partial record.
        ASSERT_TRUE(onDisk == oldMap || onDisk == newMap) << "round " << round;
    }
}

} // namespace
