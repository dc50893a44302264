#pragma once

#include "engine/core/Clonable.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"

#include <sys/types.h>

#include <vector>

namespace engine
{

/// An owned list of control points for spline actions.
class PointArray : public Ref, public Clonable
{
public:
    /// An empty array; the capacity is only a hint.
    static PointArray* create(ssize_t capacity);

    void addControlPoint(const Vec2& point);
    /// The point at `index` clamped into the list; (0, 0) for an empty list.
    Vec2 getControlPointAtIndex(ssize_t index) const;
    ssize_t count() const { return static_cast<ssize_t>(m_points.size()); }
    const std::vector<Vec2>& getControlPoints() const { return m_points; }
    /// Replaces every point.
    void setControlPoints(std::vector<Vec2> points) { m_points = std::move(points); }
    /// A new array with the points in reverse order, autoreleased.
    PointArray* reverse() const;
    /// A new array with the same points, autoreleased.
    PointArray* clone() const override;

private:
    std::vector<Vec2> m_points;
};

} // namespace engine
