/*
 * Reads numbers from saved text by the C locale's rules and reads the engine clock in seconds or
 * milliseconds. atof copies the text into a bounded local buffer, trims the fraction, then parses
 * it. The clock readers fill a timeval from Clock::now and convert it with secondsOf or
 * millisecondsOf.
 */
#include "engine/core/Utils.h"

#include "engine/core/ClassicLocale.h"
#include "engine/core/Clock.h"

#include <stdlib.h> // Required for: strtod_l()

#include <cstdlib>
#include <cstring>

namespace engine::utils
{

double atof(const char* text)
{
    if (!text)
        return 0.0;

    constexpr size_t kBufferSize = 256;
    char buffer[kBufferSize];
    // Longer texts are cut, never left without a terminator.
    size_t length = strnlen(text, kBufferSize - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';

    const char* dot = std::strchr(buffer, '.');
    // Keeps at most 7 fraction digits: "3.141592653" is cut at index 9 and reads 3.1415926. The
    // bound of 248 keeps the written index at 255 or below, the buffer's last slot.
    if (dot && dot - buffer < 248)
        buffer[dot - buffer + 8] = '\0';

    locale_t c = detail::classicLocale();
    // Without a classic locale, the text is parsed under the process locale.
    if (c == static_cast<locale_t>(0))
        return std::strtod(buffer, nullptr);
    return strtod_l(buffer, nullptr, c);
}

double secondsOf(const timeval& time)
{
    // Example: 2 s and 500000 us give 2.5.
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1000000.0;
}

int64_t millisecondsOf(const timeval& time)
{
    // Microseconds are truncated: 2 s and 999999 us give 2999 ms.
    return static_cast<int64_t>(time.tv_sec) * 1000 + static_cast<int64_t>(time.tv_usec) / 1000;
}

double gettime()
{
    timeval now{};
    Clock::now(&now);
    return secondsOf(now);
}

int64_t getTimeInMilliseconds()
{
    timeval now{};
    Clock::now(&now);
    return millisecondsOf(now);
}

} // namespace engine::utils
