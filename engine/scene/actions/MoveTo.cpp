/*
 * A move to an absolute position, stored as the end point. The displacement toward it is only
 * worked out at start, from where the node is then, and the parent's update does the rest.
 */
#include "engine/scene/actions/MoveTo.h"

#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionCreate.h"

namespace engine
{

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    // z is set to 0, so a node at z = 5 ends at z 0.
    return create(duration, Vec3(position.x, position.y, 0.0f));
}

MoveTo* MoveTo::create(float duration, const Vec3& position)
{
    return detail::createAutoreleased<MoveTo>(
        [&](MoveTo* action)
        {
            action->m_endPosition = position;
            // Initialises only the interval part; the displacement is filled in at start.
            return action->ActionInterval::initWithDuration(duration);
        });
}

MoveTo* MoveTo::clone() const
{
    return create(m_duration, m_endPosition);
}

MoveTo* MoveTo::reverse() const
{
    return nullptr;
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    // Node at (10, 0) moving to (100, 0): the displacement becomes (90, 0).
    m_positionDelta = m_endPosition - target->getPosition3D();
}

} // namespace engine
