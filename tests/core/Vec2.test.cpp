/*
 * Checks the engine's 2D vector: normalization, length and distance, tolerance-based equality,
 * rotation about a pivot, line intersection parameters and component-wise arithmetic. Comparisons
 * go through a near helper with a tolerance of 1e-6 where results come from floating-point math.
 */
#include "engine/core/Vec2.h"

#include "support/MathPrinters.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{

using test::kPi;

struct NormalizeCase
{
    engine::Vec2 in;
    engine::Vec2 out;
};

} // namespace

TEST(Vec2, NormalizeScalesToUnitLengthAndLeavesTinyVectorsAlone)
{
    // (3,4) has length 5, giving (0.6,0.8). The 1e-38 vector is expected back unchanged rather
    // than scaled.
    const NormalizeCase cases[] = {
        {{0.0f, 0.0f}, {0.0f, 0.0f}},   {{3.0f, 4.0f}, {0.6f, 0.8f}},     {{0.0f, -2.0f}, {0.0f, -1.0f}},
        {{-5.0f, 0.0f}, {-1.0f, 0.0f}}, {{1e-38f, 0.0f}, {1e-38f, 0.0f}}, // shorter than the smallest divisor
    };
    for (const auto& c : cases)
    {
        engine::Vec2 v = c.in;
        v.normalize();
        EXPECT_TRUE(test::near(v, c.out, 1e-6f)) << "input " << testing::PrintToString(c.in);
        EXPECT_TRUE(test::near(c.in.getNormalized(), c.out, 1e-6f));
    }
}

TEST(Vec2, NormalizeKeepsUnitVectorBitForBit)
{
    for (const engine::Vec2& unit : {engine::Vec2(1.0f, 0.0f), engine::Vec2(0.0f, -1.0f)})
    {
        engine::Vec2 v = unit;
        v.normalize();
        // memcmp demands identical bits, so normalizing a vector of length exactly 1 must not
        // change it at all.
        EXPECT_EQ(std::memcmp(&v, &unit, sizeof v), 0);
    }
}

TEST(Vec2, LengthAndDistance)
{
    EXPECT_FLOAT_EQ(engine::Vec2(3.0f, -4.0f).length(), 5.0f);
    // The offset (3,4) gives distance 5 and squared distance 25.
    EXPECT_FLOAT_EQ(engine::Vec2(1.0f, 1.0f).distance({4.0f, 5.0f}), 5.0f);
    EXPECT_FLOAT_EQ(engine::Vec2(1.0f, 1.0f).distanceSquared({4.0f, 5.0f}), 25.0f);
}

TEST(Vec2, EqualityIsWithinFltEpsilonPerCoordinate)
{
    struct Case
    {
        engine::Vec2 a;
        engine::Vec2 b;
        bool equal;
    };
    // Each coordinate must differ by strictly less than FLT_EPSILON (about 1.19e-7). So 1e-7 is
    // equal, while 2e-7 and exactly FLT_EPSILON are not, even near 1.0.
    const Case cases[] = {
        {{0.0f, 0.0f}, {1e-7f, -1e-7f}, true},
        {{0.0f, 0.0f}, {2e-7f, 0.0f}, false},
        {{0.0f, 0.0f}, {0.0f, FLT_EPSILON}, false}, // the bound itself is outside
        {{1.0f, 1.0f}, {1.0f, 1.0f + FLT_EPSILON}, false},
        {{100.0f, -3.5f}, {100.0f, -3.5f}, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.a.equals(c.b), c.equal) << testing::PrintToString(c.a) << " vs " << testing::PrintToString(c.b);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(Vec2, RotateByAngleTurnsCounterClockwiseAboutThePivot)
{
    struct Case
    {
        engine::Vec2 point;
        engine::Vec2 pivot;
        float angle;
        engine::Vec2 expected;
    };
    // Rotating (2,1) about (1,1) takes the offset (1,0) to (-1,0) for pi, giving (0,1), and to
    // (0,-1) for -pi/2, giving (1,0). A point on the pivot does not move.
    const Case cases[] = {
        {{1.0f, 0.0f}, {0.0f, 0.0f}, kPi / 2, {0.0f, 1.0f}},  {{2.0f, 1.0f}, {1.0f, 1.0f}, kPi, {0.0f, 1.0f}},
        {{2.0f, 1.0f}, {1.0f, 1.0f}, -kPi / 2, {1.0f, 0.0f}}, {{5.0f, 5.0f}, {5.0f, 5.0f}, 1.0f, {5.0f, 5.0f}},
        {{1.0f, 1.0f}, {0.0f, 0.0f}, 0.0f, {1.0f, 1.0f}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(test::near(c.point.rotateByAngle(c.pivot, c.angle), c.expected, 1e-6f)) << "angle " << c.angle;
}

TEST(Vec2, IsLineIntersectGivesParametersOnBothLines)
{
    struct Case
    {
        engine::Vec2 a, b, c, d;
        float s, t;
    };
    // S is measured along AB and T along CD. In the second case AB runs along the x-axis from 0 to
    // 1 and CD crosses it at x=3, so S=3 and T=0.5. In the third case the hit at (0,1) is a
    // quarter of the way up AB and halfway across CD.
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 0.5f, 0.5f},
        // the hit lies beyond the first segment: S is not limited to 0..1
        {{0, 0}, {1, 0}, {3, -1}, {3, 1}, 3.0f, 0.5f},
        {{0, 0}, {0, 4}, {-2, 1}, {2, 1}, 0.25f, 0.5f},
    };
    for (const auto& c : cases)
    {
        float s = -99.0f;
        float t = -99.0f;
        ASSERT_TRUE(engine::Vec2::isLineIntersect(c.a, c.b, c.c, c.d, &s, &t));
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_FLOAT_EQ(t, c.t);
        EXPECT_TRUE(engine::Vec2::isLineIntersect(c.a, c.b, c.c, c.d)); // outputs are optional
    }
}

TEST(Vec2, IsLineIntersectFailsForParallelOrDegenerateLinesWithoutWriting)
{
    struct Case
    {
        const char* name;
        engine::Vec2 a, b, c, d;
    };
    // Parallel, overlapping and zero-length lines must all return false. The -99 sentinels show
    // that s and t are left untouched in each case.
    const Case cases[] = {
        {"parallel", {0, 0}, {1, 1}, {0, 1}, {1, 2}},
        {"overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}},
        {"repeated first end", {1, 1}, {1, 1}, {0, 2}, {2, 0}},
        {"repeated second end", {0, 0}, {2, 2}, {3, 3}, {3, 3}},
    };
    for (const auto& c : cases)
    {
        float s = -99.0f;
        float t = -99.0f;
        EXPECT_FALSE(engine::Vec2::isLineIntersect(c.a, c.b, c.c, c.d, &s, &t)) << c.name;
        EXPECT_EQ(s, -99.0f) << c.name;
        EXPECT_EQ(t, -99.0f) << c.name;
    }
}

TEST(Vec2, ArithmeticIsComponentWise)
{
    // (1,2) plus (1,1) gives (2,3), and times 3 gives (6,9). lerp at 0.25 toward (4,-2) gives
    // (1,-0.5). The cross product of (1,0) and (0,1) is 1, and the dot product 2·4+3·5 is 23.
    engine::Vec2 v(1.0f, 2.0f);
    EXPECT_EQ(v + engine::Vec2(3.0f, 4.0f), engine::Vec2(4.0f, 6.0f));
    EXPECT_EQ(v - engine::Vec2(3.0f, 5.0f), engine::Vec2(-2.0f, -3.0f));
    EXPECT_EQ(v * 2.0f, engine::Vec2(2.0f, 4.0f));
    EXPECT_EQ(2.0f * v, engine::Vec2(2.0f, 4.0f));
    EXPECT_EQ(v / 2.0f, engine::Vec2(0.5f, 1.0f));
    EXPECT_EQ(-v, engine::Vec2(-1.0f, -2.0f));
    v += {1.0f, 1.0f};
    v *= 3.0f;
    EXPECT_EQ(v, engine::Vec2(6.0f, 9.0f));
    EXPECT_EQ(engine::Vec2(0, 0).getMidpoint({4, -2}), engine::Vec2(2, -1));
    EXPECT_EQ(engine::Vec2(0, 0).lerp({4, -2}, 0.25f), engine::Vec2(1, -0.5f));
    EXPECT_FLOAT_EQ(engine::Vec2(1, 0).cross({0, 1}), 1.0f);
    EXPECT_FLOAT_EQ(engine::Vec2(2, 3).dot({4, 5}), 23.0f);
}
