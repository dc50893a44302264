/*
 * Checks the engine's text-to-number helper, its timeval conversions and its clock readings. atof
 * is expected to keep at most seven decimals by cutting rather than rounding, to read at most 255
 * characters, and to ignore the process locale. The time helpers follow a stepped test clock when
 * it is switched on.
 */
#include "engine/core/Utils.h"

#include "engine/core/Clock.h"

#include "support/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <string>

TEST(UtilsAtof, ReadsAtMostSevenDecimals)
{
    struct Case
    {
        const char* text;
        double expected;
    };
    // Cutting, not rounding: "1.99999999" gives 1.9999999 rather than 2. Leading blanks are
    // skipped, trailing text is ignored, and text with no digits, including an empty string, gives
    // 0.
    const Case cases[] = {
        {"3.141592653589", 3.1415926}, {"12", 12.0}, {"-0.5", -0.5}, {"  2.25abc", 2.25}, {"abc", 0.0}, {"", 0.0},
        {"1.99999999", 1.9999999},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(engine::utils::atof(c.text), c.expected) << c.text;
    EXPECT_EQ(engine::utils::atof(nullptr), 0.0);
}

TEST(UtilsAtof, LongTextIsCutAt255Characters)
{
    // 300 digits: only the first 255 are read, and reading stops inside the buffer.
    std::string digits(300, '1');
    // 255 ones make about 1.11e254, which falls between the two bounds.
    double value = engine::utils::atof(digits.c_str());
    EXPECT_GT(value, 1.1e254);
    EXPECT_LT(value, 1.2e254);

    // A point beyond the 255th character is never seen.
    std::string late = std::string(254, '0') + "7.5";
    EXPECT_DOUBLE_EQ(engine::utils::atof(late.c_str()), 7.0);
}

TEST(UtilsAtof, IgnoresADecimalCommaLocale)
{
    test::DecimalCommaLocale locale;
    if (!locale.isActive())
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    EXPECT_DOUBLE_EQ(engine::utils::atof("3.25"), 3.25);
}

TEST(UtilsTime, SplitsSecondsAndMicroseconds)
{
    timeval t{};
    t.tv_sec = 1;
    t.tv_usec = 999999;
    // 1 s gives 1000 ms, and 999999 µs gives 999 ms after truncation, for 1999.
    EXPECT_EQ(engine::utils::millisecondsOf(t), 1999);
    EXPECT_DOUBLE_EQ(engine::utils::secondsOf(t), 1.999999);
    t.tv_sec = 1700000000;
    t.tv_usec = 500;
    // 500 µs truncates to 0 ms.
    EXPECT_EQ(engine::utils::millisecondsOf(t), int64_t(1700000000000));
}

TEST(UtilsTime, FollowsTheSteppedClock)
{
    engine::Clock::setStepped(true);
    // After advancing the stepped clock by 2.5 s from its start, gettime reads 2.5 and
    // milliseconds read 2500. Switching it off returns wall-clock time.
    engine::Clock::advance(2.5);
    EXPECT_DOUBLE_EQ(engine::utils::gettime(), 2.5);
    EXPECT_EQ(engine::utils::getTimeInMilliseconds(), 2500);
    engine::Clock::setStepped(false);
    EXPECT_GT(engine::utils::getTimeInMilliseconds(), int64_t(1600000000000));
}
