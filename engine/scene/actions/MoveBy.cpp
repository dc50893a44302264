/*
 * Moves a node by a 3D displacement over its duration. Start keeps the node's position; each
 * update first shifts that start by any movement other code made since the previous update, then
 * places the node at start plus displacement times progress.
 */
#include "engine/scene/actions/MoveBy.h"

#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionCreate.h"

namespace engine
{

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition)
{
    // A 2D displacement leaves z unchanged through a zero z step.
    return create(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition)
{
    return detail::createAutoreleased<MoveBy>([&](MoveBy* action)
                                              { return action->initWithDuration(duration, deltaPosition); });
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition)
{
    ActionInterval::initWithDuration(duration);
    m_is3D = true;
    m_positionDelta = deltaPosition;
    return true;
}

MoveBy* MoveBy::clone() const
{
    return create(m_duration, m_positionDelta);
}

MoveBy* MoveBy::reverse() const
{
    return create(m_duration, -m_positionDelta);
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Reads the target's position directly, so a non-null target is expected here.
    m_startPosition = target->getPosition3D();
    m_previousPosition = m_startPosition;
}

void MoveBy::update(float t)
{
    if (!m_target)
        return;
    const Vec3 current = m_target->getPosition3D();
    // Start (0, 0), delta (100, 0): at t = 0.5 the node sits at (50, 0). If other code moves it to
    // (50, 20), the start becomes (0, 20) and t = 0.6 puts it at (60, 20).
    m_startPosition = m_startPosition + (current - m_previousPosition);
    const Vec3 position = m_startPosition + m_positionDelta * t;
    m_target->setPosition3D(position);
    m_previousPosition = position;
}

} // namespace engine
