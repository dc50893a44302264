/*
 * These tests cover the 4x4 float matrix. Values are passed to the constructor row by row but
 * stored column-major in m[16]. A product applies its right operand to points first, and in-place
 * multiply must work even when the output is an operand. The tests also cover determinant and
 * inverse, including the failure on singular matrices, which leaves the matrix unchanged. Further
 * tests split a matrix into translation, rotation and scale, and check the perspective,
 * orthographic and look-at builders and the point and vector transforms. The helpers wrap the
 * builders' out-parameters so cases read as expressions.
 */
#include "engine/core/Mat4.h"

#include "support/MathPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using test::kPi;

// Written row by row as on paper.
const engine::Mat4 kA(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
// kB continues the count from 17 to 32, again given row by row.
const engine::Mat4 kB(17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32);
// kAB is kA times kB worked by hand. For example, the top-left entry is 1*17 + 2*21 + 3*25 + 4*29
// = 250.
const engine::Mat4 kAB(250, 260, 270, 280, 618, 644, 670, 696, 986, 1028, 1070, 1112, 1354, 1412, 1470, 1528);
// Not affine: the bottom row is in use.
const engine::Mat4 kGeneral(4, 7, 2, 3, 0, 5, 0, 1, 1, 0, 3, 0, 2, 1, 0, 6);

// Each helper fills a local matrix through the builder's out-parameter and returns it by value.
engine::Mat4 translation(float x, float y, float z)
{
    engine::Mat4 m;
    engine::Mat4::createTranslation(x, y, z, &m);
    return m;
}

engine::Mat4 scaling(float x, float y, float z)
{
    engine::Mat4 m;
    engine::Mat4::createScale(x, y, z, &m);
    return m;
}

// The axis and angle become a Quaternion, which createRotation turns into a matrix.
engine::Mat4 rotation(const engine::Vec3& axis, float angle)
{
    engine::Mat4 m;
    engine::Mat4::createRotation(engine::Quaternion(axis, angle), &m);
    return m;
}

engine::Vec3 point(const engine::Mat4& m, const engine::Vec3& p)
{
    engine::Vec3 out;
    m.transformPoint(p, &out);
    return out;
}

} // namespace

TEST(Mat4, LayoutIsColumnMajorWithTranslationInTheLastColumn)
{
    // kA's row 1, column 0 holds 5 and is stored at index 0*4 + 1. Row 0, column 1 holds 2 and is
    // stored at index 1*4 + 0.
    EXPECT_EQ(kA.m[1], 5.0f); // row 1 of column 0
    EXPECT_EQ(kA.m[4], 2.0f); // row 0 of column 1
    const engine::Mat4 t = translation(7, 8, 9);
    // The translation occupies m[12..14], the fourth column, with m[15] set to 1.
    EXPECT_EQ(t.m[12], 7.0f);
    EXPECT_EQ(t.m[13], 8.0f);
    EXPECT_EQ(t.m[14], 9.0f);
    EXPECT_EQ(t.m[15], 1.0f);
    EXPECT_EQ(engine::Mat4(), engine::Mat4::IDENTITY);
    EXPECT_TRUE(engine::Mat4().isIdentity());
    // Building from the raw array takes it as stored, without transposing, so it reproduces kA.
    EXPECT_EQ(engine::Mat4(kA.m), kA);
}

TEST(Mat4, MultiplyMatchesTheProductOnPaper)
{
    // The operator and the member multiply both compute this times the argument, row by column.
    EXPECT_EQ(kA * kB, kAB);
    engine::Mat4 m = kA;
    m.multiply(kB);
    EXPECT_EQ(m, kAB);
    EXPECT_EQ(kA * engine::Mat4::IDENTITY, kA);
    EXPECT_EQ(engine::Mat4::IDENTITY * kA, kA);
}

TEST(Mat4, ProductAppliesTheRightOperandFirst)
{
    const engine::Mat4 t = translation(10, 0, 0);
    const engine::Mat4 s = scaling(2, 2, 2);
    // t*s applied to (1,0,0) scales first to (2,0,0) and then shifts to 12. s*t shifts first to 11
    // and then scales to 22.
    EXPECT_EQ(point(t * s, {1, 0, 0}), engine::Vec3(12, 0, 0));
    EXPECT_EQ(point(s * t, {1, 0, 0}), engine::Vec3(22, 0, 0));

    engine::Mat4 m = s;
    // translate post-multiplies, m = m * T, so the new translation acts on points before the
    // existing scale.
    m.translate(10, 0, 0); // post-multiplied: translation first
    EXPECT_EQ(m, s * t);
}

TEST(Mat4, MultiplyIntoAnOperandGivesTheSameResult)
{
    engine::Mat4 separate;
    engine::Mat4::multiply(kA, kB, &separate);

    engine::Mat4 first = kA;
    // The product must be the same whether the output is the left operand, the right operand or
    // both. So no entry may be overwritten before every entry it feeds has been read.
    engine::Mat4::multiply(first, kB, &first);
    EXPECT_EQ(first, separate);

    engine::Mat4 second = kB;
    engine::Mat4::multiply(kA, second, &second);
    EXPECT_EQ(second, separate);

    engine::Mat4 self = kA;
    self.multiply(self);
    EXPECT_EQ(self, kA * kA);
}

TEST(Mat4, ScalarMultiplyAndTranspose)
{
    engine::Mat4 m = kA;
    // The scalar multiply scales all sixteen entries.
    m.multiply(2.0f);
    EXPECT_EQ(m, engine::Mat4(2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32));

    engine::Mat4 t = kA;
    t.transpose();
    // transpose swaps rows and columns in place. getTransposed returns a transposed copy, so
    // applying it to t gives kA back.
    EXPECT_EQ(t, engine::Mat4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
    EXPECT_EQ(t.getTransposed(), kA);
}

TEST(Mat4, Determinant)
{
    struct Case
    {
        const char* name;
        engine::Mat4 m;
        float det;
    };
    // The expected values: scale 2*3*4 = 24; one negative axis flips the sign to -1; a rotation
    // keeps volume 1. The affine case's upper 3x3 is lower triangular, so 2*3*4 = 24. For
    // kGeneral, expanding along row 1 gives 5*42 + 1*32 = 242. kA's rows step by a constant, so it
    // has rank 2 and determinant 0.
    const Case cases[] = {
        {"identity", engine::Mat4::IDENTITY, 1.0f},
        {"scale", scaling(2, 3, 4), 24.0f},
        {"mirror", scaling(1, 1, -1), -1.0f},
        {"rotation", rotation({1, 2, 3}, 0.7f), 1.0f},
        {"affine", engine::Mat4(2, 0, 0, 1, 1, 3, 0, 2, 0, 1, 4, 3, 0, 0, 0, 1), 24.0f},
        {"general", kGeneral, 242.0f},
        {"rank deficient", kA, 0.0f},
    };
    // The 1e-4 tolerance absorbs rounding in the rotation case.
    for (const auto& c : cases)
        EXPECT_NEAR(c.m.determinant(), c.det, 1e-4f) << c.name;
}

TEST(Mat4, InverseUndoesTheMatrix)
{
    struct Case
    {
        const char* name;
        engine::Mat4 m;
    };
    // The chained case mixes translation, rotation and uneven scale. "tiny but regular" has a
    // determinant of 1e-30, which is small but still nonzero in float, so inversion must succeed.
    const Case cases[] = {
        {"translation", translation(1, -2, 3)},
        {"scale", scaling(2, 4, 8)},
        {"node-like",
         translation(100, 50, 0) * rotation({0, 0, 1}, 0.5f) * scaling(2, 0.5f, 1) * translation(-10, -5, 0)},
        {"general", kGeneral},
        {"tiny but regular", scaling(1e-10f, 1e-10f, 1e-10f)},
    };
    for (const auto& c : cases)
    {
        engine::Mat4 inv = c.m;
        ASSERT_TRUE(inv.inverse()) << c.name;
        // Both orders of the product must come out near identity.
        EXPECT_TRUE(test::near(c.m * inv, engine::Mat4::IDENTITY, 1e-5f)) << c.name;
        EXPECT_TRUE(test::near(inv * c.m, engine::Mat4::IDENTITY, 1e-5f)) << c.name;
        // getInversed must return exactly what the in-place inverse produced.
        EXPECT_EQ(c.m.getInversed(), inv) << c.name;
    }
    // A zero tolerance is used because negated translations and power-of-two scales invert with no
    // rounding.
    EXPECT_TRUE(test::near(translation(1, -2, 3).getInversed(), translation(-1, 2, -3), 0.0f));
    EXPECT_TRUE(test::near(scaling(2, 4, 8).getInversed(), scaling(0.5f, 0.25f, 0.125f), 0.0f));
}

TEST(Mat4, InverseOfASingularMatrixFailsAndChangesNothing)
{
    engine::Mat4 zeroColumn = kGeneral;
    // Zeroing m[4..7] clears column 1 entirely, which makes the matrix singular.
    for (int row = 0; row < 4; ++row)
        zeroColumn.m[4 + row] = 0.0f;

    const engine::Mat4 singular[] = {zeroColumn, kA, engine::Mat4::ZERO, scaling(1e-13f, 1e-13f, 1e-13f)};
    for (const auto& s : singular)
    {
        engine::Mat4 m = s;
        // On failure, inverse leaves the matrix as it was, and getInversed returns the original
        // unchanged.
        EXPECT_FALSE(m.inverse()) << testing::PrintToString(s);
        EXPECT_EQ(m, s);
        EXPECT_EQ(s.getInversed(), s);
    }
}

TEST(Mat4, DecomposeSplitsTranslationRotationAndScale)
{
    struct Case
    {
        engine::Vec3 t;
        engine::Vec3 axis;
        float angle;
        engine::Vec3 s;
    };
    // The cases include half turns (kPi) and negative scale components. Negative components appear
    // only on z, and decompose reports the sign there.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 0.0f, {2, 3, -4}}, {{5, -6, 7}, {1, 2, 3}, 0.7f, {2, 3, 4}},
        {{1, 2, 3}, {0, 0, 1}, kPi, {1, 1, 1}},   {{0, 0, 0}, {1, 0, 0}, kPi, {0.5f, 2, 1}},
        {{-1, 0, 0}, {0, 1, 0}, kPi, {1, 1, 3}},  {{0, 0, 9}, {-1, 1, 0.5f}, 2.0f, {1, 2, -1}},
    };
    for (const auto& c : cases)
    {
        const engine::Quaternion q(c.axis, c.angle);
        engine::Mat4 r;
        engine::Mat4::createRotation(q, &r);
        // The matrix is built as T*R*S, so decompose must recover each factor separately.
        const engine::Mat4 m = translation(c.t.x, c.t.y, c.t.z) * r * scaling(c.s.x, c.s.y, c.s.z);

        engine::Vec3 s, t;
        engine::Quaternion rot;
        ASSERT_TRUE(m.decompose(&s, &rot, &t));
        EXPECT_TRUE(test::near(t, c.t, 1e-5f));
        EXPECT_TRUE(test::near(s, c.s, 1e-5f));

        engine::Mat4 rebuilt;
        engine::Mat4::createRotation(rot, &rebuilt);
        // The comparison is between rebuilt matrices because q and -q give the same rotation, so
        // the quaternion's sign is not fixed.
        EXPECT_TRUE(test::near(rebuilt, r, 1e-5f)) << "axis " << testing::PrintToString(c.axis) << " angle " << c.angle;

        engine::Quaternion only;
        EXPECT_TRUE(m.getRotation(&only));
        // getRotation must return the same quaternion that decompose produced.
        EXPECT_EQ(only, rot);
    }
}

TEST(Mat4, DecomposeOfANegativeZScaleGivesIdentityRotation)
{
    engine::Vec3 s;
    engine::Quaternion q(1, 2, 3, 4);
    // A null translation pointer is accepted. The prefilled quaternion (1,2,3,4) must be replaced
    // by identity, and the -4 stays on z in the scale.
    ASSERT_TRUE(scaling(2, 3, -4).decompose(&s, &q, nullptr));
    EXPECT_EQ(s, engine::Vec3(2, 3, -4));
    EXPECT_TRUE(test::near(q, engine::Quaternion::IDENTITY, 1e-7f));
}

TEST(Mat4, DecomposeOfAZeroColumnReportsScaleButNoRotation)
{
    const engine::Mat4 m = translation(4, 5, 6) * scaling(2, 0, 3);
    engine::Vec3 s, t;
    engine::Quaternion q(1, 2, 3, 4);
    // A zero scale column leaves no axis to take a rotation from. decompose returns false but
    // still writes scale and translation, and leaves the quaternion as it was.
    EXPECT_FALSE(m.decompose(&s, &q, &t));
    EXPECT_EQ(s, engine::Vec3(2, 0, 3));
    EXPECT_EQ(t, engine::Vec3(4, 5, 6));
    EXPECT_EQ(q, engine::Quaternion(1, 2, 3, 4));

    // Without a rotation asked for, nothing can fail.
    EXPECT_TRUE(m.decompose(&s, nullptr, &t));
    // Every out-pointer is optional, including the scale.
    EXPECT_TRUE(m.decompose(nullptr, nullptr, &t));
    EXPECT_FALSE(m.getRotation(&q));
}

TEST(Mat4, Perspective)
{
    engine::Mat4 m;
    engine::Mat4::createPerspective(60.0f, 1.5f, 10.0f, 1000.0f, &m);
    // f = 1/tan(30°) ≈ 1.732, from half of the 60° field of view. m[0] = f/aspect, m[10] =
    // -(1000+10)/990, m[14] = -2*1000*10/990, and m[11] = -1 copies -z into w.
    const float f = 1.0f / std::tan(kPi / 6);
    engine::Mat4 expected = engine::Mat4::ZERO;
    expected.m[0] = f / 1.5f;
    expected.m[5] = f;
    expected.m[10] = -1010.0f / 990.0f;
    expected.m[11] = -1.0f;
    expected.m[14] = -20000.0f / 990.0f;
    EXPECT_TRUE(test::near(m, expected, 1e-5f));

    // The near and far planes land on -1 and +1 after the divide by w.
    for (const auto& [z, ndc] : {std::pair{-10.0f, -1.0f}, std::pair{-1000.0f, 1.0f}})
    {
        // For z = -10, clip.z = (-1010/990)(-10) - 20000/990 = -10 and w = 10, giving -1.
        const engine::Vec4 clip = m * engine::Vec4(0, 0, z, 1);
        EXPECT_NEAR(clip.z / clip.w, ndc, 1e-5f);
    }

    engine::Mat4 right;
    // With a 90° field of view, tan 45° = 1, so f and both diagonal entries are 1.
    engine::Mat4::createPerspective(90.0f, 1.0f, 1.0f, 2.0f, &right);
    EXPECT_NEAR(right.m[0], 1.0f, 1e-6f);
    EXPECT_NEAR(right.m[5], 1.0f, 1e-6f);
}

TEST(Mat4, PerspectiveWithoutATangentLeavesTheDestination)
{
    // At each of these angles half the field of view is a multiple of 90°, so the tangent is zero
    // or unbounded. The builder then writes nothing, and m keeps kA.
    for (float fov : {0.0f, 180.0f, 360.0f, -180.0f})
    {
        engine::Mat4 m = kA;
        engine::Mat4::createPerspective(fov, 1.0f, 1.0f, 100.0f, &m);
        EXPECT_EQ(m, kA) << "field of view " << fov;
    }
}

TEST(Mat4, OrthographicOffCenterMapsTheBoxToClipSpace)
{
    engine::Mat4 m;
    engine::Mat4::createOrthographicOffCenter(0, 320, 0, 480, -1024, 1024, &m);
    engine::Mat4 expected = engine::Mat4::ZERO;
    // 2/320 and 2/480 stretch the box's width and height to a span of 2. m[12] and m[13] move the
    // corner (0,0) to -1, and the symmetric depth range gives m[14] = 0.
    expected.m[0] = 2.0f / 320;
    expected.m[5] = 2.0f / 480;
    expected.m[10] = 2.0f / -2048;
    expected.m[12] = -1;
    expected.m[13] = -1;
    expected.m[14] = 0;
    expected.m[15] = 1;
    EXPECT_EQ(m, expected);

    struct Case
    {
        engine::Vec3 in, out;
    };
    // (160,120,1024) maps to x = 160*2/320 - 1 = 0, y = 120*2/480 - 1 = -0.5, and z =
    // 1024*(-1/1024) = -1.
    const Case cases[] = {
        {{0, 0, 0}, {-1, -1, 0}},
        {{320, 480, 0}, {1, 1, 0}},
        {{160, 120, 1024}, {0, -0.5f, -1}},
        {{0, 480, -1024}, {-1, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(test::near(point(m, c.in), c.out, 1e-6f));

    engine::Mat4 centred;
    engine::Mat4::createOrthographic(320, 480, -1, 1, &centred);
    // createOrthographic centres the box on the origin, so x spans -160..160 and (160,-240) lands
    // on the corner (1,-1).
    EXPECT_TRUE(test::near(point(centred, {160, -240, 0}), engine::Vec3(1, -1, 0), 1e-6f));
}

TEST(Mat4, LookAt)
{
    engine::Mat4 m;
    engine::Mat4::createLookAt(engine::Vec3(0, 0, 10), engine::Vec3(0, 0, 0), engine::Vec3(0, 1, 0), &m);
    // An eye on +z looking at the origin with y up gives a plain shift of -10 along z.
    EXPECT_EQ(m, translation(0, 0, -10));

    struct Case
    {
        engine::Vec3 eye, target, up;
        engine::Vec3 world, view;
    };
    const Case cases[] = {
        // the director's 3D camera: the target sits straight ahead
        {{160, 240, 415.69f}, {160, 240, 0}, {0, 1, 0}, {160, 240, 0}, {0, 0, -415.69f}},
        {{160, 240, 415.69f}, {160, 240, 0}, {0, 1, 0}, {170, 250, 0}, {10, 10, -415.69f}},
        // looking down -x: up stays up, -z of the world is to the right
        {{10, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 5, 0}, {0, 5, -10}},
        {{10, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, -3}, {3, 0, -10}},
        // an up that is not unit length nor perpendicular
        {{0, 0, 5}, {0, 0, 0}, {0, 3, 1}, {0, 2, 0}, {0, 2, -5}},
    };
    for (const auto& c : cases)
    {
        engine::Mat4::createLookAt(c.eye, c.target, c.up, &m);
        // The looser 1e-3 tolerance is used because the view coordinates reach several hundred.
        EXPECT_TRUE(test::near(point(m, c.world), c.view, 1e-3f)) << testing::PrintToString(c.world);

        engine::Mat4 fromFloats;
        engine::Mat4::createLookAt(c.eye.x, c.eye.y, c.eye.z, c.target.x, c.target.y, c.target.z, c.up.x, c.up.y,
                                   c.up.z, &fromFloats);
        // The overload taking separate floats must build exactly the same matrix.
        EXPECT_EQ(fromFloats, m);
    }
}

TEST(Mat4, LookAtFromTheTargetGivesNoNaNs)
{
    engine::Mat4 m;
    // With the eye equal to the target there is no view direction, yet every entry must stay
    // finite.
    engine::Mat4::createLookAt(engine::Vec3(1, 2, 3), engine::Vec3(1, 2, 3), engine::Vec3(0, 1, 0), &m);
    for (float v : m.m)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(Mat4, RotationBuildersAgree)
{
    struct Case
    {
        void (*create)(float, engine::Mat4*);
        engine::Vec3 axis;
        engine::Vec3 from, to; // a quarter turn takes from onto to
    };
    // Each quarter turn follows the right-hand rule: x-rotation takes y onto z, y-rotation takes z
    // onto x, and z-rotation takes x onto y.
    const Case cases[] = {
        {&engine::Mat4::createRotationX, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {&engine::Mat4::createRotationY, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {&engine::Mat4::createRotationZ, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases)
    {
        engine::Mat4 m;
        c.create(kPi / 2, &m);
        EXPECT_TRUE(test::near(point(m, c.from), c.to, 1e-6f));
        engine::Mat4 general;
        engine::Mat4::createRotation(c.axis, 0.8f, &general);
        // Each single-axis builder must match the general axis-angle builder at 0.8 radians.
        c.create(0.8f, &m);
        EXPECT_TRUE(test::near(m, general, 1e-6f));
    }

    engine::Mat4 m = translation(1, 2, 3);
    // rotateZ post-multiplies, as translate does, so the result is translation times rotation.
    m.rotateZ(0.8f);
    engine::Mat4 r;
    engine::Mat4::createRotationZ(0.8f, &r);
    EXPECT_EQ(m, translation(1, 2, 3) * r);
}

TEST(Mat4, TransformVectorIgnoresTranslationTransformPointKeepsIt)
{
    const engine::Mat4 m = translation(10, 20, 30) * rotation({0, 0, 1}, kPi / 2);

    engine::Vec3 v;
    // A vector is taken with w = 0: the quarter turn maps x onto y, and the translation is not
    // added.
    m.transformVector(engine::Vec3(1, 0, 0), &v);
    EXPECT_TRUE(test::near(v, engine::Vec3(0, 1, 0), 1e-6f));
    EXPECT_TRUE(test::near(point(m, {1, 0, 0}), engine::Vec3(10, 21, 30), 1e-5f));

    // This overload takes w explicitly. With w = 2, the rotated (0,1,0) gains 2*(10,20,30), giving
    // (20,41,60).
    m.transformVector(1, 0, 0, 2, &v);
    EXPECT_TRUE(test::near(v, engine::Vec3(20, 41, 60), 1e-5f));

    engine::Vec3 inPlace(1, 0, 0);
    m.transformVector(&inPlace);
    EXPECT_TRUE(test::near(inPlace, engine::Vec3(0, 1, 0), 1e-6f));
    inPlace = {1, 0, 0};
    m.transformPoint(&inPlace);
    EXPECT_TRUE(test::near(inPlace, engine::Vec3(10, 21, 30), 1e-5f));

    engine::Vec4 h(1, 0, 0, 1);
    // The Vec4 overload uses the vector's own w of 1, so the translation applies.
    m.transformVector(&h);
    EXPECT_TRUE(test::near(h, engine::Vec4(10, 21, 30, 1), 1e-5f));
    // The rows of kGeneral dotted with (1,2,3,4) give 4+14+6+12 = 36, 0+10+0+4 = 14, 1+0+9+0 = 10
    // and 2+2+0+24 = 28, all exact.
    EXPECT_TRUE(test::near(kGeneral * engine::Vec4(1, 2, 3, 4), engine::Vec4(36, 14, 10, 28), 0.0f));
}
