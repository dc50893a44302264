/*
 * Checks engine::Size arithmetic with sizes and scalars, conversion to and from Vec2, and the
 * tolerance of equals.
 */
#include "engine/core/Size.h"

#include "support/MathPrinters.h"

#include <gtest/gtest.h>

#include <cfloat>

TEST(Size, ArithmeticAndEquality)
{
    const engine::Size s(4.0f, 6.0f);
    EXPECT_EQ(s + engine::Size(1.0f, 2.0f), engine::Size(5.0f, 8.0f));
    EXPECT_EQ(s - engine::Size(1.0f, 2.0f), engine::Size(3.0f, 4.0f));
    EXPECT_EQ(s * 0.5f, engine::Size(2.0f, 3.0f));
    EXPECT_EQ(s / 2.0f, engine::Size(2.0f, 3.0f));
    EXPECT_EQ(engine::Size(engine::Vec2(7.0f, 8.0f)), engine::Size(7.0f, 8.0f));
    // equals allows a small tolerance: 1e-7 off in each component still counts as zero, but an
    // offset of FLT_EPSILON does not.
    EXPECT_TRUE(engine::Size::ZERO.equals({1e-7f, -1e-7f}));
    EXPECT_FALSE(engine::Size::ZERO.equals({0.0f, FLT_EPSILON}));

    engine::Size t;
    t.setSize(3.0f, 9.0f);
    EXPECT_EQ(t, engine::Size(3.0f, 9.0f));
    EXPECT_EQ(static_cast<engine::Vec2>(t), engine::Vec2(3.0f, 9.0f));
}
