#pragma once

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace engine
{

/// An axis-aligned rectangle: origin is the lower-left corner, in points.
/// Its four edges belong to it.
class Rect
{
public:
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    constexpr Rect(const Vec2& pos, const Size& dimension) : origin(pos), size(dimension) {}

    void setRect(float x, float y, float width, float height);

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }

    /// Origins equal by Vec2::equals and sizes within FLT_EPSILON.
    bool equals(const Rect& other) const;
    /// Edges and corners count as inside.
    bool containsPoint(const Vec2& point) const;
    /// Rectangles that only touch along an edge or at a corner intersect.
    bool intersectsRect(const Rect& rect) const;
    /// The smallest rectangle holding this one and rect.
    Rect unionWithRect(const Rect& rect) const;

    bool operator==(const Rect& r) const { return equals(r); }
    bool operator!=(const Rect& r) const { return !equals(r); }

    static const Rect ZERO;
};

inline constexpr Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace engine
