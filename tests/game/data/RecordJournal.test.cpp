#include "game/data/RecordJournal.h"

#include "engine/core/RefPtr.h"
#include "engine/core/__String.h"

#include "game/data/ContentInstall.h"
#include "game/data/DataFiles.h"
#include "game/data/MissionSaveDataDM.h"
#include "game/data/SaveStep.h"

#include "DataFixture.h"
#include "support/DamagedFileCase.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace
{

using engine::Value;
using engine::ValueMap;

/// Starts from the files a process left when it was killed during a write: those kept in
/// tests/game/data/leftovers/, written by the save step and the content install before they shared a journal.
class RecordJournalTest : public test::DataTest
{
protected:
    void TearDown() override
    {
        SaveStep::setBoundaryHook(nullptr);
        ContentInstall::setBoundaryHook(nullptr);
        SaveStep::forgetProcess();
        DataTest::TearDown();
    }

    void startFrom(const std::string& leftover) const
    {
        const std::string from = std::string(ENGINE_TEST_SOURCE_DIR) + "/tests/game/data/leftovers/" + leftover;
        std::error_code error;
        std::filesystem::copy(
            from, writable(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << from << ": " << error.message();
    }

    static std::string contentName(const std::string& table)
    {
        return engine::FileUtils::getBundleIdentifier() + "." + table + ".plist";
    }

    /// Starts the game from `leftover`: its first read finishes the intent `intentRecord`, with `finished`
    /// logged and no problem.
    void startTheGameFrom(const std::string& leftover, const char* intentRecord, const std::string& finished) const
    {
        startFrom(leftover);
        ASSERT_TRUE(files()->isFileExist(recordPath(intentRecord)));
        test::LogCapture log;
        GameSettings::getInstance();
        EXPECT_TRUE(log.contains(finished));
        EXPECT_TRUE(log.problems().empty());
        EXPECT_FALSE(files()->isFileExist(recordPath(intentRecord)));
    }

    /// The bytes of the kept intent, which is then removed: the write is made again from the records it left.
    std::string takeIntent(const char* intentRecord) const
    {
        const std::string bytes = readBytes(recordPath(intentRecord));
        EXPECT_FALSE(bytes.empty());
        files()->removeFile(recordPath(intentRecord));
        return bytes;
    }
};

// The same writes made now write the same intents, byte for byte, so the versions before the journal finish
// them too.
TEST_F(RecordJournalTest, TheStepWritesTheIntentEarlierVersionsFinish)
{
    startFrom("step-killed-at-intent");
    const std::string kept = takeIntent(SaveStep::kIntentRecord);
    GameSettings* settings = GameSettings::getInstance();
    MissionSaveData* counters = MissionSaveData::getInstance();
    const ValueMap settingsBefore = settings->getSaveMap();
    const ValueMap countersBefore = counters->getSaveMap();
    engine::RefPtr<MissionSaveDataDM> record(counters->getMissionSaveDataDM());
    counters->setMissionSaveDataDM(nullptr);
    counters->setPresentCnt(10);
    counters->setMissionSaveDataDM(record.get());
    settings->setMoney(1150);
    ZukanDM::getInstance()->getDict()->setObject(engine::__String::create("0"), "ZukanID_0");

    std::string written;
    SaveStep::setBoundaryHook(
        [&](const std::string& boundary)
        {
            if (boundary == "intent")
                written = readBytes(recordPath(SaveStep::kIntentRecord));
        });
    SaveStep step;
    step.addCounters(countersBefore);
    step.addSettings(settingsBefore);
    step.addDictionary(ZukanDM::getInstance(), {"ZukanID_0"});
    EXPECT_TRUE(step.run());
    EXPECT_EQ(written, kept);
}

TEST_F(RecordJournalTest, TheInstallWritesTheIntentEarlierVersionsFinish)
{
    startFrom("install-killed-at-intent");
    const std::string kept = takeIntent(ContentInstall::kIntentRecord);
    std::string written;
    ContentInstall::setBoundaryHook(
        [&](const std::string& boundary)
        {
            if (boundary == "intent")
                written = readBytes(recordPath(ContentInstall::kIntentRecord));
        });
    EXPECT_TRUE(ContentInstall::install(
        "2", {contentName("TrevanidInfo"), contentName("AquariumInfo"), contentName("ItemIcon_ItemSheet")},
        ValueMap{{ContentInstall::kYoyakuPointKey, Value(3000)}}));
    EXPECT_EQ(written, kept);
}

// A gift of three copies for 150 gold, killed once its intent was written, and once its first record was: the
// first read of the next start finishes it, once.
TEST_F(RecordJournalTest, AStepIntentOfEarlierFilesIsFinishedAtTheFirstRead)
{
    for (const char* leftover : {"step-killed-at-intent", "step-killed-at-MissionSaveData"})
    {
        SCOPED_TRACE(leftover);
        startTheGameFrom(leftover, SaveStep::kIntentRecord, "finished step 1 of a process that ended during it");
        EXPECT_EQ(GameSettings::getInstance()->getMoney(), 1150);
        const Value id("1");
        EXPECT_EQ(readRecord("GameData"), (ValueMap{{"MoneyKey", Value("1150")}, {SaveStep::kStepKey, id}}));
        EXPECT_EQ(readRecord("MissionSaveData"), (ValueMap{{"PresentCntkey", Value(10)}, {SaveStep::kStepKey, id}}));
        EXPECT_EQ(readRecord("ZukanData"), (ValueMap{{"ZukanID_0", Value("0")}, {SaveStep::kStepKey, id}}));
        GameSettings::resetInstance();
        SaveStep::forgetProcess();
    }
}

// Version "2" of three files over version "1", killed once its intent was written, and once its first file
// was moved in: the first read of the next start installs it whole with the bonus it brings.
TEST_F(RecordJournalTest, AnInstallIntentOfEarlierFilesIsFinishedAtTheFirstRead)
{
    for (const char* leftover : {"install-killed-at-intent", "install-killed-at-first-file"})
    {
        SCOPED_TRACE(leftover);
        startTheGameFrom(leftover, ContentInstall::kIntentRecord, "finished installing version 2 (3 files)");
        EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), "2");
        EXPECT_FALSE(files()->isDirectoryExist(ContentInstall::stagingFolder()));
        EXPECT_EQ(readRecord("GameData"),
                  (ValueMap{{"ParseVersionkey", Value("2")}, {ContentInstall::kYoyakuPointKey, Value(3000)}}));
        for (const char* table : {"TrevanidInfo", "AquariumInfo", "ItemIcon_ItemSheet"})
            EXPECT_EQ(files()->getValueMapFromFile(writable() + contentName(table)),
                      (ValueMap{{"Version", Value("2")}}))
                << table;
        GameSettings::resetInstance();
    }
}

// A record damaged again after it was rebuilt, and an intent damaged again, never lose a copy kept before: the
// newest damage is at "<file>.corrupt", each earlier one at "<file>.corrupt.N" in the order they came, and the
// log says where each went.
TEST_F(RecordJournalTest, EachDamageOfARecordOrAnIntentKeepsEveryCopyKeptBefore)
{
    struct Kind
    {
        const char* name;
        std::string path;
        std::function<void()> start;
    };
    const Kind kinds[] = {
        {"record", recordPath("ZukanData"), [this] { DataFiles::readRecord(recordPath("ZukanData")); }},
        {"step intent", recordPath(SaveStep::kIntentRecord), [] { SaveStep::finishLeftover(); }},
        {"install intent", recordPath(ContentInstall::kIntentRecord), [] { ContentInstall::finishLeftover(); }},
    };
    const std::string damages[] = {"first damage", "<?xml version=\"1.0\"?><plist><array/></plist>", "", "fourth"};
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        const std::string kept = kind.path + ".corrupt";
        std::map<std::string, std::string> expected;
        for (size_t n = 0; n < std::size(damages); ++n)
        {
            writeBytes(kind.path, damages[n]);
            test::LogCapture log;
            kind.start();
            EXPECT_FALSE(std::filesystem::exists(kind.path));
            if (n > 0)
            {
                expected[kept + "." + std::to_string(n)] = damages[n - 1];
                EXPECT_TRUE(log.contains("moved to " + kept + ", and the copy kept there before to " + kept + "." +
                                             std::to_string(n),
                                         engine::LogLevel::Error))
                    << n;
            }
            else
            {
                EXPECT_TRUE(log.contains("moved to " + kept, engine::LogLevel::Error));
            }
            expected[kept] = damages[n];
            std::map<std::string, std::string> found;
            for (const auto& entry : std::filesystem::directory_iterator(writable()))
            {
                if (entry.path().string().rfind(kept, 0) == 0)
                    found[entry.path().string()] = readBytes(entry.path().string());
            }
            EXPECT_EQ(found, expected) << "after damage " << n + 1;
        }
    }
}

/// A journal whose leftover intent is always damaged.
class DamagedIntentJournal : public RecordJournal
{
public:
    DamagedIntentJournal()
        : RecordJournal("DamagedIntent", DataFiles::recordPath, "Records: the test intent", "nothing is applied", 9)
    {
    }

protected:
    bool applyLeftover(const ValueMap&, std::string& refusal) override
    {
        refusal = "is damaged";
        return false;
    }
};

// A damaged intent that could not be moved aside is not written over by the journal's next write: the write
// tries again, and begins only once the intent is kept.
TEST_F(RecordJournalTest, AnIntentThatCouldNotBeKeptAsideIsNotWrittenOver)
{
    DamagedIntentJournal journal;
    test::expectNoSaveWritesOverADamagedFileBeforeItIsKept(
        {journal.intentPath(), [&journal] { EXPECT_FALSE(journal.finishLeftover()); },
         [&journal] {
             return journal.write(ValueMap{{"step", Value("1")}}, [] { return true; }) == RecordJournal::Written::Whole;
         },
         [&journal] { return !journal.hasIntent(); }});
}

} // namespace
