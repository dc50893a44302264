#pragma once

#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"
#include "engine/scene/actions/ActionInterval.h"

namespace engine
{

/// Moves the node by a displacement. Moves add up: a change of the node's
/// position made meanwhile by anything else is kept.
class MoveBy : public ActionInterval
{
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    static MoveBy* create(float duration, const Vec3& deltaPosition);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    bool initWithDuration(float duration, const Vec3& deltaPosition);

    bool m_is3D = false;
    Vec3 m_positionDelta;
    Vec3 m_startPosition;
    Vec3 m_previousPosition;
};

} // namespace engine
