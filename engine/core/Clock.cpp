/*
 * Serves time of day and frame time from the system clocks or, in stepped mode, from one shared
 * microsecond counter that only advance moves; setStepped switches modes and resets the counter.
 */
#include "engine/core/Clock.h"

#include <cmath>
#include <cstdint>
#include <ctime>

namespace engine
{

namespace
{
bool s_stepped = false;
// Whole microseconds, so that repeated steps never drift.
int64_t s_steppedMicros = 0;
} // namespace

bool Clock::now(timeval* out)
{
    if (!out)
        return false;
    if (s_stepped)
    {
        // Splits the counter into seconds and microseconds: 2500000 gives 2 s and 500000 us.
        out->tv_sec = static_cast<time_t>(s_steppedMicros / 1000000);
        out->tv_usec = static_cast<suseconds_t>(s_steppedMicros % 1000000);
        return true;
    }
    return gettimeofday(out, nullptr) == 0;
}

bool Clock::frameNow(timeval* out)
{
    if (!out)
        return false;
    // In stepped mode frame time and time of day read the same counter.
    if (s_stepped)
        return now(out);
    timespec monotonic{};
    if (clock_gettime(CLOCK_MONOTONIC, &monotonic) != 0)
        return false;
    out->tv_sec = monotonic.tv_sec;
    // Nanoseconds to microseconds, truncated.
    out->tv_usec = static_cast<suseconds_t>(monotonic.tv_nsec / 1000);
    return true;
}

void Clock::setStepped(bool stepped, int64_t startSeconds)
{
    s_stepped = stepped;
    s_steppedMicros = stepped ? startSeconds * 1000000 : 0;
}

bool Clock::isStepped()
{
    return s_stepped;
}

void Clock::advance(double seconds)
{
    if (s_stepped && seconds > 0.0)
        s_steppedMicros += static_cast<int64_t>(std::llround(seconds * 1e6));
}

double Clock::steppedSeconds()
{
    return s_stepped ? static_cast<double>(s_steppedMicros) / 1e6 : 0.0;
}

} // namespace engine
