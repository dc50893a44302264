#pragma once

namespace engine
{

/// A 3D point or vector (right-handed, y up). Exactly three floats, so it
/// can sit in GL vertex layouts.
class Vec3
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float px, float py, float pz) : x(px), y(py), z(pz) {}

    float length() const;
    float lengthSquared() const { return x * x + y * y + z * z; }
    float distance(const Vec3& other) const;

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    static float dot(const Vec3& a, const Vec3& b) { return a.dot(b); }

    /// In place: this = this x v.
    void cross(const Vec3& v);
    /// dst = a x b; dst may be a or b.
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst);
    /// dst = a - b.
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst);
    /// dst = a + b.
    static void add(const Vec3& a, const Vec3& b, Vec3* dst);

    /// Scales to length 1. A vector of length exactly 1, or shorter than
    /// MATH_FLOAT_SMALL (the zero vector included), is left as it is.
    void normalize();
    Vec3 getNormalized() const;

    /// Every component differs by less than FLT_EPSILON.
    bool equals(const Vec3& v) const;
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }

    Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    Vec3 operator-() const { return Vec3(-x, -y, -z); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    Vec3 operator/(float s) const { return Vec3(x / s, y / s, z / s); }
    Vec3& operator+=(const Vec3& v);
    Vec3& operator-=(const Vec3& v);
    Vec3& operator*=(float s);

    /// Exact comparison; use equals for a tolerance.
    bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vec3& v) const { return !(*this == v); }

    static const Vec3 ZERO;
    static const Vec3 ONE;
    static const Vec3 UNIT_X;
    static const Vec3 UNIT_Y;
    static const Vec3 UNIT_Z;
};

inline Vec3 operator*(float s, const Vec3& v)
{
    return v * s;
}

inline constexpr Vec3 Vec3::ZERO{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 Vec3::ONE{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 Vec3::UNIT_X{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Vec3::UNIT_Y{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 Vec3::UNIT_Z{0.0f, 0.0f, 1.0f};

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 is a GL vertex position");

} // namespace engine
