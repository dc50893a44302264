/*
 * Exercises GSUtilScreens::saveAll against a FakeScreens object installed as the SaveAllSources,
 * with the lab's stamp clock fixed. Each test sets what the fake screens report as on stage and
 * runs saveAll. It then checks GameSettings in memory, the fake's own maps and the records on
 * disk. The cases cover the tutorial guard, restamping lab and aquarium entries, keeping stamps
 * later than the clock, and killing the save at each write boundary that SaveStep's hook reports.
 */
#include "engine/core/__String.h"

#include "game/data/GameSettings.h"
#include "game/data/SaveStep.h"
#include "game/data/TrevanidStateRecord.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/SaveAllSources.h"

#include "StepKill.h"
#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

using engine::Value;
using engine::ValueMap;

/// Screens on stage as a test sets them up.
class FakeScreens : public SaveAllSources
{
public:
    // Writes girlMoney even when the heroine is off stage; only the return value tells whether the
    // amount counts.
    bool getGirlMoney(int& money) override
    {
        money = girlMoney;
        return girlOnStage;
    }
    // Appends its name to saved so the order of the zukan saves can be checked, then hands the
    // record to the step; the record is null unless the test set one.
    void saveCollectionZukan(SaveStep& step) override
    {
        saved.push_back("collection zukan");
        step.addDictionary(collectionZukan);
    }
    bool getTrevanidSaveMap(ValueMap& map) override
    {
        map = labMap;
        return labOnStage;
    }
    void setTrevanidSaveMap(const ValueMap& map) override { labMap = map; }
    bool isAquariumOnStage() override { return aquariumOnStage; }
    int getShiikuPoint() override { return shiikuPoint; }
    void saveAquariumZukan(SaveStep& step) override
    {
        saved.push_back("aquarium zukan");
        step.addDictionary(aquariumZukan);
    }
    std::vector<Creature> getAquariumCreatures() override { return creatures; }
    // Writes into the vector entry, so a test reads the restamped map back from creatures after
    // saveAll.
    void setAquariumCreatureMapInfo(int index, const ValueMap& info) override { creatures[index].mapInfo = info; }
    std::vector<int> getAquariumFinalIds() override { return finals; }
    void savePresentVoiceZukan(SaveStep& step) override
    {
        saved.push_back("voice zukan");
        step.addDictionary(voiceZukan);
    }

    bool girlOnStage = false;
    int girlMoney = 0;
    bool labOnStage = false;
    ValueMap labMap;
    bool aquariumOnStage = false;
    int shiikuPoint = 0;
    std::vector<Creature> creatures;
    std::vector<int> finals;
    // Names of the zukan save calls, in the order saveAll made them.
    std::vector<std::string> saved;
    // The records the screens on stage hold; null when none is.
    ZukanDM* collectionZukan = nullptr;
    ZukanDM* aquariumZukan = nullptr;
    VoiceZukanDM* voiceZukan = nullptr;
};

class SaveAllTest : public test::DataTest
{
protected:
    void SetUp() override
    {
        test::DataTest::SetUp();
        // Installs the fake as the sources saveAll reads; TearDown clears it before the base
        // fixture tears down.
        SaveAllSources::set(&m_screens);
        // With the clock fixed, every houchi_time that saveAll rewrites reads 1700000000.
        TrevanidStateRecord::setClock([] { return int64_t(1700000000); });
    }
    void TearDown() override
    {
        TrevanidStateRecord::setClock(nullptr);
        SaveAllSources::set(nullptr);
        test::DataTest::TearDown();
    }

    // A lab entry with a name and, unless withTime is false, a houchi_time of 12, well before the
    // fixed clock.
    static ValueMap state(const std::string& name, bool withTime = true)
    {
        ValueMap map{{"name", Value(name)}};
        if (withTime)
            map["houchi_time"] = Value("12");
        return map;
    }

    FakeScreens m_screens;
};

TEST_F(SaveAllTest, DuringATutorialNothingIsWritten)
{
    GameSettings* settings = GameSettings::getInstance();
    // A nonzero tutorial step blocks saveAll even though the heroine reports money on stage.
    settings->setTutorialStep(1);
    m_screens.girlOnStage = true;
    m_screens.girlMoney = 500;
    GSUtilScreens::getInstance()->saveAll();
    EXPECT_FALSE(settings->getBackgroundFlg()) << "not even the background flag";
    EXPECT_TRUE(m_screens.saved.empty());
    EXPECT_FALSE(files()->isFileExist(recordPath("GameData")));
}

TEST_F(SaveAllTest, TheLabsEntriesAreStoredWithAFreshTime)
{
    GameSettings* settings = GameSettings::getInstance();
    // Per-aquarium counts decide which lab keys are written: aquarium 0 has 2 and aquarium 1 has
    // 1, so key _1_1 lies beyond its count.
    settings->setTrevanidCnt(0, 2);
    settings->setTrevanidCnt(1, 1);
    m_screens.labOnStage = true;
    m_screens.labMap = {{"TrevanidMapKeizokuInfo_0_0", Value(state("a"))},
                        {"TrevanidMapKeizokuInfo_0_1", Value(state("b"))},
                        {"TrevanidMapKeizokuInfo_1_0", Value(state("c"))},
                        // Beyond the count, and without a time: neither is written.
                        {"TrevanidMapKeizokuInfo_1_1", Value(state("d"))},
                        {"TrevanidMapKeizokuInfo_2_0", Value(state("e", false))}};
    // Aquarium 2 gets a count of 1, so key _2_0 is in range and is dropped only because its map
    // has no houchi_time.
    settings->setTrevanidCnt(2, 1);
    GSUtilScreens::getInstance()->saveAll();

    EXPECT_TRUE(settings->getBackgroundFlg());
    // Keys follow TrevanidMapKeizokuInfo_<aquarium>_<index>. Each listed pair should come back
    // with its stamp moved from 12 to the fixed clock.
    const struct
    {
        int aquarium, index;
        const char* name;
    } stored[] = {{0, 0, "a"}, {0, 1, "b"}, {1, 0, "c"}};
    for (const auto& s : stored)
    {
        const ValueMap info = settings->getTrevanidMapInfo(s.aquarium, s.index);
        ASSERT_FALSE(info.empty()) << s.name;
        EXPECT_EQ(info.at("name").asString(), s.name);
        EXPECT_EQ(info.at("houchi_time").asString(), "1700000000");
    }
    EXPECT_TRUE(settings->getTrevanidMapInfo(1, 1).empty());
    EXPECT_TRUE(settings->getTrevanidMapInfo(2, 0).empty());
    EXPECT_EQ(m_screens.labMap.at("TrevanidMapKeizokuInfo_0_1").asValueMap().at("houchi_time").asString(), "1700000000")
        << "the lab's own map is updated too";
    EXPECT_TRUE(files()->isFileExist(recordPath("GameData")));
}

TEST_F(SaveAllTest, TheAquariumsCreaturesReplaceItsSavedOnes)
{
    GameSettings* settings = GameSettings::getInstance();
    // Tank 2 is the one on stage, so its count becomes the three creatures pushed below.
    settings->setAquariumNo(2);
    m_screens.aquariumOnStage = true;
    m_screens.shiikuPoint = 4321;
    SaveAllSources::Creature creature;
    creature.present = true;
    creature.keizokuInfo = ValueMap{{"egg", Value("1")}};
    for (const char* name : {"x", "y", "z"})
    {
        creature.mapInfo = state(name);
        m_screens.creatures.push_back(creature);
    }
    // The -1 is not stored: index 1 of the last list reads 9, while the last count reads 3.
    m_screens.finals = {7, -1, 9};
    m_screens.girlOnStage = true;
    m_screens.girlMoney = 321;
    GSUtilScreens::getInstance()->saveAll();

    EXPECT_EQ(settings->getTrevanidCnt(2), 3);
    EXPECT_EQ(settings->getShiikuPoint(), 4321);
    EXPECT_EQ(settings->getMoney(), 321);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(settings->getTrevanidMapInfo(2, k).at("houchi_time").asString(), "1700000000");
        EXPECT_EQ(settings->getTrevanidMapKeizokuInfo(2, k).at("egg").asString(), "1");
        EXPECT_EQ(m_screens.creatures[k].mapInfo.at("houchi_time").asString(), "1700000000");
    }
    EXPECT_EQ(settings->getTrevanidLastCnt(2), 3);
    EXPECT_EQ(settings->getTrevanidLastInfo(2, 0), 7);
    EXPECT_EQ(settings->getTrevanidLastInfo(2, 1), 9);
    EXPECT_EQ(m_screens.saved, (std::vector<std::string>{"collection zukan", "aquarium zukan", "voice zukan"}));
    // readRecord reads the file itself, so this shows the value reached disk and not only memory.
    EXPECT_EQ(readRecord("GameData").count("ShiikuPointKey"), 1u) << "written to disk";
}

// The clock was set back after these were saved: their stamps stay, or the day would count twice later.
TEST_F(SaveAllTest, ALaterStampIsKept)
{
    GameSettings* settings = GameSettings::getInstance();
    // A stamp 86400 past the fixed clock; saveAll must not lower it in the lab map or in the
    // aquarium creature.
    ValueMap ahead = state("ahead");
    ahead["houchi_time"] = Value("1700086400");
    settings->setTrevanidCnt(0, 1);
    m_screens.labOnStage = true;
    m_screens.labMap = {{"TrevanidMapKeizokuInfo_0_0", Value(ahead)}};
    // The lab's entry is in aquarium 0 and the tank on stage is 1, so one stamp checks both paths.
    settings->setAquariumNo(1);
    m_screens.aquariumOnStage = true;
    SaveAllSources::Creature creature;
    creature.present = true;
    creature.mapInfo = ahead;
    m_screens.creatures = {creature};
    GSUtilScreens::getInstance()->saveAll();

    for (int aquarium : {0, 1})
        EXPECT_EQ(settings->getTrevanidMapInfo(aquarium, 0).at("houchi_time").asString(), "1700086400") << aquarium;
    EXPECT_EQ(m_screens.creatures[0].mapInfo.at("houchi_time").asString(), "1700086400");
}

// Save-all killed at each of its write boundaries: after the restart the encyclopedia, the voice record and
// GameSettings all hold what the save wrote, or all hold what they held before; never a catch in the
// encyclopedia whose creature is still in the tank.
TEST_F(SaveAllTest, AKillAtAnyWriteLeavesTheSaveWholeOrNotBegun)
{
    const char* const records[] = {"ZukanData", "VoiceZukanItem", "GameData"};
    // Reads the three records with SaveStep's step key removed, so comparisons see only game data.
    const auto onDisk = [&]
    {
        std::map<std::string, ValueMap> disk;
        for (const char* name : records)
        {
            disk[name] = readRecord(name);
            disk[name].erase(SaveStep::kStepKey);
        }
        return disk;
    };
    // Drops the three singletons so the next getInstance reloads from disk, as a fresh start
    // would.
    const auto restart = []
    {
        GameSettings::resetInstance();
        ZukanDM::resetInstance();
        VoiceZukanDM::resetInstance();
    };
    // Saved: creature 0 caught once, 100 gold, nothing in the tanks.
    ZukanDM::getInstance()->addCatch(0);
    ASSERT_TRUE(ZukanDM::getInstance()->save());
    ASSERT_TRUE(VoiceZukanDM::getInstance()->save());
    GameSettings::getInstance()->setMoney(100);
    ASSERT_TRUE(GameSettings::getInstance()->save());
    restart();
    const test::StepKill kill({"ZukanData", "VoiceZukanItem", "GameData"});
    // This is the state that a kill at start must leave untouched.
    const std::map<std::string, ValueMap> before = onDisk();

    // Since then, in memory: creature 3 caught in tank 1 on stage, a voice heard, the heroine's gold.
    const auto play = [this]
    {
        GameSettings::getInstance()->setAquariumNo(1);
        ZukanDM::getInstance()->addCatch(3);
        VoiceZukanDM::getInstance()->getData()->setObject(engine::__String::create("1"), "VoiceZukanID_3");
        m_screens.collectionZukan = ZukanDM::getInstance();
        m_screens.aquariumZukan = ZukanDM::getInstance();
        m_screens.voiceZukan = VoiceZukanDM::getInstance();
        m_screens.girlOnStage = true;
        m_screens.girlMoney = 250;
        m_screens.aquariumOnStage = true;
        m_screens.shiikuPoint = 30;
        m_screens.finals = {3};
        GSUtilScreens::getInstance()->saveAll();
    };
    std::vector<std::string> boundaries;
    // The hook records each boundary name; this unkilled run defines the list that the kill loop
    // walks.
    SaveStep::setBoundaryHook([&](const std::string& boundary) { boundaries.push_back(boundary); });
    play();
    SaveStep::setBoundaryHook(nullptr);
    EXPECT_EQ(boundaries,
              (std::vector<std::string>{"start", "intent", "ZukanData", "VoiceZukanItem", "GameData", "done"}))
        << "each record once, the encyclopedia and voices before GameSettings";
    const std::map<std::string, ValueMap> saved = onDisk();
    EXPECT_EQ(saved.at("ZukanData").count("ZukanID_3"), 1u);
    EXPECT_EQ(saved.at("VoiceZukanItem").count("VoiceZukanID_3"), 1u);
    EXPECT_EQ(saved.at("GameData").at("MoneyKey").asString(), "250");
    EXPECT_EQ(saved.at("GameData").at("TrevanidLastCntKey_1").asInt(), 1);

    // For each boundary the loop rewinds the disk, resets the singletons and the fake, and reruns
    // play killed there. After a second restart, the disk must equal before only for start, and
    // saved for every later boundary.
    for (const std::string& at : boundaries)
    {
        SCOPED_TRACE(at);
        kill.restore();
        restart();
        // A fresh fake, so no pointer into the previous run's singletons survives.
        m_screens = FakeScreens();
        ASSERT_TRUE(test::StepKill::kill(at, play));
        restart();
        EXPECT_EQ(onDisk(), at == "start" ? before : saved);
    }
}

} // namespace
