#pragma once

#include "engine/core/Vec3.h"

namespace engine
{

/// A four-component vector; a homogeneous point when w is 1.
class Vec4
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float px, float py, float pz, float pw) : x(px), y(py), z(pz), w(pw) {}
    constexpr Vec4(const Vec3& v, float pw) : x(v.x), y(v.y), z(v.z), w(pw) {}

    /// Multiplies all four components by s.
    void scale(float s);
    float dot(const Vec4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }

    /// Every component differs by less than FLT_EPSILON.
    bool equals(const Vec4& v) const;

    Vec4 operator+(const Vec4& v) const { return Vec4(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vec4 operator-(const Vec4& v) const { return Vec4(x - v.x, y - v.y, z - v.z, w - v.w); }
    Vec4 operator*(float s) const { return Vec4(x * s, y * s, z * s, w * s); }

    /// Exact comparison; use equals for a tolerance.
    bool operator==(const Vec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vec4& v) const { return !(*this == v); }

    static const Vec4 ZERO;
};

inline constexpr Vec4 Vec4::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

static_assert(sizeof(Vec4) == 4 * sizeof(float), "the kernels read Vec4 as four floats");

} // namespace engine
