#pragma once

namespace engine
{

/// A point or 2D vector in points (x right, y up). Angles are radians and a
/// positive angle turns from +x toward +y.
class Vec2
{
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}

    float length() const;
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& other) const;
    float distanceSquared(const Vec2& other) const;
    float dot(const Vec2& other) const { return x * other.x + y * other.y; }
    /// z of the 3D cross product: positive when other lies counter-clockwise.
    float cross(const Vec2& other) const { return x * other.y - y * other.x; }

    /// Scales to length 1. A vector of length exactly 1, or shorter than
    /// MATH_FLOAT_SMALL (the zero vector included), is left as it is.
    void normalize();
    Vec2 getNormalized() const;

    /// Both coordinates differ by less than FLT_EPSILON.
    bool equals(const Vec2& other) const;
    /// Both coordinates differ by at most variance.
    bool fuzzyEquals(const Vec2& other, float variance) const;
    bool isZero() const { return x == 0.0f && y == 0.0f; }

    /// This point turned by angle (radians) about pivot.
    Vec2 rotateByAngle(const Vec2& pivot, float angle) const;
    /// The point between this one and other.
    Vec2 getMidpoint(const Vec2& other) const { return Vec2((x + other.x) * 0.5f, (y + other.y) * 0.5f); }
    /// this + (other - this) * alpha.
    Vec2 lerp(const Vec2& other, float alpha) const;

    /// Whether the line through A and B crosses the line through C and D.
    /// On true, S (along A->B) and T (along C->D) receive the hit's
    /// parameters when given; they are not limited to 0..1. False for parallel
    /// lines or a repeated end point, and then S and T are not written.
    static bool isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, float* S = nullptr,
                                float* T = nullptr);

    Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v);
    Vec2& operator-=(const Vec2& v);
    Vec2& operator*=(float s);
    Vec2& operator/=(float s);

    /// Within FLT_EPSILON per coordinate, like equals.
    bool operator==(const Vec2& v) const { return equals(v); }
    bool operator!=(const Vec2& v) const { return !equals(v); }

    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 UNIT_X;
    static const Vec2 UNIT_Y;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

inline Vec2 operator*(float s, const Vec2& v)
{
    return v * s;
}

inline constexpr Vec2 Vec2::ZERO{0.0f, 0.0f};
inline constexpr Vec2 Vec2::ONE{1.0f, 1.0f};
inline constexpr Vec2 Vec2::UNIT_X{1.0f, 0.0f};
inline constexpr Vec2 Vec2::UNIT_Y{0.0f, 1.0f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.0f, 0.0f};
inline constexpr Vec2 Vec2::ANCHOR_TOP_LEFT{0.0f, 1.0f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_RIGHT{1.0f, 0.0f};
inline constexpr Vec2 Vec2::ANCHOR_TOP_RIGHT{1.0f, 1.0f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_RIGHT{1.0f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_LEFT{0.0f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_TOP{0.5f, 1.0f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM{0.5f, 0.0f};

static_assert(sizeof(Vec2) == 2 * sizeof(float), "Vec2 is handed to GL as two floats");

} // namespace engine
