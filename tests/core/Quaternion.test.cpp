/*
 * Checks how Quaternion is built from an axis and angle, normalised, converted to and from
 * rotation matrices, and multiplied. Results are compared against closed-form values, Mat4 results
 * and the Rodrigues formula, within tolerances no looser than 1e-5. Components are listed as x, y,
 * z, w, so (0,0,0,1) is the identity.
 */
#include "engine/core/Quaternion.h"

#include "engine/core/Mat4.h"

#include "support/MathPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using test::kPi;

// One rotation, given as an axis that need not be unit length and an angle in radians.
struct AxisAngle
{
    engine::Vec3 axis;
    float angle;
};

// Quarter and half turns about each axis reach every branch of the matrix to
// quaternion conversion; the others are general rotations.
const AxisAngle kRotations[] = {
    {{0, 0, 1}, 0.0f}, {{1, 0, 0}, kPi / 2},  {{0, 1, 0}, kPi / 2}, {{0, 0, 1}, kPi / 2},
    {{1, 0, 0}, kPi},  {{0, 1, 0}, kPi},      {{0, 0, 1}, kPi},     {{1, 1, 0}, kPi},
    {{1, 2, 3}, 0.7f}, {{-2, 1, 0.5f}, 2.5f}, {{0, 1, 1}, -1.2f},   {{3, -1, 2}, 3.1f},
};

// q and -q are the same rotation.
testing::AssertionResult sameRotation(const engine::Quaternion& a, const engine::Quaternion& b)
{
    // Accepts either b or its negation, with every component within 1e-5.
    if (test::near(a, b, 1e-5f))
        return testing::AssertionSuccess();
    return test::near(a, engine::Quaternion(-b.x, -b.y, -b.z, -b.w), 1e-5f);
}

} // namespace

TEST(Quaternion, DefaultIsIdentity)
{
    EXPECT_EQ(engine::Quaternion(), engine::Quaternion(0, 0, 0, 1));
    EXPECT_TRUE(engine::Quaternion().isIdentity());
}

TEST(Quaternion, FromAxisAngleNormalisesTheAxis)
{
    const float h = std::sin(kPi / 4);
    struct Case
    {
        AxisAngle in;
        engine::Quaternion expected;
    };
    // Each expected value is (sin(θ/2)·unit axis, cos(θ/2)). For (0,0,2) and π/2 the axis becomes
    // (0,0,1), giving (0,0,sin π/4,cos π/4). For (−3,0,0) and π, sin(π/2) = 1 and cos(π/2) = 0,
    // giving (−1,0,0,0).
    const Case cases[] = {
        {{{0, 0, 2}, kPi / 2}, {0, 0, h, std::cos(kPi / 4)}},
        {{{-3, 0, 0}, kPi}, {-1, 0, 0, 0}},
        {{{0, 5, 0}, 0.0f}, {0, 0, 0, 1}},
        {{{0, 0, 0}, 1.0f}, {0, 0, 0, std::cos(0.5f)}}, // a zero axis stays zero
    };
    for (const auto& c : cases)
    {
        engine::Quaternion q;
        engine::Quaternion::createFromAxisAngle(c.in.axis, c.in.angle, &q);
        EXPECT_TRUE(test::near(q, c.expected, 1e-6f));
        EXPECT_TRUE(test::near(engine::Quaternion(c.in.axis, c.in.angle), c.expected, 1e-6f));
    }
}

TEST(Quaternion, NormalizeLeavesNearZeroAlone)
{
    struct Case
    {
        engine::Quaternion in, out;
    };
    // Zero stays zero instead of being divided by zero. (3,0,4,0) has length 5 and becomes
    // (0.6,0,0.8,0).
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, 0, 0, 2}, {0, 0, 0, 1}},
        {{3, 0, 4, 0}, {0.6f, 0, 0.8f, 0}},
        {{1e-7f, 0, 0, 0}, {1e-7f, 0, 0, 0}}, // shorter than 1e-6
    };
    for (const auto& c : cases)
    {
        engine::Quaternion q = c.in;
        q.normalize();
        EXPECT_TRUE(test::near(q, c.out, 1e-7f));
    }
}

TEST(Quaternion, RoundTripsThroughARotationMatrix)
{
    for (const auto& r : kRotations)
    {
        const engine::Quaternion q(r.axis, r.angle);
        engine::Mat4 m;
        engine::Mat4::createRotation(q, &m);

        // Seeding back with 9s makes any component the conversion fails to write show up as a
        // mismatch.
        engine::Quaternion back(9, 9, 9, 9);
        engine::Quaternion::createFromRotationMatrix(m, &back);
        EXPECT_TRUE(sameRotation(back, q)) << "axis " << testing::PrintToString(r.axis) << " angle " << r.angle;

        // The matrix turns vectors as the axis-angle rotation does (Rodrigues).
        const engine::Vec3 v(0.3f, -1.0f, 2.0f);
        const engine::Vec3 k = r.axis.getNormalized();
        engine::Vec3 kxv;
        engine::Vec3::cross(k, v, &kxv);
        // The Rodrigues formula is v cos θ + (k×v) sin θ + k(k·v)(1 − cos θ), with k the unit
        // axis.
        const engine::Vec3 expected =
            v * std::cos(r.angle) + kxv * std::sin(r.angle) + k * (k.dot(v) * (1 - std::cos(r.angle)));
        engine::Vec3 turned;
        m.transformVector(v, &turned);
        EXPECT_TRUE(test::near(turned, expected, 1e-5f));
    }
}

TEST(Quaternion, ProductMatchesMatrixProduct)
{
    const engine::Quaternion a(engine::Vec3(1, 2, 3), 0.7f);
    const engine::Quaternion b(engine::Vec3(-1, 0, 2), 1.9f);
    engine::Mat4 ma, mb, mab;
    engine::Mat4::createRotation(a, &ma);
    engine::Mat4::createRotation(b, &mb);
    // The matrix of a*b must equal ma*mb, so the quaternion product composes rotations in the same
    // order as the matrix product.
    engine::Mat4::createRotation(a * b, &mab);
    EXPECT_TRUE(test::near(mab, ma * mb, 1e-5f));

    engine::Quaternion c = a;
    c.multiply(b);
    EXPECT_EQ(c, a * b);
    // For a unit quaternion the conjugate is the inverse, so the product must be the identity up
    // to sign.
    EXPECT_TRUE(sameRotation(a * a.getConjugated(), engine::Quaternion::IDENTITY));
}
