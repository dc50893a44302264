/*
 * Tests LevelupGauge, which start() primes with the points earned, the points collected so far and
 * the points the level needs. start() returns the points left over and sets the target. Then each
 * tick() moves the value toward the target and reports Moved until a last Stopped or LevelUp. A
 * table of six runs is driven to its end, and one run is followed step by step.
 */
#include "game/screens/aquarium/LevelupGauge.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// One run: the inputs, the expected return of start(), the target it sets, and the tick that ends
// it.
struct GaugeRun
{
    int collected;
    int needed;
    int points;
    int pointsLeft;
    int target;
    LevelupGauge::Tick end;
};

/// Ticks until the run ends; the number of moving ticks.
int runToEnd(LevelupGauge& gauge, LevelupGauge::Tick& end)
{
    int moves = 0;
    // The 1000-tick guard turns a gauge that never ends into a test failure rather than a hang.
    for (int guard = 0; guard < 1000; ++guard)
    {
        end = gauge.tick();
        if (end != LevelupGauge::Tick::Moved)
            return moves;
        ++moves;
        // While moving, the value never passes the target.
        EXPECT_LE(gauge.value, gauge.target);
    }
    ADD_FAILURE() << "the run never ended";
    return moves;
}

} // namespace

TEST(LevelupGauge, RunsEndAsTheirPointsAllow)
{
    // Target is collected plus points, capped at collected plus needed. For 30/100 + 80 that is
    // 110 with 80 - 70 = 10 left; for 30 + 500 it is 130 with 500 - 70 = 430 left. Runs that reach
    // `needed` end in LevelUp, the others in Stopped.
    const GaugeRun table[] = {
        {0, 100, 50, 0, 50, LevelupGauge::Tick::Stopped},      {30, 100, 80, 10, 110, LevelupGauge::Tick::LevelUp},
        {30, 100, 500, 430, 130, LevelupGauge::Tick::LevelUp}, {0, 100, 100, 0, 100, LevelupGauge::Tick::LevelUp},
        {99, 100, 1, 0, 100, LevelupGauge::Tick::LevelUp},     {0, 4000, 3, 0, 3, LevelupGauge::Tick::Stopped},
    };
    for (const GaugeRun& row : table)
    {
        SCOPED_TRACE(testing::Message() << row.collected << "/" << row.needed << " + " << row.points);
        LevelupGauge gauge;
        EXPECT_EQ(gauge.start(row.points, row.collected, row.needed), row.pointsLeft);
        EXPECT_EQ(gauge.target, row.target);
        LevelupGauge::Tick end = LevelupGauge::Tick::Moved;
        const int moves = runToEnd(gauge, end);
        EXPECT_EQ(end, row.end);
        // About 40 steps; one point a step for smaller runs.
        EXPECT_LE(moves, std::max(41, row.points));
        if (end == LevelupGauge::Tick::Stopped)
        {
            EXPECT_EQ(gauge.value, row.target);
            // A stopped run leaves max at -1.
            EXPECT_EQ(gauge.max, -1);
            EXPECT_EQ(gauge.pointsAfterStop(), row.pointsLeft);
        }
        else
        {
            EXPECT_GE(gauge.value, row.needed);
            EXPECT_EQ(gauge.pointsAfterLevelUp(), row.pointsLeft);
            // After a level up the gauge shows full.
            EXPECT_FLOAT_EQ(gauge.percentage(), 100.0f);
        }
    }
}

TEST(LevelupGauge, ShownValuesFollowTheGaugeAndNeverGoNegative)
{
    LevelupGauge gauge;
    gauge.start(80, 30, 100);
    // For 80 points the step is 2. One tick moves 30 to 32, showing 80 - 2 = 78 points, 100 - 32 =
    // 68 still needed and 32 percent; at the end 10 points remain and nothing is needed.
    EXPECT_EQ(gauge.step, 2);
    EXPECT_EQ(gauge.tick(), LevelupGauge::Tick::Moved);
    EXPECT_EQ(gauge.value, 32);
    EXPECT_EQ(gauge.pointsWhileMoving(), 78);
    EXPECT_EQ(gauge.stillNeeded(), 68);
    EXPECT_FLOAT_EQ(gauge.percentage(), 32.0f);
    LevelupGauge::Tick end = LevelupGauge::Tick::Moved;
    runToEnd(gauge, end);
    EXPECT_EQ(gauge.pointsWhileMoving(), 10);
    EXPECT_EQ(gauge.stillNeeded(), 0);
}
