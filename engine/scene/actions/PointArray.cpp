/*
 * An autoreleased, growable list of 2D control points with clamped lookup and copying in order or
 * reversed.
 */
#include "engine/scene/actions/PointArray.h"

#include "engine/scene/actions/ActionCreate.h"

#include <algorithm>

namespace engine
{

// The capacity is ignored; the list starts empty.
PointArray* PointArray::create(ssize_t)
{
    return detail::createAutoreleased<PointArray>();
}

void PointArray::addControlPoint(const Vec2& point)
{
    m_points.push_back(point);
}

Vec2 PointArray::getControlPointAtIndex(ssize_t index) const
{
    if (m_points.empty())
        return Vec2();
    // With 3 points, index 5 reads point 2 and index −1 reads point 0.
    const ssize_t clamped = std::clamp<ssize_t>(index, 0, count() - 1);
    return m_points[static_cast<size_t>(clamped)];
}

PointArray* PointArray::reverse() const
{
    PointArray* reversed = create(count());
    // Only filled when creation succeeded; a null result passes straight back to the caller.
    if (reversed)
        reversed->m_points.assign(m_points.rbegin(), m_points.rend());
    return reversed;
}

PointArray* PointArray::clone() const
{
    PointArray* copy = create(count());
    if (copy)
        copy->m_points = m_points;
    return copy;
}

} // namespace engine
