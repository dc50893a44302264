#pragma once

#include "engine/core/Vec2.h"

namespace engine
{

/// A width and a height in points.
class Size
{
public:
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    /// x becomes the width, y the height.
    constexpr explicit Size(const Vec2& point) : width(point.x), height(point.y) {}

    void setSize(float w, float h);

    /// Both components differ by less than FLT_EPSILON.
    bool equals(const Size& other) const;

    /// (width, height) as a vector.
    constexpr explicit operator Vec2() const { return Vec2(width, height); }

    Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    Size operator*(float a) const { return Size(width * a, height * a); }
    /// A divisor of 0 gives infinities.
    Size operator/(float a) const { return Size(width / a, height / a); }

    /// Within FLT_EPSILON per component, like equals.
    bool operator==(const Size& s) const { return equals(s); }
    bool operator!=(const Size& s) const { return !equals(s); }

    static const Size ZERO;
};

inline constexpr Size Size::ZERO{0.0f, 0.0f};

} // namespace engine
