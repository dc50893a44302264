#pragma once

#include "engine/core/Vec3.h"

namespace engine
{

class Mat4;

/// A rotation as a quaternion (x, y, z vector part, w scalar part).
/// The default value (0, 0, 0, 1) is no rotation.
class Quaternion
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float px, float py, float pz, float pw) : x(px), y(py), z(pz), w(pw) {}
    /// The rotation by angle (radians) about axis; see createFromAxisAngle.
    Quaternion(const Vec3& axis, float angle);

    /// dst = the rotation by angle (radians) about axis; the axis need not
    /// be unit length (a zero axis gives a zero vector part).
    static void createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst);
    /// dst = the rotation part of m (Mat4::getRotation); dst keeps its value
    /// when m has a degenerate axis.
    static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);

    /// Scales to length 1. A quaternion of length exactly 1, or shorter than
    /// MATH_TOLERANCE, is left as it is.
    void normalize();
    Quaternion getNormalized() const;
    /// (-x, -y, -z, w): the inverse rotation of a unit quaternion.
    Quaternion getConjugated() const { return Quaternion(-x, -y, -z, w); }
    bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }

    /// this = this * q (the rotation q applies first).
    void multiply(const Quaternion& q);
    static void multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst);
    Quaternion operator*(const Quaternion& q) const;

    /// Every component differs by less than FLT_EPSILON.
    bool equals(const Quaternion& q) const;
    /// Exact comparison; use equals for a tolerance.
    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }

    static const Quaternion IDENTITY;
    static const Quaternion ZERO;
};

inline constexpr Quaternion Quaternion::IDENTITY{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Quaternion Quaternion::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace engine
