/*
 * A jump to an absolute position. The parent init stores the given position as the displacement;
 * that value is kept as the end point, and the real displacement is taken when the action starts.
 */
#include "engine/scene/actions/JumpTo.h"

#include "engine/scene/actions/ActionCreate.h"

namespace engine
{

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps)
{
    return detail::createAutoreleased<JumpTo>(
        [&](JumpTo* action)
        {
            action->initWithDuration(duration, position, height, jumps);
            // Going through the parent init applies its clamping of negative jump counts before
            // the end point is copied out.
            action->m_endPosition = action->m_delta;
            return true;
        });
}

JumpTo* JumpTo::clone() const
{
    return create(m_duration, m_endPosition, m_height, m_jumps);
}

JumpTo* JumpTo::reverse() const
{
    // A jump to an absolute place has no reverse here.
    return nullptr;
}

void JumpTo::startWithTarget(Node* target)
{
    JumpBy::startWithTarget(target);
    // Node at (10, 0) jumping to (100, 0): the displacement becomes (90, 0).
    m_delta = m_endPosition - m_startPosition;
}

} // namespace engine
