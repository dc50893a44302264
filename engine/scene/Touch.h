#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"

namespace engine
{

/// One finger, from its began phase until the GL view releases it after the
/// ended or cancelled phase. The dispatcher recognises a finger across phases
/// by the identity of this object.
///
/// Points are in view coordinates: design points, origin at the top left.
class Touch : public Ref
{
public:
    Touch() = default;
    ~Touch() override = default;

    /// Records a new point for the finger in slot `id`. The first call also
    /// makes it the start and the previous point.
    void setTouchInfo(int id, float x, float y);

    /// The touch slot (0 to 14) the GL view gave this finger.
    int getID() const { return m_id; }
    /// Current point in scene coordinates (origin at the bottom left).
    Vec2 getLocation() const;
    /// Previous point in scene coordinates.
    Vec2 getPreviousLocation() const;
    /// First point in scene coordinates.
    Vec2 getStartLocation() const;
    /// Current point minus previous point, in scene coordinates.
    Vec2 getDelta() const;
    Vec2 getLocationInView() const { return m_point; }
    Vec2 getPreviousLocationInView() const { return m_prevPoint; }
    Vec2 getStartLocationInView() const { return m_startPoint; }

private:
    int m_id = 0;
    bool m_startPointCaptured = false;
    Vec2 m_startPoint;
    Vec2 m_point;
    Vec2 m_prevPoint;
};

} // namespace engine
