#pragma once

namespace engine
{

/// The smallest length, determinant or scale the math types divide by.
constexpr float MATH_FLOAT_SMALL = 2e-37f;

/// Tolerance of the quaternion length, the decomposition's trace test and
/// the perspective field-of-view test.
constexpr float MATH_TOLERANCE = 1e-6f;

/// pi / 180 and 180 / pi, as floats.
constexpr float MATH_DEG_TO_RAD = 0.01745329238f;
constexpr float MATH_RAD_TO_DEG = 57.29578018f;

/// Node rotations are in degrees; every math function takes radians.
constexpr float degreesToRadians(float degrees)
{
    return degrees * MATH_DEG_TO_RAD;
}

constexpr float radiansToDegrees(float radians)
{
    return radians * MATH_RAD_TO_DEG;
}

} // namespace engine
