/*
 * Out-of-line math for Vec3: lengths, cross products through crossVec3 on the three contiguous
 * floats, null-checked static add and subtract, normalization and tolerance comparison.
 */
#include "engine/core/Vec3.h"

#include "engine/core/MathKernels.h"
#include "engine/core/MathUtil.h"

#include <cfloat>
#include <cmath>

namespace engine
{

float Vec3::length() const
{
    return std::sqrt(lengthSquared());
}

float Vec3::distance(const Vec3& other) const
{
    return (other - *this).length();
}

void Vec3::cross(const Vec3& v)
{
    cross(*this, v, this);
}

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst)
{
    // A null destination is ignored without writing anything; subtract and add do the same.
    if (!dst)
        return;
    // Passes each vector as a float array starting at x, which relies on x, y and z being
    // contiguous, as the header's size assertion backs.
    crossVec3(&a.x, &b.x, &dst->x);
}

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* dst)
{
    if (!dst)
        return;
    *dst = a - b;
}

void Vec3::add(const Vec3& a, const Vec3& b, Vec3* dst)
{
    if (!dst)
        return;
    *dst = a + b;
}

void Vec3::normalize()
{
    float n = x * x + y * y + z * z;
    // Already unit length: keep the value bit for bit.
    if (n == 1.0f)
        return;
    n = std::sqrt(n);
    // Vectors shorter than MATH_FLOAT_SMALL stay as they are instead of being scaled by a huge
    // reciprocal.
    if (n < MATH_FLOAT_SMALL)
        return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
}

Vec3 Vec3::getNormalized() const
{
    Vec3 v(*this);
    v.normalize();
    return v;
}

bool Vec3::equals(const Vec3& v) const
{
    // Absolute tolerance, so components of magnitude 1 or more must match exactly.
    return std::fabs(x - v.x) < FLT_EPSILON && std::fabs(y - v.y) < FLT_EPSILON && std::fabs(z - v.z) < FLT_EPSILON;
}

Vec3& Vec3::operator+=(const Vec3& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

Vec3& Vec3::operator-=(const Vec3& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

Vec3& Vec3::operator*=(float s)
{
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

} // namespace engine
