/*
 * Checks that Clock::frameNow reads the monotonic clock when not stepped, and that in stepped mode
 * frameNow and now both report the advanced time.
 */
#include "engine/core/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

namespace
{

// Microseconds since the CLOCK_MONOTONIC origin, with the nanoseconds truncated, in the same units
// as the timeval read below.
int64_t monotonicMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

} // namespace

// Frame time must not jump when someone sets the wall clock.
TEST(Clock, FrameTimeIsReadFromTheMonotonicClock)
{
    engine::Clock::setStepped(false);
    const int64_t before = monotonicMicros();
    timeval now{};
    ASSERT_TRUE(engine::Clock::frameNow(&now));
    const int64_t after = monotonicMicros();
    const int64_t read = int64_t(now.tv_sec) * 1000000 + now.tv_usec;
    // Falling between two direct monotonic reads shows the value came from that clock; a
    // wall-clock reading would normally land far outside this window.
    EXPECT_GE(read, before);
    EXPECT_LE(read, after);
}

TEST(Clock, SteppedClockDrivesBothReaders)
{
    engine::Clock::setStepped(true);
    engine::Clock::advance(1.25);
    timeval frame{};
    timeval day{};
    ASSERT_TRUE(engine::Clock::frameNow(&frame));
    ASSERT_TRUE(engine::Clock::now(&day));
    // An advance of 1.25 s reads back as 1 s and 250000 us, so the stepped time here started from
    // zero.
    EXPECT_EQ(frame.tv_sec, 1);
    EXPECT_EQ(frame.tv_usec, 250000);
    EXPECT_EQ(day.tv_sec, frame.tv_sec);
    EXPECT_EQ(day.tv_usec, frame.tv_usec);
    // Stepping is turned off again so later tests see real time.
    engine::Clock::setStepped(false);
}
