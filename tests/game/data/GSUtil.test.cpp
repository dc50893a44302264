/*
 * Checks GSUtil's random helpers and device answers against the fixture's scripted draws, where
 * each queued 32-bit value feeds one call. Scripted cases pin the exact mapping from draw to
 * result, seeded cases check spread and repeatability, and the last test swaps the pad query,
 * which the fixture clears in TearDown.
 */
#include "game/data/GSUtil.h"

#include "game/data/GSUtilIOS.h"

#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace
{

using GSUtilTest = test::DataTest;

TEST_F(GSUtilTest, RandomIntStaysInsideItsRangeAtEveryExtremeDraw)
{
    struct Case
    {
        int min, max;
        uint32_t draw;
        int expected;
    };
    // Results follow min plus (draw * span) >> 32. For 0..2 the span is 3, so 0x80000000 gives 1
    // and 0xFFFFFFFF gives 2. For the full int range, 0x80000000 lands on 0. A reversed range 5..3
    // is expected to give 5.
    const Case cases[] = {
        {0, 2, 0xFFFFFFFFu, 2},
        {0, 2, 0, 0},
        {0, 2, 0x80000000u, 1},
        {1, 1, 0xFFFFFFFFu, 1},
        {INT_MIN, INT_MAX, 0, INT_MIN},
        {INT_MIN, INT_MAX, 0xFFFFFFFFu, INT_MAX},
        {INT_MIN, INT_MAX, 0x80000000u, 0},
        {-5, -3, 0xFFFFFFFFu, -3},
        {5, 3, 0xFFFFFFFFu, 5},
    };
    for (const Case& c : cases)
    {
        script({c.draw});
        EXPECT_EQ(GSUtil::getInstance()->randomInt(c.min, c.max), c.expected)
            << c.min << ".." << c.max << " draw " << c.draw;
    }
}

TEST_F(GSUtilTest, RandomIntOfSmallRangeIsUniform)
{
    // Seeding must take over from the scripted source here. With an empty script every draw would
    // be 0, and only one value could appear.
    GSUtil::getInstance()->seedRandom(7);
    std::map<int, int> seen;
    for (int i = 0; i < 3000; ++i)
        ++seen[GSUtil::getInstance()->randomInt(0, 2)];
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& [value, count] : seen)
        EXPECT_NEAR(count, 1000, 150) << value;
}

TEST_F(GSUtilTest, RandomChoiceSplitsAtHalf)
{
    // 0x7FFFFF00 is still below half of the 32-bit range and picks the first value. 0x80000000 is
    // the first draw that picks the second.
    script({0, 0x7FFFFF00u, 0x80000000u, 0xFFFFFFFFu});
    GSUtil* util = GSUtil::getInstance();
    EXPECT_EQ(util->randomChoice(3, 9), 3);
    EXPECT_EQ(util->randomChoice(3, 9), 3);
    EXPECT_EQ(util->randomChoice(3, 9), 9);
    EXPECT_EQ(util->randomChoice(3, 9), 9);
}

TEST_F(GSUtilTest, RandomFloatScalesTheDraw)
{
    // 0x80000000 is half the range, so the second call gives 1 + 0.5 * 99 = 50.5.
    script({0, 0x80000000u});
    EXPECT_FLOAT_EQ(GSUtil::getInstance()->randomFloat(1.0f, 100.0f), 1.0f);
    EXPECT_FLOAT_EQ(GSUtil::getInstance()->randomFloat(1.0f, 100.0f), 50.5f);
}

TEST_F(GSUtilTest, SameSeedGivesSameDraws)
{
    GSUtil* util = GSUtil::getInstance();
    util->seedRandom(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(util->randomInt(0, 1000));
    util->seedRandom(42);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(util->randomInt(0, 1000), first[static_cast<size_t>(i)]);
}

TEST_F(GSUtilTest, SeedForFollowsTheSeedWithoutTakingADraw)
{
    GSUtil* util = GSUtil::getInstance();
    util->seedRandom(42);
    const uint32_t first = util->seedFor(1);
    EXPECT_NE(util->seedFor(2), first);
    const int shared = util->randomInt(0, 1000000);
    util->seedRandom(42);
    EXPECT_EQ(util->seedFor(1), first);
    // This draw matches even though seedFor(2) ran only before the first one, so seedFor takes
    // nothing from the draw stream.
    EXPECT_EQ(util->randomInt(0, 1000000), shared);
    util->seedRandom(43);
    EXPECT_NE(util->seedFor(1), first);
}

TEST_F(GSUtilTest, DefaultSourceDrawsInRange)
{
    // With the scripted source cleared, the default generator must still stay within 1..6.
    GSUtil::getInstance()->setRandomSource(nullptr);
    for (int i = 0; i < 100; ++i)
    {
        int value = GSUtil::getInstance()->randomInt(1, 6);
        EXPECT_GE(value, 1);
        EXPECT_LE(value, 6);
    }
}

TEST_F(GSUtilTest, IdentityAndDeviceAnswers)
{
    std::string bundle = GSUtil::getInstance()->getBundleIdentifier();
    EXPECT_FALSE(bundle.empty());
    EXPECT_EQ(GSUtil::getInstance()->getBundleIdentifier(), bundle);
    EXPECT_FALSE(GSUtilIOS::canExitByBackKey());
    EXPECT_FALSE(GSUtilIOS::isPad());
    // Overriding the pad query turns on both isPad and the GameSettings pad flag.
    GSUtilIOS::setPadQuery([] { return true; });
    EXPECT_TRUE(GSUtilIOS::isPad());
    EXPECT_TRUE(GameSettings::getInstance()->getPadFlg());
    EXPECT_FALSE(GameSettings::getInstance()->getPlatformFlg());
}

} // namespace
