#include "game/data/SaveStep.h"

#include "engine/core/__String.h"

#include "game/data/DataFiles.h"
#include "game/data/ItemStock.h"
#include "game/data/MissionSaveDataDM.h"
#include "game/data/PaidGold.h"

#include "DataFixture.h"
#include "support/FullDiskFileUtils.h"
#include "support/KilledAtBoundary.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>

namespace
{

using engine::Value;
using engine::ValueMap;

const char* const kRecords[] = {"MissionSaveData", "GameData", "ZukanData"};

class SaveStepTest : public test::DataTest
{
protected:
    void TearDown() override
    {
        SaveStep::setBoundaryHook(nullptr);
        SaveStep::forgetProcess();
        DataTest::TearDown();
    }

    /// What a start of the game finds: every record read again from disk.
    static void restart()
    {
        SaveStep::forgetProcess();
        GameSettings::resetInstance();
        MissionSaveData::resetInstance();
        ZukanDM::resetInstance();
        VoiceZukanDM::resetInstance();
    }

    /// Three copies of creature 0 held, 1000 gold, 7 gifts counted; all saved.
    static void holdThree()
    {
        ZukanDM::getInstance()->getDict()->setObject(engine::__String::create("3"), "ZukanID_0");
        ASSERT_TRUE(ZukanDM::getInstance()->save());
        GameSettings::getInstance()->setMoney(1000);
        ASSERT_TRUE(GameSettings::getInstance()->save());
        MissionSaveData::getInstance()->setPresentCnt(7);
    }

    static int held()
    {
        auto* count = dynamic_cast<engine::__String*>(ZukanDM::getInstance()->getDict()->objectForKey("ZukanID_0"));
        return count ? count->intValue() : -1;
    }

    /// Gives every held copy of creature 0 for 50 gold a copy, as one step: the counters it grants, the gold,
    /// then the stock it spends. Whether the step was written.
    static bool giveAll()
    {
        GameSettings* settings = GameSettings::getInstance();
        MissionSaveData* counters = MissionSaveData::getInstance();
        const ValueMap settingsBefore = settings->getSaveMap();
        const ValueMap countersBefore = counters->getSaveMap();
        const int copies = held();
        engine::RefPtr<MissionSaveDataDM> record(counters->getMissionSaveDataDM());
        counters->setMissionSaveDataDM(nullptr);
        counters->setPresentCnt(counters->getPresentCnt() + copies);
        counters->setMissionSaveDataDM(record.get());
        settings->setMoney(settings->getMoney() + 50 * copies);
        ZukanDM::getInstance()->getDict()->setObject(engine::__String::create("0"), "ZukanID_0");

        SaveStep step;
        step.addCounters(countersBefore);
        step.addSettings(settingsBefore);
        step.addDictionary(ZukanDM::getInstance(), {"ZukanID_0"});
        return step.run();
    }

    /// Buys item 201 for 100 gold, as the shop does: the stock, then the gold. Whether the step was written.
    static bool buy()
    {
        GameSettings* settings = GameSettings::getInstance();
        const ValueMap settingsBefore = settings->getSaveMap();
        settings->setMoney(settings->getMoney() - 100);
        SaveStep purchase;
        addItemStock(201, purchase);
        purchase.addSettings(settingsBefore);
        return purchase.run();
    }

    /// Ends the process at `boundary` of what `play` writes, as a kill does.
    static void killAt(const std::string& boundary, const std::function<void()>& play)
    {
        int status = 0;
        ASSERT_TRUE(test::killedAtBoundary(SaveStep::setBoundaryHook, boundary, play, &status)) << "status " << status;
    }

    /// What the quit's save-all writes on the heroine's screen: the voice record, then GameSettings with what
    /// changed since its record. The gift's stock record is not among them.
    static bool saveAll()
    {
        SaveStep step;
        step.addDictionary(VoiceZukanDM::getInstance());
        step.addSettings();
        return step.run();
    }

    using Kept = std::map<std::string, std::string>;
    /// The bytes of the named records now; empty for one that has no file.
    Kept keep(std::initializer_list<const char*> names) const
    {
        Kept kept;
        for (const char* name : names)
            kept[name] = readBytes(recordPath(name));
        return kept;
    }
    /// Puts the records `keep` saw back as they were, then starts again.
    void putBack(const Kept& kept) const
    {
        for (const auto& record : kept)
        {
            if (record.second.empty())
                files()->removeFile(recordPath(record.first));
            else
                writeBytes(recordPath(record.first), record.second);
        }
        restart();
    }

    std::string intentPath() const { return recordPath(SaveStep::kIntentRecord); }
    /// The writes of the intent on disk, in order.
    engine::ValueVector intentWrites() const
    {
        return files()->getValueMapFromFile(intentPath()).at("Writes").asValueVector();
    }
};

TEST_F(SaveStepTest, AStepWritesEveryRecordWithItsIdAndLeavesNoIntent)
{
    holdThree();
    std::vector<std::string> boundaries;
    SaveStep::setBoundaryHook(
        [&](const std::string& boundary)
        {
            boundaries.push_back(boundary);
            if (boundary == "intent")
            {
                const engine::ValueVector writes = intentWrites();
                ASSERT_EQ(writes.size(), 3u);
                EXPECT_EQ(writes[0].asValueMap().at("Record").asString(), "MissionSaveData");
                EXPECT_EQ(writes[1].asValueMap().at("Values").asValueMap(), (ValueMap{{"MoneyKey", Value("1150")}}));
                EXPECT_EQ(writes[2].asValueMap().at("Values").asValueMap(), (ValueMap{{"ZukanID_0", Value("0")}}));
            }
        });
    EXPECT_TRUE(giveAll());
    EXPECT_EQ(boundaries,
              (std::vector<std::string>{"start", "intent", "MissionSaveData", "GameData", "ZukanData", "done"}));
    EXPECT_FALSE(files()->isFileExist(intentPath()));
    const std::string id = readRecord("GameData").at(SaveStep::kStepKey).asString();
    for (const char* name : kRecords)
        EXPECT_EQ(readRecord(name).at(SaveStep::kStepKey).asString(), id) << name;
    EXPECT_EQ(readRecord("GameData").at("MoneyKey").asString(), "1150");
    EXPECT_EQ(readRecord("MissionSaveData").at("PresentCntkey").asInt(), 10);
    EXPECT_EQ(readRecord("ZukanData").at("ZukanID_0").asString(), "0");
}

// The process is killed at each write boundary of the step, then started again and the player gives what
// is still held: the copies are paid exactly once whatever the moment.
TEST_F(SaveStepTest, AKillAtAnyBoundaryNeitherLosesNorDoublesTheStep)
{
    holdThree();
    const Kept before = keep({"MissionSaveData", "GameData", "ZukanData"});

    for (const char* at : {"start", "intent", "MissionSaveData", "GameData", "ZukanData", "done"})
    {
        SCOPED_TRACE(at);
        killAt(at, [] { EXPECT_TRUE(giveAll()); });
        if (HasFatalFailure())
            return;

        restart();
        const bool begun = std::string(at) != "start";
        EXPECT_EQ(held(), begun ? 0 : 3) << "the step is finished at the start once its intent is written";
        EXPECT_EQ(GameSettings::getInstance()->getMoney(), begun ? 1150 : 1000);
        EXPECT_EQ(MissionSaveData::getInstance()->getPresentCnt(), begun ? 10 : 7);
        EXPECT_FALSE(files()->isFileExist(intentPath()));
        if (held() > 0)
        {
            EXPECT_TRUE(giveAll());
        }
        restart();
        EXPECT_EQ(held(), 0);
        EXPECT_EQ(GameSettings::getInstance()->getMoney(), 1150);
        EXPECT_EQ(MissionSaveData::getInstance()->getPresentCnt(), 10);

        putBack(before);
    }
}

// A leftover intent gives a record only once, so a record added twice must be one write holding both.
TEST_F(SaveStepTest, ARecordAddedTwiceIsOneWriteWithBothValues)
{
    holdThree();
    std::vector<std::string> boundaries;
    ZukanDM* zukan = ZukanDM::getInstance();
    zukan->getDict()->setObject(engine::__String::create("2"), "ZukanID_0");
    zukan->getDict()->setObject(engine::__String::create("1"), "ZukanID_5");
    SaveStep step;
    step.addDictionary(zukan, {"ZukanID_0"});
    step.addSettings(ValueMap());
    step.addDictionary(zukan, {"ZukanID_5"});
    SaveStep::setBoundaryHook(
        [&](const std::string& boundary)
        {
            boundaries.push_back(boundary);
            if (boundary == "intent")
            {
                const engine::ValueVector writes = intentWrites();
                ASSERT_EQ(writes.size(), 2u);
                EXPECT_EQ(writes[0].asValueMap().at("Values").asValueMap(),
                          (ValueMap{{"ZukanID_0", Value("2")}, {"ZukanID_5", Value("1")}}));
            }
        });
    EXPECT_TRUE(step.run());
    EXPECT_EQ(boundaries, (std::vector<std::string>{"start", "intent", "ZukanData", "GameData", "done"}));
}

TEST_F(SaveStepTest, ALeftoverIntentSkipsTheRecordsThatCarryItsId)
{
    ASSERT_TRUE(files()->writeToFile(ValueMap{{"MoneyKey", Value("1200")}, {SaveStep::kStepKey, Value("5")}},
                                     recordPath("GameData")));
    ASSERT_TRUE(
        files()->writeToFile(ValueMap{{"ZukanID_0", Value("3")}, {"ZukanID_4", Value("1")}}, recordPath("ZukanData")));
    const engine::ValueVector writes{
        Value(ValueMap{{"Record", Value("GameData")}, {"Values", Value(ValueMap{{"MoneyKey", Value("1150")}})}}),
        Value(ValueMap{{"Record", Value("ZukanData")}, {"Values", Value(ValueMap{{"ZukanID_0", Value("0")}})}})};
    ASSERT_TRUE(files()->writeToFile(ValueMap{{"StepID", Value("5")}, {"Writes", Value(writes)}}, intentPath()));

    test::LogCapture log;
    EXPECT_TRUE(SaveStep::finishLeftover());
    EXPECT_TRUE(log.problems().empty());
    EXPECT_EQ(readRecord("GameData").at("MoneyKey").asString(), "1200") << "already given, and changed since";
    EXPECT_EQ(readRecord("ZukanData"),
              (ValueMap{{"ZukanID_0", Value("0")}, {"ZukanID_4", Value("1")}, {SaveStep::kStepKey, Value("5")}}));
    EXPECT_FALSE(files()->isFileExist(intentPath()));

    // New ids stay above the leftover's.
    SaveStep step;
    step.addSettings(ValueMap());
    EXPECT_TRUE(step.run());
    EXPECT_GT(std::stoll(readRecord("GameData").at(SaveStep::kStepKey).asString()), 5);
}

TEST_F(SaveStepTest, RecordsWithoutStepsLoadUnchangedAndIdsFollowTheFiles)
{
    ASSERT_TRUE(
        files()->writeToFile(ValueMap{{"MoneyKey", Value("70")}, {"StoryIDKey", Value("4")}}, recordPath("GameData")));
    ASSERT_TRUE(files()->writeToFile(ValueMap{{"ZukanID_2", Value("5")}, {SaveStep::kStepKey, Value("41")}},
                                     recordPath("ZukanData")));
    const std::string bytes = readBytes(recordPath("GameData"));
    test::LogCapture log;
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 70);
    EXPECT_EQ(GameSettings::getInstance()->getSaveMap().count(SaveStep::kStepKey), 0u);
    EXPECT_EQ(readBytes(recordPath("GameData")), bytes);
    ZukanDM::getInstance();

    const ValueMap before = GameSettings::getInstance()->getSaveMap();
    GameSettings::getInstance()->setMoney(20);
    SaveStep step;
    step.addSettings(before);
    EXPECT_TRUE(step.run());
    ValueMap saved = readRecord("GameData");
    EXPECT_GT(std::stoll(saved[SaveStep::kStepKey].asString()), 41) << "above every id read";
    saved.erase(SaveStep::kStepKey);
    EXPECT_EQ(saved, (ValueMap{{"MoneyKey", Value("20")}, {"StoryIDKey", Value("4")}}));
    EXPECT_TRUE(log.problems().empty());
}

TEST_F(SaveStepTest, ADamagedIntentIsKeptAsideAndFinishesNothing)
{
    ASSERT_TRUE(files()->writeToFile(ValueMap{{"MoneyKey", Value("70")}}, recordPath("GameData")));
    const Value escape(
        ValueMap{{"Record", Value("../GameData")}, {"Values", Value(ValueMap{{"MoneyKey", Value("999999")}})}});
    const auto naming = [](const char* record) {
        return Value(ValueMap{{"Record", Value(record)}, {"Values", Value(ValueMap{{"MoneyKey", Value("999999")}})}});
    };
    struct Case
    {
        const char* name;
        ValueMap intent;
    };
    const Case cases[] = {
        {"record outside the folder", ValueMap{{"StepID", Value("3")}, {"Writes", Value(engine::ValueVector{escape})}}},
        {"no id", ValueMap{{"Writes", Value(engine::ValueVector{})}}},
        {"id not a number", ValueMap{{"StepID", Value("-1")}, {"Writes", Value(engine::ValueVector{})}}},
        {"writes not a list", ValueMap{{"StepID", Value("3")}, {"Writes", Value("GameData")}}},
        {"names itself", ValueMap{{"StepID", Value("3")}, {"Writes", Value(engine::ValueVector{naming("SaveStep")})}}},
        {"names the content install's intent",
         ValueMap{{"StepID", Value("3")}, {"Writes", Value(engine::ValueVector{naming("ContentInstall")})}}},
        {"names a record twice",
         ValueMap{{"StepID", Value("3")},
                  {"Writes", Value(engine::ValueVector{naming("GameData"), naming("GameData")})}}},
        {"more writes than a step makes",
         ValueMap{{"StepID", Value("3")}, {"Writes", Value(engine::ValueVector(65, naming("ZukanData")))}}},
        {"id past the largest",
         ValueMap{{"StepID", Value("1000000000000001")}, {"Writes", Value(engine::ValueVector{})}}},
        {"a write that is no map", ValueMap{{"StepID", Value("3")}, {"Writes", Value(engine::ValueVector{Value(3)})}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(files()->writeToFile(c.intent, intentPath()));
        test::LogCapture log;
        EXPECT_FALSE(SaveStep::finishLeftover());
        EXPECT_TRUE(log.contains("is damaged; moved to", engine::LogLevel::Error));
        EXPECT_FALSE(files()->isFileExist(intentPath()));
        EXPECT_TRUE(files()->isFileExist(intentPath() + ".corrupt"));
        EXPECT_EQ(readRecord("GameData"), (ValueMap{{"MoneyKey", Value("70")}}));
    }
    // Bytes that are no property list at all, and a file past any step's size (not even parsed).
    for (const std::string& bytes : {std::string("not a list"), std::string(17 * 1024 * 1024, '<')})
    {
        writeBytes(intentPath(), bytes);
        test::LogCapture log;
        EXPECT_FALSE(SaveStep::finishLeftover());
        EXPECT_TRUE(log.contains("is damaged", engine::LogLevel::Error));
        EXPECT_FALSE(files()->isFileExist(intentPath()));
        EXPECT_EQ(readRecord("GameData"), (ValueMap{{"MoneyKey", Value("70")}}));
    }
    // An intent that is a link to a record: the link is moved aside, the record stays.
    ASSERT_EQ(symlink(recordPath("GameData").c_str(), intentPath().c_str()), 0);
    test::LogCapture log;
    EXPECT_FALSE(SaveStep::finishLeftover());
    EXPECT_FALSE(files()->isFileExist(intentPath()));
    EXPECT_EQ(readRecord("GameData"), (ValueMap{{"MoneyKey", Value("70")}}));
}

TEST_F(SaveStepTest, AFailedWriteKeepsTheIntentForTheNextStart)
{
    holdThree();
    // A folder where the record's file should be: its write fails.
    ASSERT_TRUE(files()->removeFile(recordPath("ZukanData")));
    files()->createDirectory(recordPath("ZukanData"));
    {
        test::LogCapture log;
        ZukanDM::getInstance()->getDict()->setObject(engine::__String::create("0"), "ZukanID_0");
        SaveStep step;
        step.addDictionary(ZukanDM::getInstance(), {"ZukanID_0"});
        EXPECT_FALSE(step.run());
        EXPECT_TRUE(log.contains("could not write ZukanData", engine::LogLevel::Error));
    }
    EXPECT_TRUE(files()->isFileExist(intentPath()));
    files()->removeDirectory(recordPath("ZukanData") + "/");
    restart();
    EXPECT_EQ(held(), 0);
    EXPECT_FALSE(files()->isFileExist(intentPath()));
}

// A gift whose stock cannot be written (the disk is full), then the quit's save-all: the gift's intent must
// outlive the later step, whenever room is made, and the later step is written once it can be, not lost
// half-way.
TEST_F(SaveStepTest, ALaterStepWaitsBehindAnUnfinishedOne)
{
    holdThree();
    const Kept before = keep({"MissionSaveData", "GameData", "ZukanData", "VoiceZukanItem"});
    test::FullDiskFileUtils* disk = test::FullDiskFileUtils::install();

    enum class Room
    {
        Never,
        BeforeSaveAll,
        BeforeNextStep
    };
    for (Room room : {Room::Never, Room::BeforeSaveAll, Room::BeforeNextStep})
    {
        SCOPED_TRACE(static_cast<int>(room));
        test::LogCapture log;
        disk->fail(".ZukanData.svd");
        EXPECT_FALSE(giveAll());
        EXPECT_TRUE(files()->isFileExist(intentPath()));

        if (room == Room::BeforeSaveAll)
            disk->makeRoom();
        // A voice heard since the gift: the save-all's own change.
        VoiceZukanDM::getInstance()->getDict()->setObject(engine::__String::create("1"), "VoiceID_7");
        EXPECT_EQ(saveAll(), room == Room::BeforeSaveAll);
        EXPECT_EQ(files()->isFileExist(intentPath()), room != Room::BeforeSaveAll);
        EXPECT_EQ(log.contains("waits behind the unfinished one", engine::LogLevel::Error),
                  room != Room::BeforeSaveAll);
        if (room == Room::BeforeNextStep)
        {
            disk->makeRoom();
            SaveStep next;
            next.addSettings();
            EXPECT_TRUE(next.run());
            EXPECT_FALSE(files()->isFileExist(intentPath()));
        }

        disk->makeRoom();
        restart();
        EXPECT_EQ(held(), 0) << "the gift's stock is spent";
        EXPECT_EQ(GameSettings::getInstance()->getMoney(), 1150);
        EXPECT_EQ(MissionSaveData::getInstance()->getPresentCnt(), 10);
        EXPECT_EQ(readRecord("VoiceZukanItem").count("VoiceID_7"), room == Room::Never ? 0u : 1u)
            << "the waiting save-all is written with the next step, or not at all";
        EXPECT_FALSE(files()->isFileExist(intentPath()));

        putBack(before);
    }
}

// The disk refuses some writes of a gift, then the process ends and starts again with room: the gift is on
// disk whole or not at all, whichever writes failed.
TEST_F(SaveStepTest, AGiftWhoseWritesFailIsWholeOrNotBegunAfterARestart)
{
    holdThree();
    const Kept before = keep({"MissionSaveData", "GameData", "ZukanData"});
    test::FullDiskFileUtils* disk = test::FullDiskFileUtils::install();
    const std::vector<std::vector<std::string>> failing = {{"SaveStep"},
                                                           {"MissionSaveData"},
                                                           {"GameData"},
                                                           {"ZukanData"},
                                                           {"SaveStep", "ZukanData"},
                                                           {"GameData", "ZukanData"},
                                                           {"SaveStep", "GameData", "ZukanData", "MissionSaveData"}};
    for (const std::vector<std::string>& names : failing)
    {
        SCOPED_TRACE(testing::PrintToString(names));
        {
            test::LogCapture log;
            for (const std::string& name : names)
                disk->fail("." + name + ".svd");
            EXPECT_FALSE(giveAll());
        }
        disk->makeRoom();
        restart();
        const bool given = names.front() != "SaveStep";
        EXPECT_EQ(held(), given ? 0 : 3);
        EXPECT_EQ(GameSettings::getInstance()->getMoney(), given ? 1150 : 1000);
        EXPECT_EQ(MissionSaveData::getInstance()->getPresentCnt(), given ? 10 : 7);
        EXPECT_FALSE(files()->isFileExist(intentPath()));

        putBack(before);
    }
}

// Behind a gift whose stock cannot be written: two purchases with gold of the same item wait, then paid gold
// is credited with a save of GameData alone. That save must not put the purchases' gold on disk without their
// items; the process ends, or room is made and a later step writes them all.
TEST_F(SaveStepTest, ASaveOutsideStepsDoesNotWriteHalfAWaitingStep)
{
    holdThree();
    const Kept before = keep({"MissionSaveData", "GameData", "ZukanData", "ItemStockData"});
    test::FullDiskFileUtils* disk = test::FullDiskFileUtils::install();
    for (bool room : {false, true})
    {
        SCOPED_TRACE(room);
        engine::resetLogOnce();
        test::LogCapture log;
        disk->fail(".ZukanData.svd");
        EXPECT_FALSE(giveAll());
        EXPECT_FALSE(buy());
        EXPECT_FALSE(buy());
        GameSettings* settings = GameSettings::getInstance();
        settings->setMoney(settings->getMoney() + 300);
        EXPECT_FALSE(settings->save()) << "GameData waits with the purchases";
        EXPECT_TRUE(log.contains("GameData is not saved alone", engine::LogLevel::Error));
        if (room)
        {
            disk->makeRoom();
            EXPECT_TRUE(saveAll());
        }

        disk->makeRoom();
        restart();
        EXPECT_EQ(held(), 0);
        EXPECT_EQ(GameSettings::getInstance()->getMoney(), room ? 1150 - 200 + 300 : 1150);
        const ValueMap stock = readRecord("ItemStockData");
        if (room)
            EXPECT_EQ(stock.at("ItemID_201").asString(), "2");
        else
            EXPECT_EQ(stock.count("ItemID_201"), 0u);
        EXPECT_FALSE(files()->isFileExist(intentPath()));

        putBack(before);
    }
}

// An unfinished intent from before this start that still cannot be finished: the play goes on from it, so a
// write outside any step (paid gold credited) keeps the step, and the step keeps that write.
TEST_F(SaveStepTest, AnIntentThatCannotBeFinishedAtTheStartIsWhatThePlayGoesOnFrom)
{
    holdThree();
    const engine::ValueVector writes{
        Value(ValueMap{{"Record", Value("ZukanData")}, {"Values", Value(ValueMap{{"ZukanID_0", Value("0")}})}}),
        Value(ValueMap{{"Record", Value("GameData")}, {"Values", Value(ValueMap{{"MoneyKey", Value("1150")}})}}),
        Value(ValueMap{{"Record", Value("VoiceZukanItem")}, {"Values", Value(ValueMap{{"VoiceID_3", Value("1")}})}})};
    ASSERT_TRUE(files()->writeToFile(ValueMap{{"StepID", Value("5")}, {"Writes", Value(writes)}}, intentPath()));
    test::FullDiskFileUtils* disk = test::FullDiskFileUtils::install();
    disk->fail(".ZukanData.svd");
    restart();
    {
        test::LogCapture log;
        GameSettings* settings = GameSettings::getInstance();
        EXPECT_EQ(settings->getMoney(), 1150);
        EXPECT_EQ(held(), 0);
        EXPECT_TRUE(VoiceZukanDM::getInstance()->getDict()->objectForKey("VoiceID_3")) << "a record not yet on disk";
        // Paid gold is credited with one write of GameData, outside any step.
        settings->setMoney(settings->getMoney() + 200);
        EXPECT_TRUE(settings->save());
        EXPECT_FALSE(saveAll());
        EXPECT_TRUE(log.contains("could not be finished", engine::LogLevel::Error));
    }
    disk->makeRoom();
    restart();
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 1350);
    EXPECT_EQ(held(), 0);
    EXPECT_TRUE(VoiceZukanDM::getInstance()->getDict()->objectForKey("VoiceID_3"));
    EXPECT_FALSE(files()->isFileExist(intentPath()));
}

// Ids compare as numbers; a record written by a later step keeps its values.
TEST_F(SaveStepTest, ALeftoverIntentLeavesRecordsOfLaterStepsAlone)
{
    struct Case
    {
        const char* record;
        ValueMap onDisk;
        ValueMap after;
    };
    const Case cases[] = {
        {"GameData", ValueMap{{"MoneyKey", Value("11510")}, {SaveStep::kStepKey, Value("10")}},
         ValueMap{{"MoneyKey", Value("11510")}, {SaveStep::kStepKey, Value("10")}}},
        {"ZukanData", ValueMap{{"ZukanID_0", Value("3")}, {SaveStep::kStepKey, Value("8")}},
         ValueMap{{"ZukanID_0", Value("0")}, {SaveStep::kStepKey, Value("9")}}},
        {"MissionSaveData", ValueMap{{"PresentCntkey", Value(7)}},
         ValueMap{{"PresentCntkey", Value(10)}, {SaveStep::kStepKey, Value("9")}}},
        {"VoiceZukanData", ValueMap{{"VoiceID_1", Value("0")}, {SaveStep::kStepKey, Value("damaged")}},
         ValueMap{{"VoiceID_1", Value("1")}, {SaveStep::kStepKey, Value("9")}}},
    };
    const ValueMap given[] = {ValueMap{{"MoneyKey", Value("2980")}}, ValueMap{{"ZukanID_0", Value("0")}},
                              ValueMap{{"PresentCntkey", Value(10)}}, ValueMap{{"VoiceID_1", Value("1")}}};
    engine::ValueVector writes;
    for (size_t index = 0; index < std::size(cases); ++index)
    {
        ASSERT_TRUE(files()->writeToFile(cases[index].onDisk, recordPath(cases[index].record)));
        writes.push_back(Value(ValueMap{{"Record", Value(cases[index].record)}, {"Values", Value(given[index])}}));
    }
    ASSERT_TRUE(files()->writeToFile(ValueMap{{"StepID", Value("9")}, {"Writes", Value(writes)}}, intentPath()));

    test::LogCapture log;
    EXPECT_TRUE(SaveStep::finishLeftover());
    EXPECT_TRUE(log.problems().empty());
    for (const Case& c : cases)
        EXPECT_EQ(readRecord(c.record), c.after) << c.record;
    EXPECT_FALSE(files()->isFileExist(intentPath()));
}

// A record replaced on disk after it was read (a backup put back) carries an id this process never noted: a
// step that writes it still gets a larger one, so a leftover of the step does not take it for newer.
TEST_F(SaveStepTest, ANewIdPassesTheIdsOfTheRecordsItWrites)
{
    ZukanDM::getInstance();
    ASSERT_TRUE(files()->writeToFile(ValueMap{{"ZukanID_0", Value("2")}, {SaveStep::kStepKey, Value("900000")}},
                                     recordPath("ZukanData")));
    SaveStep step;
    step.addDictionary(ZukanDM::getInstance());
    EXPECT_TRUE(step.run());
    EXPECT_GT(std::stoll(readRecord("ZukanData").at(SaveStep::kStepKey).asString()), 900000);
}

// A grant (the pre-registration bonus, a gold pack, held paid gold paid in) whose own save of GameData does not reach
// the disk: it is refused, or held back behind a waiting step. Room is made, and a purchase follows as a step, killed
// at each of its write boundaries or unable to write GameData until the quit. After the restart the grant's gold is on
// disk with its mark or not at all: neither the bonus nor the store's redelivered pack is paid twice.
TEST_F(SaveStepTest, AStepAfterAnUnsavedGrantKeepsTheGrantWithItsMark)
{
    enum class Grant
    {
        Bonus,
        // A 10,000-gold pack: its mark is the transaction among the credited ones.
        Pack,
        // 500 paid gold the cap held back, paid in: its mark is the held gold gone.
        HeldGold
    };
    holdThree();
    const Kept before = keep({"MissionSaveData", "GameData", "ZukanData", "ItemStockData"});
    test::FullDiskFileUtils* disk = test::FullDiskFileUtils::install();
    const std::string transaction = "1000000042";
    // Where the purchase ends: killed at a boundary, "refused" (GameData cannot be written until the quit) or
    // "intent refused" (its intent cannot be written: it waits, and the quit drops it).
    const char* const ends[] = {"start", "intent", "ItemStockData", "GameData", "done", "refused", "intent refused"};
    for (Grant grant : {Grant::Bonus, Grant::Pack, Grant::HeldGold})
    {
        for (bool heldBack : {false, true})
        {
            for (const std::string end : ends)
            {
                const char* const names[] = {"bonus", "pack", "held gold"};
                SCOPED_TRACE(std::string(names[static_cast<int>(grant)]) +
                             (heldBack ? ", held back, " : ", refused, ") + end);
                engine::resetLogOnce();
                GameSettings* settings = GameSettings::getInstance();
                if (grant == Grant::HeldGold)
                {
                    ValueMap map = settings->getSaveMap();
                    map["PaidGoldHeld"] = Value(500);
                    settings->setSaveMap(map);
                    ASSERT_TRUE(settings->save());
                }
                {
                    test::LogCapture log;
                    if (heldBack)
                    {
                        // A gift whose stock cannot be written, then a step that writes GameData waits behind it.
                        disk->fail(".ZukanData.svd");
                        EXPECT_FALSE(giveAll());
                        SaveStep waiting;
                        waiting.addSettings();
                        EXPECT_FALSE(waiting.run());
                    }
                    else
                    {
                        disk->fail(".GameData.svd");
                    }
                    if (grant == Grant::Pack)
                    {
                        EXPECT_FALSE(PaidGold::credit(transaction, PaidGold::consumableIds()[4], 10000));
                    }
                    else if (grant == Grant::HeldGold)
                    {
                        EXPECT_EQ(PaidGold::payInHeld(), 500);
                    }
                    else
                    {
                        settings->setYoyaku10Flg(true);
                        settings->setMoney(settings->getMoney() + settings->getYoyakuPoint());
                        EXPECT_FALSE(settings->save());
                    }
                    // The purchase finds room: only its own writes end it.
                    disk->makeRoom();
                    if (end == "refused" || end == "intent refused")
                    {
                        disk->fail(end == "refused" ? ".GameData.svd" : ".SaveStep.svd");
                        EXPECT_FALSE(buy());
                    }
                    else
                    {
                        killAt(end, [] { buy(); });
                    }
                }
                disk->makeRoom();
                restart();
                settings = GameSettings::getInstance();
                bool marked = settings->getYoyaku10Flg();
                int given = settings->getYoyakuPoint();
                if (grant == Grant::Pack)
                {
                    marked = PaidGold::isCredited(transaction);
                    given = 10000;
                }
                else if (grant == Grant::HeldGold)
                {
                    marked = PaidGold::heldGold() == 0;
                    given = 500;
                    EXPECT_EQ(PaidGold::heldGold(), marked ? 0 : 500);
                }
                const bool bought = readRecord("ItemStockData").count("ItemID_201") != 0;
                EXPECT_EQ(bought, end != "start" && end != "intent refused");
                EXPECT_EQ(marked, bought) << "the grant goes out with the step that writes its gold";
                EXPECT_EQ(settings->getMoney(),
                          1000 + (held() == 0 ? 150 : 0) + (marked ? given : 0) - (bought ? 100 : 0))
                    << "the gold on disk holds the grant exactly when its mark is there";
                EXPECT_FALSE(files()->isFileExist(intentPath()));

                putBack(before);
            }
        }
    }
}

// A record or a leftover intent carrying an id at or near the top of the range (damage, or a file put there):
// every later step is still written, in this session and the next, and what it spends is spent with what it
// gives.
TEST_F(SaveStepTest, StepIdsNeverRunOut)
{
    const engine::ValueVector noWrites;
    struct Case
    {
        const char* name;
        const char* recordId;
        const char* intentId;
    };
    const Case cases[] = {
        {"record at the top", "1000000000000000", nullptr},
        {"record one below the top", "999999999999999", nullptr},
        {"record just past what play reaches", "1000000000001", nullptr},
        {"record at what play reaches", "1000000000000", nullptr},
        {"record one below what play reaches", "999999999999", nullptr},
        {"leftover intent at the top", nullptr, "1000000000000000"},
        {"leftover intent one below the top", nullptr, "999999999999999"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ValueMap gameData{{"MoneyKey", Value("1000")}};
        if (c.recordId)
            gameData[SaveStep::kStepKey] = Value(c.recordId);
        ASSERT_TRUE(files()->writeToFile(gameData, recordPath("GameData")));
        files()->removeFile(recordPath("ItemStockData"));
        if (c.intentId)
        {
            const engine::ValueVector writes{Value(
                ValueMap{{"Record", Value("GameData")}, {"Values", Value(ValueMap{{"YoyakuPointKey", Value(7)}})}})};
            ASSERT_TRUE(
                files()->writeToFile(ValueMap{{"StepID", Value(c.intentId)}, {"Writes", Value(writes)}}, intentPath()));
        }
        restart();
        for (int session = 0; session < 2; ++session)
        {
            for (int purchase = 0; purchase < 3; ++purchase)
            {
                EXPECT_TRUE(buy()) << "session " << session << ", purchase " << purchase;
                // A plain save of the gold between steps, as leaving a screen does.
                EXPECT_TRUE(GameSettings::getInstance()->save());
            }
            restart();
            EXPECT_EQ(GameSettings::getInstance()->getMoney(), 1000 - 300 * (session + 1));
            ValueMap stock = readRecord("ItemStockData");
            EXPECT_EQ(stock["ItemID_201"].asString(), std::to_string(3 * (session + 1)));
            EXPECT_FALSE(files()->isFileExist(intentPath()));
        }
        if (c.intentId)
        {
            EXPECT_EQ(GameSettings::getInstance()->getYoyakuPoint(), 7) << "the leftover is finished";
        }
        restart();
    }
}

// Behind a gift whose gold and stock could not be written, a later step that writes gold waits. When room is
// made, a read finishes the gift alone: the waiting step is written with the next step, and a process ended before that
// has none of it.
TEST_F(SaveStepTest, AFinishedLeftoverHoldsNoneOfTheStepsWaitingBehindIt)
{
    holdThree();
    test::FullDiskFileUtils* disk = test::FullDiskFileUtils::install();
    {
        test::LogCapture log;
        disk->fail(".GameData.svd");
        disk->fail(".ZukanData.svd");
        EXPECT_FALSE(giveAll());
        // The later step's own changes: raising points, a voice heard.
        GameSettings::getInstance()->setShiikuPoint(55);
        VoiceZukanDM::getInstance()->getDict()->setObject(engine::__String::create("1"), "VoiceID_7");
        EXPECT_FALSE(saveAll());
    }
    disk->makeRoom();
    EXPECT_TRUE(SaveStep::finishLeftover());
    EXPECT_FALSE(files()->isFileExist(intentPath()));

    restart();
    EXPECT_EQ(GameSettings::getInstance()->getMoney(), 1150);
    EXPECT_EQ(held(), 0);
    EXPECT_NE(GameSettings::getInstance()->getShiikuPoint(), 55) << "the waiting step was not begun";
    EXPECT_EQ(readRecord("VoiceZukanItem").count("VoiceID_7"), 0u);
}

// A record read while a step is written (between its intent and the intent's removal) must not take the
// step's own intent for a leftover and finish it ahead of the step's writes.
TEST_F(SaveStepTest, ARecordReadWhileAStepIsWrittenLeavesItsIntent)
{
    holdThree();
    std::vector<std::string> intentThere;
    SaveStep::setBoundaryHook(
        [&](const std::string& boundary)
        {
            if (boundary == "start" || boundary == "done")
                return;
            DataFiles::readRecord(DataFiles::recordPath("GameData"));
            intentThere.push_back(boundary + (files()->isFileExist(intentPath()) ? " kept" : " gone"));
        });
    EXPECT_TRUE(giveAll());
    EXPECT_EQ(intentThere,
              (std::vector<std::string>{"intent kept", "MissionSaveData kept", "GameData kept", "ZukanData kept"}));
}

} // namespace
