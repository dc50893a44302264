/*
 * Out-of-line math for Vec2: lengths and distances, normalization, tolerance comparisons, rotation
 * about a pivot, interpolation, line intersection and the compound operators. Each works only on
 * the two public floats and keeps no state.
 */
#include "engine/core/Vec2.h"

#include "engine/core/MathUtil.h"

#include <cfloat>
#include <cmath>

namespace engine
{

float Vec2::length() const
{
    return std::sqrt(x * x + y * y);
}

float Vec2::distance(const Vec2& other) const
{
    return std::sqrt(distanceSquared(other));
}

float Vec2::distanceSquared(const Vec2& other) const
{
    const float dx = other.x - x;
    const float dy = other.y - y;
    return dx * dx + dy * dy;
}

void Vec2::normalize()
{
    float n = x * x + y * y;
    // Already unit length: keep the value bit for bit.
    if (n == 1.0f)
        return;
    n = std::sqrt(n);
    // Dividing by a tiny length would blow the components up, so such vectors are left unchanged.
    if (n < MATH_FLOAT_SMALL)
        return;
    n = 1.0f / n;
    x *= n;
    y *= n;
}

Vec2 Vec2::getNormalized() const
{
    Vec2 v(*this);
    v.normalize();
    return v;
}

bool Vec2::equals(const Vec2& other) const
{
    // The tolerance is absolute, so for coordinates of magnitude 1 or more, where adjacent floats
    // are at least FLT_EPSILON apart, this is exact equality.
    return std::fabs(x - other.x) < FLT_EPSILON && std::fabs(y - other.y) < FLT_EPSILON;
}

bool Vec2::fuzzyEquals(const Vec2& other, float variance) const
{
    return std::fabs(x - other.x) <= variance && std::fabs(y - other.y) <= variance;
}

Vec2 Vec2::rotateByAngle(const Vec2& pivot, float angle) const
{
    // Adjacent sin and cos of one angle compile to a single sincos call.
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float dx = x - pivot.x;
    const float dy = y - pivot.y;
    // Example: (1,0) turned by pi/2 about the origin gives about (0,1).
    return Vec2(pivot.x + (dx * c - dy * s), pivot.y + (dx * s + dy * c));
}

Vec2 Vec2::lerp(const Vec2& other, float alpha) const
{
    // Example: from (0,0) to (4,2) with alpha 0.25 gives (1,0.5); alpha outside 0..1 extrapolates.
    return *this + (other - *this) * alpha;
}

bool Vec2::isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, float* S, float* T)
{
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y))
        return false;

    // The cross product of B-A and D-C. Example: A(0,0), B(2,0), C(1,-1) and D(1,1) give denom 4,
    // S 0.5 and T 0.5, so the hit is at (1,0).
    const float denom = (D.y - C.y) * (B.x - A.x) - (D.x - C.x) * (B.y - A.y);
    if (denom == 0.0f)
        return false; // parallel or overlapping

    if (S)
        *S = ((D.x - C.x) * (A.y - C.y) - (D.y - C.y) * (A.x - C.x)) / denom;
    if (T)
        *T = ((B.x - A.x) * (A.y - C.y) - (B.y - A.y) * (A.x - C.x)) / denom;
    return true;
}

Vec2& Vec2::operator+=(const Vec2& v)
{
    x += v.x;
    y += v.y;
    return *this;
}

Vec2& Vec2::operator-=(const Vec2& v)
{
    x -= v.x;
    y -= v.y;
    return *this;
}

Vec2& Vec2::operator*=(float s)
{
    x *= s;
    y *= s;
    return *this;
}

Vec2& Vec2::operator/=(float s)
{
    x /= s;
    y /= s;
    return *this;
}

} // namespace engine
