/*
 * Checks Rect containment, intersection, bounds, equality within a tolerance and union, where a
 * Rect is an origin x, y plus a width and height. Edges and corners count as inside, and
 * rectangles that only touch count as intersecting.
 */
#include "engine/core/Rect.h"

#include "support/MathPrinters.h"

#include <gtest/gtest.h>

#include <cfloat>

TEST(Rect, EdgesAndCornersAreContained)
{
    // This rectangle spans x 10 to 40 and y 20 to 60, since the last two values are width and
    // height. A point 0.01 past any edge is outside.
    const engine::Rect rect(10.0f, 20.0f, 30.0f, 40.0f);
    struct Case
    {
        engine::Vec2 point;
        bool inside;
    };
    const Case cases[] = {
        {{25, 40}, true},      {{10, 20}, true},      {{40, 20}, true},      {{10, 60}, true}, {{40, 60}, true},
        {{10, 35}, true},      {{40, 35}, true},      {{25, 20}, true},      {{25, 60}, true}, {{9.99f, 30}, false},
        {{40.01f, 30}, false}, {{25, 19.99f}, false}, {{25, 60.01f}, false}, {{0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rect.containsPoint(c.point), c.inside) << testing::PrintToString(c.point);
}

TEST(Rect, TouchingRectanglesIntersect)
{
    const engine::Rect rect(0.0f, 0.0f, 10.0f, 10.0f);
    struct Case
    {
        const char* name;
        engine::Rect other;
        bool intersects;
    };
    // "left edge" ends exactly at x 0 and so touches, while "gap left" ends at −5 + 4.99 = −0.01
    // and falls just short.
    const Case cases[] = {
        {"overlapping", {5, 5, 10, 10}, true},   {"inside", {2, 2, 1, 1}, true},
        {"enclosing", {-5, -5, 30, 30}, true},   {"right edge", {10, 0, 5, 5}, true},
        {"top edge", {0, 10, 5, 5}, true},       {"left edge", {-5, 3, 5, 2}, true},
        {"corner", {10, 10, 1, 1}, true},        {"gap right", {10.01f, 0, 5, 5}, false},
        {"gap above", {0, 10.01f, 5, 5}, false}, {"gap left", {-5, 0, 4.99f, 5}, false},
        {"gap below", {0, -5, 5, 4.99f}, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(rect.intersectsRect(c.other), c.intersects) << c.name;
        // Intersection must be symmetric, so each case is also run with the operands swapped.
        EXPECT_EQ(c.other.intersectsRect(rect), c.intersects) << c.name << " (swapped)";
    }
}

TEST(Rect, BoundsAndSetRect)
{
    engine::Rect rect;
    EXPECT_EQ(rect, engine::Rect::ZERO);
    // x −10 with width 20 gives min −10, mid 0 and max 10. y 5 with height 6 gives 5, 8 and 11.
    rect.setRect(-10.0f, 5.0f, 20.0f, 6.0f);
    EXPECT_FLOAT_EQ(rect.getMinX(), -10.0f);
    EXPECT_FLOAT_EQ(rect.getMidX(), 0.0f);
    EXPECT_FLOAT_EQ(rect.getMaxX(), 10.0f);
    EXPECT_FLOAT_EQ(rect.getMinY(), 5.0f);
    EXPECT_FLOAT_EQ(rect.getMidY(), 8.0f);
    EXPECT_FLOAT_EQ(rect.getMaxY(), 11.0f);
    EXPECT_EQ(rect, engine::Rect(engine::Vec2(-10.0f, 5.0f), engine::Size(20.0f, 6.0f)));
}

TEST(Rect, EqualityIsWithinFltEpsilonPerValue)
{
    const engine::Rect rect(0.0f, 0.0f, 0.5f, 0.5f);
    // A difference of 1e-7 is below FLT_EPSILON and counts as equal, but a difference of exactly
    // FLT_EPSILON does not. So each value must differ by strictly less than FLT_EPSILON.
    EXPECT_TRUE(rect.equals({1e-7f, 0.0f, 0.5f, 0.5f}));
    EXPECT_FALSE(rect.equals({0.0f, FLT_EPSILON, 0.5f, 0.5f}));
    EXPECT_FALSE(rect.equals({0.0f, 0.0f, 0.5f + 2 * FLT_EPSILON, 0.5f}));
    EXPECT_FALSE(rect.equals({0.0f, 0.0f, 0.5f, 0.5f - 2 * FLT_EPSILON}));
    EXPECT_NE(rect, engine::Rect(0.0f, 0.0f, 0.5f, 0.6f));
}

TEST(Rect, UnionCoversBoth)
{
    const engine::Rect a(0.0f, 0.0f, 10.0f, 10.0f);
    const engine::Rect b(-5.0f, 20.0f, 2.0f, 2.0f);
    // x runs from −5 (from b) to 10 (from a), a width of 15. y runs from 0 (from a) to 22 (from
    // b), a height of 22. The order of the operands must not matter.
    EXPECT_EQ(a.unionWithRect(b), engine::Rect(-5.0f, 0.0f, 15.0f, 22.0f));
    EXPECT_EQ(b.unionWithRect(a), engine::Rect(-5.0f, 0.0f, 15.0f, 22.0f));
}
