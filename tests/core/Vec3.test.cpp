/*
 * Checks the engine's vector maths. The Vec3 part covers cross products against the right-hand
 * rule, including calls that write into one of their own operands, plus dot product, subtraction,
 * normalisation and length. The Vec4 part covers scaling. Results are compared exactly, except
 * normalised vectors, which go through a tolerance helper.
 */
#include "engine/core/Vec3.h"

#include "engine/core/Vec4.h"

#include "support/MathPrinters.h"

#include <gtest/gtest.h>

TEST(Vec3, CrossFollowsTheRightHandRuleAndMayAlias)
{
    struct Case
    {
        engine::Vec3 a, b, expected;
    };
    // Worked case: (1,2,3) × (4,5,6) = (2·6−3·5, 3·1·4... correction: (2·6−3·5, 3·4−1·6, 1·5−2·4)
    // = (−3, 6, −3). The second vector of the next case is twice the first, so the result is zero.
    // Swapping X and Y flips the sign of the result.
    const Case cases[] = {
        {engine::Vec3::UNIT_X, engine::Vec3::UNIT_Y, engine::Vec3::UNIT_Z},
        {engine::Vec3::UNIT_Y, engine::Vec3::UNIT_Z, engine::Vec3::UNIT_X},
        {engine::Vec3::UNIT_Z, engine::Vec3::UNIT_X, engine::Vec3::UNIT_Y},
        {engine::Vec3::UNIT_Y, engine::Vec3::UNIT_X, -engine::Vec3::UNIT_Z},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
        {{1, 2, 3}, {2, 4, 6}, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        engine::Vec3 dst;
        engine::Vec3::cross(c.a, c.b, &dst);
        EXPECT_EQ(dst, c.expected);

        // Writing into an operand checks that no component is overwritten before the other
        // components have been read from it.
        engine::Vec3 a = c.a;
        engine::Vec3::cross(a, c.b, &a); // destination is the first operand
        EXPECT_EQ(a, c.expected);
        engine::Vec3 b = c.b;
        engine::Vec3::cross(c.a, b, &b);
        EXPECT_EQ(b, c.expected);
        engine::Vec3 inPlace = c.a;
        inPlace.cross(c.b);
        EXPECT_EQ(inPlace, c.expected);
    }
}

TEST(Vec3, DotSubtractAndNormalize)
{
    const engine::Vec3 a(1, 2, 3);
    const engine::Vec3 b(4, -5, 6);
    // 1·4 + 2·(−5) + 3·6 = 4 − 10 + 18 = 12.
    EXPECT_FLOAT_EQ(a.dot(b), 12.0f);
    EXPECT_FLOAT_EQ(engine::Vec3::dot(a, b), 12.0f);

    engine::Vec3 d;
    engine::Vec3::subtract(a, b, &d);
    EXPECT_EQ(d, engine::Vec3(-3, 7, -3));

    struct Case
    {
        engine::Vec3 in, out;
    };
    // (0,3,4) has length 5, so it becomes (0, 0.6, 0.8). The zero vector and the tiny 1e-38 vector
    // must come back unchanged rather than be divided by a near-zero length.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 3, 4}, {0, 0.6f, 0.8f}},
        {{2, 0, 0}, {1, 0, 0}},
        {{1e-38f, 0, 0}, {1e-38f, 0, 0}},
    };
    for (const auto& c : cases)
    {
        engine::Vec3 v = c.in;
        v.normalize();
        EXPECT_TRUE(test::near(v, c.out, 1e-6f));
    }
    // sqrt(4 + 9 + 36) = sqrt(49) = 7.
    EXPECT_FLOAT_EQ(engine::Vec3(2, 3, 6).length(), 7.0f);
}

TEST(Vec4, ScaleMultipliesAllFour)
{
    engine::Vec4 v(1, -2, 3, 0.5f);
    v.scale(2.0f);
    EXPECT_EQ(v, engine::Vec4(2, -4, 6, 1));
}
