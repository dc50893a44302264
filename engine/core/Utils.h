#pragma once

#include <sys/time.h>

#include <cstdint>

namespace engine::utils
{

/// Reads a number from `text` by the C locale's rules, whatever the process locale:
/// saved files always use a decimal point. Null gives 0.0. Only the first 255
/// characters are read, and at most 7 digits after the first decimal point.
double atof(const char* text);

/// The engine clock (see `engine::Clock`: the wall clock, or the stepped clock of scripted runs) in seconds.
/// Engine thread only.
double gettime();
/// The engine clock in whole milliseconds. Engine thread only.
int64_t getTimeInMilliseconds();

/// Seconds and milliseconds of a time of day, as the two readers above report it.
double secondsOf(const timeval& time);
int64_t millisecondsOf(const timeval& time);

} // namespace engine::utils
