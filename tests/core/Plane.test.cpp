/*
 * Checks Plane's default and its signed distance and side classification, where a point's distance
 * is its dot product with the normal minus getDist.
 */
#include "engine/core/Plane.h"

#include "support/MathPrinters.h"

#include <gtest/gtest.h>

TEST(Plane, DefaultIsTheXyPlane)
{
    const engine::Plane plane;
    EXPECT_EQ(plane.getNormal(), engine::Vec3(0, 0, 1));
    EXPECT_EQ(plane.getDist(), 0.0f);
    EXPECT_FLOAT_EQ(plane.dist2Plane({5, 6, -2}), -2.0f);
}

TEST(Plane, SignedDistanceAndSide)
{
    // The normal (0,2,0) is normalised to (0,1,0) and the distance becomes its dot product with
    // (7,3,-1), which is 3. So (0,5,0) lies 5 − 3 = 2 in front and (0,-1,0) lies −1 − 3 = −4
    // behind.
    const engine::Plane plane(engine::Vec3(0, 2, 0), engine::Vec3(7, 3, -1)); // y = 3
    EXPECT_EQ(plane.getNormal(), engine::Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(plane.getDist(), 3.0f);
    struct Case
    {
        engine::Vec3 p;
        float distance;
        engine::Plane::PointSide side;
    };
    const Case cases[] = {
        {{0, 5, 0}, 2.0f, engine::Plane::PointSide::Front},
        {{9, 3, 9}, 0.0f, engine::Plane::PointSide::InPlane},
        {{0, -1, 0}, -4.0f, engine::Plane::PointSide::Behind},
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(plane.dist2Plane(c.p), c.distance);
        EXPECT_EQ(plane.getSide(c.p), c.side);
    }
}
