/*
 * Implements the quaternion arithmetic declared in the header: rotations built from an axis and
 * angle or from a matrix, normalizing, composing by the Hamilton product, and tolerant comparison.
 * The constructor, multiply(q), operator* and getNormalized forward to the static or in-place
 * versions, so each formula is written once.
 */
#include "engine/core/Quaternion.h"

#include "engine/core/Mat4.h"
#include "engine/core/MathUtil.h"

#include <cfloat>
#include <cmath>

namespace engine
{

Quaternion::Quaternion(const Vec3& axis, float angle)
{
    createFromAxisAngle(axis, angle, this);
}

void Quaternion::createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst)
{
    if (!dst)
        return;
    // A unit quaternion stores half the angle: a quarter turn (pi/2) about axis (0,0,1) gives sin
    // and cos of pi/4, so (0, 0, 0.707, 0.707).
    const float halfAngle = angle * 0.5f;
    const float sinHalf = std::sin(halfAngle);
    Vec3 n(axis);
    n.normalize();
    dst->x = n.x * sinHalf;
    dst->y = n.y * sinHalf;
    dst->z = n.z * sinHalf;
    dst->w = std::cos(halfAngle);
}

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst)
{
    m.getRotation(dst);
}

void Quaternion::normalize()
{
    float n = x * x + y * y + z * z + w * w;
    // Already unit length: keep the value bit for bit.
    if (n == 1.0f)
        return;
    n = std::sqrt(n);
    // A near-zero length would make the reciprocal huge, so such a quaternion stays unchanged.
    if (n < MATH_TOLERANCE)
        return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
    w *= n;
}

Quaternion Quaternion::getNormalized() const
{
    Quaternion q(*this);
    q.normalize();
    return q;
}

void Quaternion::multiply(const Quaternion& q)
{
    multiply(*this, q, this);
}

void Quaternion::multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst)
{
    if (!dst)
        return;
    // Results go into locals first because dst may alias q1 or q2, as multiply(q) passes this for
    // both.
    const float px = q1.w * q2.x + q1.x * q2.w + q1.y * q2.z - q1.z * q2.y;
    const float py = q1.w * q2.y - q1.x * q2.z + q1.y * q2.w + q1.z * q2.x;
    const float pz = q1.w * q2.z + q1.x * q2.y - q1.y * q2.x + q1.z * q2.w;
    const float pw = q1.w * q2.w - q1.x * q2.x - q1.y * q2.y - q1.z * q2.z;
    dst->x = px;
    dst->y = py;
    dst->z = pz;
    dst->w = pw;
}

Quaternion Quaternion::operator*(const Quaternion& q) const
{
    Quaternion result;
    multiply(*this, q, &result);
    return result;
}

bool Quaternion::equals(const Quaternion& q) const
{
    return std::fabs(x - q.x) < FLT_EPSILON && std::fabs(y - q.y) < FLT_EPSILON && std::fabs(z - q.z) < FLT_EPSILON &&
           std::fabs(w - q.w) < FLT_EPSILON;
}

} // namespace engine
