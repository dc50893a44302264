/*
 * Rectangle geometry over origin and size: tolerant equality, point and rectangle tests that count
 * boundaries as inside, and union, all computed from the min and max edge getters.
 */
#include "engine/core/Rect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace engine
{

void Rect::setRect(float x, float y, float width, float height)
{
    origin.x = x;
    origin.y = y;
    size.width = width;
    size.height = height;
}

bool Rect::equals(const Rect& other) const
{
    return origin.equals(other.origin) && std::fabs(size.width - other.size.width) < FLT_EPSILON &&
           std::fabs(size.height - other.size.height) < FLT_EPSILON;
}

bool Rect::containsPoint(const Vec2& point) const
{
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& rect) const
{
    // Rectangles are apart only when one ends strictly before the other starts on some axis; equal
    // edges count as overlap, so (0,0,1,1) and (1,0,1,1) intersect.
    return !(getMaxX() < rect.getMinX() || rect.getMaxX() < getMinX() || getMaxY() < rect.getMinY() ||
             rect.getMaxY() < getMinY());
}

Rect Rect::unionWithRect(const Rect& rect) const
{
    const float minX = std::min(getMinX(), rect.getMinX());
    const float minY = std::min(getMinY(), rect.getMinY());
    const float maxX = std::max(getMaxX(), rect.getMaxX());
    const float maxY = std::max(getMaxY(), rect.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace engine
