#pragma once

#include <sys/time.h>

#include <cstdint>

namespace engine
{

/// The time source of the frame loop.
///
/// Real (the default): the wall clock for the time of day, a monotonic clock
/// for frame times. Stepped: a clock that stands still until `advance` moves
/// it, so that a scripted or test run sees exactly the same frame times every
/// time; both readers give it. Engine thread only.
class Clock
{
public:
    /// Reads the current time of day; false when the clock cannot be read.
    static bool now(timeval* out);

    /// Reads the clock frame times are measured on: monotonic, because a
    /// change of the wall clock is no frame time. False when it cannot be read.
    static bool frameNow(timeval* out);

    /// Switches to the stepped clock or back to the real one. The stepped
    /// clock starts at `startSeconds` (seconds since 1970; 0 by default), so a
    /// scripted play can set the time of day it begins at.
    static void setStepped(bool stepped, int64_t startSeconds = 0);
    static bool isStepped();

    /// Moves the stepped clock forward; ignored by the real clock.
    static void advance(double seconds);

    /// Seconds on the stepped clock (0 for the real clock).
    static double steppedSeconds();
};

} // namespace engine
