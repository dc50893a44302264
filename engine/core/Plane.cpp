/*
 * Builds a plane from a normal plus either a distance or a point on it, and classifies points by
 * their signed distance.
 */
#include "engine/core/Plane.h"

#include <cfloat>

namespace engine
{

Plane::Plane(const Vec3& normal, float distance)
{
    initPlane(normal, distance);
}

Plane::Plane(const Vec3& normal, const Vec3& point)
{
    initPlane(normal, point);
}

void Plane::initPlane(const Vec3& normal, float distance)
{
    m_normal = normal.getNormalized();
    m_distance = distance;
}

void Plane::initPlane(const Vec3& normal, const Vec3& point)
{
    m_normal = normal.getNormalized();
    // For example, normal (0, 2, 0) through (5, 3, 1) becomes normal (0, 1, 0) with distance 3.
    m_distance = m_normal.dot(point);
}

float Plane::dist2Plane(const Vec3& point) const
{
    return m_normal.dot(point) - m_distance;
}

Plane::PointSide Plane::getSide(const Vec3& point) const
{
    const float d = dist2Plane(point);
    // Points within FLT_EPSILON of the plane on either side count as InPlane.
    if (d > FLT_EPSILON)
        return PointSide::Front;
    if (d < -FLT_EPSILON)
        return PointSide::Behind;
    return PointSide::InPlane;
}

} // namespace engine
