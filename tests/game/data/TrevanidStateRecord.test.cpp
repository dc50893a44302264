/*
 * Checks how creature states in numbered tanks are saved into game settings, restored and aged.
 * saveAquarium writes a tank's creatures, their continuation maps and a list of final ids along
 * with a time stamp. restoreGrowing and restoreFinal read these back after the settings are saved
 * and reloaded. Restoring or advancing adds the seconds since the stamp to each creature's
 * disp_time, which is written as a decimal string, while impossible stamps and counts are logged
 * and replaced. A clock can be injected for advanceAll, and the fixture removes it after every
 * test.
 */
#include "game/data/TrevanidStateRecord.h"

#include "support/DecimalCommaLocale.h"
#include "support/LogCapture.h"
#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Value;
using engine::ValueMap;
using Creature = TrevanidStateRecord::Creature;

namespace
{

class TrevanidStateRecordTest : public test::DataTest
{
protected:
    void TearDown() override
    {
        // Clears the injected clock so no later test calls a lambda that captured a finished
        // test's local variable.
        TrevanidStateRecord::setClock(nullptr);
        DataTest::TearDown();
    }

    static GameSettings& settings() { return *GameSettings::getInstance(); }

    // Saves, drops the settings object and creates a fresh one, so what follows sees only what was
    // written out.
    static GameSettings& reopen()
    {
        GameSettings::getInstance()->save();
        GameSettings::resetInstance();
        return *GameSettings::getInstance();
    }

    // A creature with id 4, the given disp_time, a houchi_time stamp stored as a string, and an
    // empty continuation map.
    static Creature creature(const std::string& dispTime, int64_t houchi)
    {
        return Creature{ValueMap{{"id", Value(4)},
                                 {"disp_time", Value(dispTime)},
                                 {"houchi_time", Value(std::to_string(houchi))},
                                 {"kona", Value("2")}},
                        ValueMap()};
    }
};

// A fixed base time in seconds, shared by the tests.
constexpr int64_t kNow = 1700000000;

TEST_F(TrevanidStateRecordTest, TimeAwayIsAddedToTheDisplayTime)
{
    struct Case
    {
        const char* what;
        int64_t savedAt;
        int64_t openedAt;
        const char* dispTime;
    };
    // Time away is added to disp_time, and the result is written with six decimals: an hour away
    // turns "100" into "3700.000000". With no time away, or with an opening earlier than the save,
    // the string stays "100" untouched. The last two cases use stamps past the largest 32-bit
    // signed value, or crossing it, and still add 60 and 1000 seconds.
    const Case cases[] = {
        {"an hour away", kNow - 3600, kNow, "3700.000000"},
        {"no time away", kNow, kNow, "100"},
        {"clock set back", kNow + 500, kNow, "100"},
        {"after 2038", 4102444800LL, 4102444800LL + 60, "160.000000"},
        {"saved before 2038, opened after", 2147483000LL, 2147483000LL + 1000, "1100.000000"},
    };
    for (const Case& c : cases)
    {
        TrevanidStateRecord::saveAquarium(settings(), 1, {creature("100", 0)}, {}, c.savedAt);
        std::vector<Creature> restored = TrevanidStateRecord::restoreGrowing(reopen(), 1, c.openedAt);
        ASSERT_EQ(restored.size(), 1u) << c.what;
        EXPECT_EQ(restored[0].state.at("disp_time"), Value(c.dispTime)) << c.what;
        // In every case, even when the opening comes before the save, the restored stamp is the
        // save time.
        EXPECT_EQ(TrevanidStateRecord::readTime(restored[0].state), c.savedAt) << c.what;
    }
}

TEST_F(TrevanidStateRecordTest, DisplayTimeIsWrittenWithAPointUnderAnyLocale)
{
    test::DecimalCommaLocale comma;
    // The test needs a locale whose decimal separator is a comma, and it is skipped when none is
    // available.
    if (!comma.isActive())
        GTEST_SKIP() << "no decimal-comma locale";
    ValueMap state = creature("1.5", kNow - 2).state;
    // "1.5" must be read as one and a half even under that locale, and two seconds away give 3.5,
    // written with a point.
    ASSERT_TRUE(TrevanidStateRecord::advance(state, kNow));
    EXPECT_EQ(state.at("disp_time"), Value("3.500000"));
}

TEST_F(TrevanidStateRecordTest, FewerCreaturesLeaveOldEntriesIgnored)
{
    // Five creatures and then three go into tank 2. The count drops to 3 while slot 4 keeps the
    // old entry, which restoring ignores, and only the second list of final ids remains.
    std::vector<Creature> five(5, creature("1", kNow));
    TrevanidStateRecord::saveAquarium(settings(), 2, five, {7, 8}, kNow);
    std::vector<Creature> three(3, creature("2", kNow));
    TrevanidStateRecord::saveAquarium(settings(), 2, three, {9}, kNow);
    GameSettings& reopened = reopen();
    EXPECT_EQ(reopened.getTrevanidCnt(2), 3);
    EXPECT_FALSE(reopened.getTrevanidMapInfo(2, 4).empty());
    EXPECT_EQ(TrevanidStateRecord::restoreGrowing(reopened, 2, kNow).size(), 3u);
    EXPECT_EQ(TrevanidStateRecord::restoreFinal(reopened, 2), (std::vector<int>{9}));
    // Tank 0 was never saved, so nothing is restored from it.
    EXPECT_TRUE(TrevanidStateRecord::restoreGrowing(reopened, 0, kNow).empty());
}

TEST_F(TrevanidStateRecordTest, EntriesWithoutTimeAreSkipped)
{
    settings().setTrevanidCnt(0, 2);
    // Slot 0 has no time fields and is left out. Slot 1 is stamped at kNow, so its disp_time comes
    // back as "5" without decimals.
    settings().setTrevanidMapInfo(0, 0, ValueMap{{"id", Value(1)}});
    settings().setTrevanidMapInfo(0, 1, creature("5", kNow).state);
    std::vector<Creature> restored = TrevanidStateRecord::restoreGrowing(settings(), 0, kNow);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].state.at("disp_time"), Value("5"));
}

TEST_F(TrevanidStateRecordTest, NewCreaturesAndTheEggsContinuation)
{
    const ValueMap egg{{"id", Value(1)}, {"next_id", Value(2)}, {"tamago", Value(true)}, {"growth_time", Value(30)}};
    const ValueMap adult{{"id", Value(3)}, {"last", Value(true)}, {"death_time", Value(-1)}};
    // A new state copies next_id and growth_time from the table row and starts disp_time at "0".
    // It stamps houchi_time with the given time and stores the second argument as kona, with the
    // times as strings. The test expects a death time of 720 for this egg.
    ValueMap eggState = TrevanidStateRecord::createState(egg, 4, kNow);
    EXPECT_EQ(eggState.at("next_id"), Value(2));
    EXPECT_EQ(eggState.at("growth_time"), Value(30));
    EXPECT_EQ(eggState.at("disp_time"), Value("0"));
    EXPECT_EQ(eggState.at("houchi_time"), Value("1700000000"));
    EXPECT_EQ(eggState.at("kona"), Value("4"));
    EXPECT_EQ(TrevanidStateRecord::deathTime(eggState), 720);

    // Without next_id or growth_time in the row, the state gets next_id -1 and growth_time "-1" as
    // a string. With death_time -1, its death time is negative.
    ValueMap adultState = TrevanidStateRecord::createState(adult, 0, kNow);
    EXPECT_EQ(adultState.at("next_id"), Value(-1));
    EXPECT_EQ(adultState.at("growth_time"), Value("-1"));
    EXPECT_LT(TrevanidStateRecord::deathTime(adultState), 0);

    // The egg's continuation holds only a fresh stamp and a zero display time, while the adult row
    // yields an empty one.
    const ValueMap continuation = TrevanidStateRecord::createContinuation(egg, kNow);
    EXPECT_EQ(continuation, (ValueMap{{"houchi_time", Value("1700000000")}, {"disp_time", Value("0")}}));
    EXPECT_TRUE(TrevanidStateRecord::createContinuation(adult, kNow).empty());

    // The egg grows: the next stage keeps the egg's continuation map, saved with it.
    TrevanidStateRecord::saveAquarium(settings(), 3, {Creature{adultState, continuation}}, {}, kNow + 99);
    std::vector<Creature> restored = TrevanidStateRecord::restoreGrowing(reopen(), 3, kNow + 99);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].continuation, continuation);
}

// Kept as saved, these would stop a creature for ever (NaN, -inf, a hugely negative age) or overflow the
// time away (-2^63); each counts from the load instead, and the creature ages again.
TEST_F(TrevanidStateRecordTest, ImpossibleTimesCountFromTheLoadTimeWithAWarning)
{
    struct Case
    {
        Value dispTime;
        Value houchiTime;
        const char* restoredDispTime;
        int64_t restoredHouchiTime;
    };
    // Bad display times are reset and then aged by the minute since a sane stamp, giving
    // "60.000000". Bad stamps, including one far in the future, are replaced by the load time and
    // leave "100" as it was. By contrast, a stamp only 500 seconds ahead, as in the first test, is
    // kept.
    const Value aMinuteAgo(std::to_string(kNow - 60));
    const Case cases[] = {
        {Value("nan"), aMinuteAgo, "60.000000", kNow - 60},
        {Value("-inf"), aMinuteAgo, "60.000000", kNow - 60},
        {Value(std::nan("")), aMinuteAgo, "60.000000", kNow - 60},
        {Value("-9223372036854775808"), aMinuteAgo, "60.000000", kNow - 60},
        {Value("100"), Value("-9223372036854775808"), "100", kNow},
        {Value("100"), Value("nan"), "100", kNow},
        {Value("100"), Value(-HUGE_VAL), "100", kNow},
        {Value("100"), Value("99999999999999"), "100", kNow},
    };
    for (const Case& c : cases)
    {
        const std::string what = c.dispTime.asString() + " at " + c.houchiTime.asString();
        ValueMap state{{"id", Value(4)}, {"disp_time", c.dispTime}, {"houchi_time", c.houchiTime}};
        test::LogCapture log;
        ASSERT_TRUE(TrevanidStateRecord::advance(state, kNow)) << what;
        EXPECT_EQ(state.at("disp_time"), Value(c.restoredDispTime)) << what;
        EXPECT_EQ(TrevanidStateRecord::readTime(state), c.restoredHouchiTime) << what;
        // Each repair logs exactly one warning naming the creature.
        EXPECT_EQ(log.problems().size(), 1u) << what;
        EXPECT_TRUE(log.contains("TrevanidStateRecord: creature 4 has an impossible", engine::LogLevel::Warning))
            << what;

        log.clear();
        // After the repair, 30 more seconds add exactly 30 to the display time, with no further
        // warning.
        ASSERT_TRUE(TrevanidStateRecord::advance(state, c.restoredHouchiTime + 30)) << what;
        EXPECT_EQ(state.at("disp_time").asDouble(), Value(c.restoredDispTime).asDouble() + 30) << what << " ages";
        EXPECT_TRUE(log.problems().empty()) << what;
    }
}

// Every save used to stamp the current time: a day back and forward again then counted the day twice.
TEST_F(TrevanidStateRecordTest, AStampNeverMovesBackwards)
{
    constexpr int64_t kDay = 86400;
    TrevanidStateRecord::saveAquarium(settings(), 1, {creature("100", 0)}, {}, kNow);
    // The tank is opened a day earlier than the last save. The restore, the save and advanceAll at
    // that earlier time all leave the stamp at kNow.
    std::vector<Creature> restored = TrevanidStateRecord::restoreGrowing(reopen(), 1, kNow - kDay);
    ASSERT_EQ(restored.size(), 1u);
    TrevanidStateRecord::saveAquarium(settings(), 1, restored, {}, kNow - kDay);
    TrevanidStateRecord::advanceAll(settings(), kNow - kDay);
    EXPECT_EQ(TrevanidStateRecord::readTime(settings().getTrevanidMapInfo(1, 0)), kNow);

    // Back at kNow + 60, only those 60 seconds are added to "100".
    restored = TrevanidStateRecord::restoreGrowing(reopen(), 1, kNow + 60);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].state.at("disp_time"), Value("160.000000")) << "only the minute since the save";

    ValueMap state = restored[0].state;
    TrevanidStateRecord::stamp(state, kNow + 60);
    EXPECT_EQ(TrevanidStateRecord::readTime(state), kNow + 60) << "a later time still moves it on";
}

TEST_F(TrevanidStateRecordTest, HugeSavedCountsReadAsWhatATankHolds)
{
    // Writes the raw record directly, with both counts far above what a tank can hold, and then
    // reloads settings from it.
    ASSERT_TRUE(files()->writeToFile(
        ValueMap{{"TrevanidCntKey_0", Value("2000000000")}, {"TrevanidLastCntKey_0", Value("2000000000")}},
        recordPath("GameData")));
    test::LogCapture log;
    GameSettings::resetInstance();
    // No creature entries exist, so nothing grows back, while the final list is cut to
    // kMaxCatchableCreatures entries and exactly two problems are logged.
    EXPECT_TRUE(TrevanidStateRecord::restoreGrowing(settings(), 0, kNow).empty());
    EXPECT_EQ(TrevanidStateRecord::restoreFinal(settings(), 0).size(),
              static_cast<size_t>(GameSettings::kMaxCatchableCreatures));
    EXPECT_EQ(log.problems().size(), 2u);
}

TEST_F(TrevanidStateRecordTest, LabAdvancesEveryAquariumOnAnInjectedClock)
{
    int64_t clock = kNow;
    // now() reads the injected clock, which captures the local variable by reference, so moving
    // clock moves now().
    TrevanidStateRecord::setClock([&clock] { return clock; });
    EXPECT_EQ(TrevanidStateRecord::now(), kNow);
    ValueMap last = creature("7", kNow - 50).state;
    last["last"] = Value(true);
    TrevanidStateRecord::saveAquarium(settings(), 0, {creature("10", 0)}, {}, kNow - 100);
    settings().setTrevanidCnt(3, 1);
    settings().setTrevanidMapInfo(3, 0, last);

    // Twenty seconds later, advanceAll adds the 120 seconds since tank 0's save to its "10" and
    // stamps it kNow + 20. The creature marked last in tank 3 is left exactly as it was set.
    clock += 20;
    TrevanidStateRecord::advanceAll(settings(), TrevanidStateRecord::now());
    ValueMap advanced = settings().getTrevanidMapInfo(0, 0);
    EXPECT_EQ(advanced.at("disp_time"), Value("130.000000"));
    EXPECT_EQ(TrevanidStateRecord::readTime(advanced), kNow + 20);
    EXPECT_EQ(settings().getTrevanidMapInfo(3, 0), last);
}

} // namespace
