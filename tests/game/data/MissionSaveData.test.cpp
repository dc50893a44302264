/*
 * Tests that MissionSaveData's counters cap at 9999999, write their record on every set, and read
 * back the same after the singleton is dropped and rebuilt. reopenMissions is that rebuild, so
 * each value checked through it has come from the disk, not from the old object.
 */
#include "game/data/MissionSaveData.h"

#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using engine::Value;

namespace
{

using MissionSaveDataTest = test::DataTest;

MissionSaveData* reopenMissions()
{
    // Dropping the instance first makes getInstance build a new one from the saved record.
    MissionSaveData::resetInstance();
    return MissionSaveData::getInstance();
}

TEST_F(MissionSaveDataTest, CountersSaturateAndEachSetWritesTheRecord)
{
    struct Counter
    {
        const char* key;
        std::function<int(MissionSaveData*)> get;
        std::function<void(MissionSaveData*, int)> set;
    };
    const Counter counters[] = {
        {"PresentTotalCntkey", [](MissionSaveData* m) { return m->getPresentTotalCnt(); },
         [](MissionSaveData* m, int v) { m->setPresentTotalCnt(v); }},
        {"PresentCntkey", [](MissionSaveData* m) { return m->getPresentCnt(); },
         [](MissionSaveData* m, int v) { m->setPresentCnt(v); }},
        {"RareTotalCntkey_3", [](MissionSaveData* m) { return m->getRareTotalCnt(3); },
         [](MissionSaveData* m, int v) { m->setRareTotalCnt(3, v); }},
        {"RareCntkey_3", [](MissionSaveData* m) { return m->getRareCnt(3); },
         [](MissionSaveData* m, int v) { m->setRareCnt(3, v); }},
        {"TrevanidTotalCntkey_39", [](MissionSaveData* m) { return m->getTrevanidTotalCnt(39); },
         [](MissionSaveData* m, int v) { m->setTrevanidTotalCnt(39, v); }},
        {"TrevanidCntkey_0", [](MissionSaveData* m) { return m->getTrevanidCnt(0); },
         [](MissionSaveData* m, int v) { m->setTrevanidCnt(0, v); }},
    };
    // Pairs of given value and value expected stored: anything from 10000000 up, INT_MAX included,
    // is stored as 9999999.
    const std::pair<int, int> values[] = {
        {5, 5}, {9999998, 9999998}, {9999999, 9999999}, {10000000, 9999999}, {INT_MAX, 9999999}};
    for (const Counter& counter : counters)
    {
        // Each counter has its own key, so it still reads 0 after the counters before it were set.
        EXPECT_EQ(counter.get(reopenMissions()), 0) << counter.key;
        for (const auto& [given, stored] : values)
        {
            counter.set(MissionSaveData::getInstance(), given);
            // Checked with no save call: the set alone must have written the record.
            EXPECT_EQ(readRecord("MissionSaveData").at(counter.key), Value(stored)) << counter.key << " " << given;
            EXPECT_EQ(counter.get(reopenMissions()), stored) << counter.key;
        }
    }
}

TEST_F(MissionSaveDataTest, EndingAChapterKeepsTheTotals)
{
    MissionSaveData* missions = MissionSaveData::getInstance();
    missions->setPresentCnt(4);
    missions->setPresentTotalCnt(10);
    missions->setRareCnt(2, 1);
    // Zeroing the per-chapter counts must leave PresentTotalCnt at 10 after a reload.
    missions->setPresentCnt(0);
    missions->setRareCnt(2, 0);
    missions = reopenMissions();
    EXPECT_EQ(missions->getPresentCnt(), 0);
    EXPECT_EQ(missions->getPresentTotalCnt(), 10);
    EXPECT_EQ(missions->getRareCnt(2), 0);
}

} // namespace
