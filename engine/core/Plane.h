#pragma once

#include "engine/core/Vec3.h"

namespace engine
{

/// The plane of points p with normal . p == distance: distance is how far the
/// plane lies from the origin along its normal. The default is the xy plane
/// (normal (0, 0, 1), distance 0).
class Plane
{
public:
    enum class PointSide
    {
        InPlane,
        Front,
        Behind,
    };

    constexpr Plane() = default;
    /// normal is normalised; a zero normal is kept as it is.
    Plane(const Vec3& normal, float distance);
    /// The plane through point with that normal.
    Plane(const Vec3& normal, const Vec3& point);

    void initPlane(const Vec3& normal, float distance);
    void initPlane(const Vec3& normal, const Vec3& point);

    const Vec3& getNormal() const { return m_normal; }
    float getDist() const { return m_distance; }

    /// Signed distance of point: positive on the normal's side.
    float dist2Plane(const Vec3& point) const;
    PointSide getSide(const Vec3& point) const;

private:
    Vec3 m_normal{0.0f, 0.0f, 1.0f};
    float m_distance = 0.0f;
};

} // namespace engine
