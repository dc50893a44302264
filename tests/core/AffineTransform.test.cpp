/*
 * Checks the 2D affine transform helpers against plain arithmetic: mapping points and rects, the
 * translate, rotate and scale builders, the order of concatenation, inversion, and conversion to
 * and from a Mat4. Most checks send one point two ways, once through the helper under test and
 * once through the equivalent steps by hand, and compare within a float tolerance. This means the
 * tests pin down the order of composition rather than exact bits. kSkewed gives each of the six
 * terms its own nonzero value, so two swapped terms change the result.
 */
#include "engine/core/AffineTransform.h"

#include "engine/core/Mat4.h"

#include "support/MathPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using test::kPi;

// A transform with every term in use.
const engine::AffineTransform kSkewed{1.5f, 0.25f, -0.5f, 2.0f, 10.0f, -4.0f};

// Puts the transform first and the point second, the reverse of PointApplyAffineTransform's
// argument order, so each check reads as transform applied to point.
engine::Vec2 apply(const engine::AffineTransform& t, const engine::Vec2& p)
{
    return engine::PointApplyAffineTransform(p, t);
}

} // namespace

TEST(AffineTransform, PointApplyMapsWithAllSixTerms)
{
    struct Case
    {
        engine::AffineTransform t;
        engine::Vec2 in;
        engine::Vec2 out;
    };
    // Terms go in the order a, b, c, d, tx, ty, and the point maps as x' = a*x + c*y + tx and y' =
    // b*x + d*y + ty. For the kSkewed row with (2, 3), that gives x' = 3 - 1.5 + 10 = 11.5 and y'
    // = 0.5 + 6 - 4 = 2.5.
    const Case cases[] = {
        {engine::AffineTransform::IDENTITY, {3, 4}, {3, 4}},
        {{1, 0, 0, 1, 5, -2}, {3, 4}, {8, 2}},
        {{2, 0, 0, 3, 0, 0}, {3, 4}, {6, 12}},
        {kSkewed, {2, 3}, {1.5f * 2 - 0.5f * 3 + 10, 0.25f * 2 + 2 * 3 - 4}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(test::near(apply(c.t, c.in), c.out, 1e-5f)) << testing::PrintToString(c.t);
}

TEST(AffineTransform, PointApplyRoundsOnlyAtTheEnd)
{
    // In float, 16777216 + 1 - 16777216 would lose the 1.
    const engine::AffineTransform t{1, 0, 1, 1, -16777216.0f, 0};
    // This is an exact comparison rather than a tolerance, so any result other than 1 shows that
    // an intermediate sum was rounded to float.
    EXPECT_EQ(apply(t, {1.0f, 16777216.0f}).x, 1.0f);
}

TEST(AffineTransform, RectApplyGivesTheBoundsOfTheFourCorners)
{
    const engine::Rect rect(0.0f, 0.0f, 20.0f, 10.0f);
    struct Case
    {
        const char* name;
        engine::AffineTransform t;
        engine::Rect expected;
    };
    // Each expected Rect is an origin followed by a size. The quarter turn sends the corners
    // (20,0), (0,10) and (20,10) to (0,20), (-10,0) and (-10,20), so the bounds start at (-10,0)
    // and are 10 wide and 20 tall. The mirror sends x in [0,20] to [-20,0].
    const Case cases[] = {
        {"translate", {1, 0, 0, 1, 5, 6}, {5, 6, 20, 10}},
        {"quarter turn", engine::AffineTransformRotate(engine::AffineTransform::IDENTITY, kPi / 2), {-10, 0, 10, 20}},
        {"mirror", {-1, 0, 0, 1, 0, 0}, {-20, 0, 20, 10}},
        {"scale", {2, 0, 0, 0.5f, 0, 0}, {0, 0, 40, 5}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(test::near(engine::RectApplyAffineTransform(rect, c.t), c.expected, 1e-5f)) << c.name;
}

TEST(AffineTransform, TranslateRotateAndScaleApplyBeforeTheTransform)
{
    const engine::Vec2 p(3.0f, -2.0f);
    // The builders act before the transform. Translate(t, 4, 5) maps p the way t maps p + (4,5),
    // and rotate and scale likewise change the point before t is applied.
    EXPECT_TRUE(test::near(apply(engine::AffineTransformTranslate(kSkewed, 4, 5), p),
                           apply(kSkewed, p + engine::Vec2(4, 5)), 1e-5f));
    EXPECT_TRUE(test::near(apply(engine::AffineTransformRotate(kSkewed, 0.7f), p),
                           apply(kSkewed, p.rotateByAngle(engine::Vec2::ZERO, 0.7f)), 1e-5f));
    EXPECT_TRUE(
        test::near(apply(engine::AffineTransformScale(kSkewed, 2, -3), p), apply(kSkewed, {p.x * 2, p.y * -3}), 1e-5f));
}

TEST(AffineTransform, ConcatAppliesTheFirstThenTheSecond)
{
    const engine::AffineTransform second = engine::AffineTransformRotate({1, 0, 0, 1, -7, 2}, 1.1f);
    const engine::Vec2 p(3.0f, -2.0f);
    // Concat(first, second) maps p to second(first(p)). The tolerance here is ten times looser
    // than in the other tests because the result passes through two products.
    EXPECT_TRUE(
        test::near(apply(engine::AffineTransformConcat(kSkewed, second), p), apply(second, apply(kSkewed, p)), 1e-4f));
}

TEST(AffineTransform, ConcatWithTheInverseGivesIdentity)
{
    // The set covers a transform with every term in use, a scaled rotation with a large
    // translation, and a mirror whose determinant is negative.
    const engine::AffineTransform transforms[] = {
        kSkewed,
        engine::AffineTransformRotate({3, 0, 0, 3, 100, 200}, 0.3f),
        {-1, 0, 0, 1, 5, 5},
    };
    for (const auto& t : transforms)
    {
        const engine::AffineTransform inv = engine::AffineTransformInvert(t);
        // Translations of a few hundred points leave float rounding around 1e-5.
        EXPECT_TRUE(test::near(engine::AffineTransformConcat(t, inv), engine::AffineTransform::IDENTITY, 1e-4f));
        // Both orders are checked, so the inverse must cancel from either side.
        EXPECT_TRUE(test::near(engine::AffineTransformConcat(inv, t), engine::AffineTransform::IDENTITY, 1e-4f));
    }
}

TEST(AffineTransform, FromAndToMat4)
{
    engine::Mat4 m;
    // Translation first, then rotation and scale, so the 2x2 part and the translation are all
    // nonzero, and z is scaled and translated too.
    engine::Mat4::createTranslation(7.0f, 8.0f, 9.0f, &m);
    m.rotateZ(0.5f);
    m.scale(2.0f, 3.0f, 4.0f);

    engine::AffineTransform t;
    engine::affineTransformFromMat4(m, &t);
    // The 2D terms sit at the matrix's column-major indices 0, 1, 4 and 5, and the translation at
    // 12 and 13. Exact equality means these values are copied across without any arithmetic.
    EXPECT_EQ(t.a, m.m[0]);
    EXPECT_EQ(t.b, m.m[1]);
    EXPECT_EQ(t.c, m.m[4]);
    EXPECT_EQ(t.d, m.m[5]);
    EXPECT_EQ(t.tx, m.m[12]);
    EXPECT_EQ(t.ty, m.m[13]);

    // The matrix and the transform move points in the plane alike.
    engine::Vec3 moved;
    m.transformPoint({3.0f, -2.0f, 0.0f}, &moved);
    EXPECT_TRUE(test::near(apply(t, {3.0f, -2.0f}), engine::Vec2(moved.x, moved.y), 1e-5f));

    engine::Mat4 back;
    engine::mat4FromAffineTransform(t, &back);
    engine::Vec3 again;
    back.transformPoint({3.0f, -2.0f, 5.0f}, &again);
    // The point at z=5 keeps z=5 in the rebuilt matrix, while the original would scale and shift
    // z, so only the plane part goes round the trip.
    EXPECT_TRUE(test::near(again, engine::Vec3(moved.x, moved.y, 5.0f), 1e-5f));
}
