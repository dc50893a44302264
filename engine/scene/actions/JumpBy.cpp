/*
 * Moves a node by a displacement in a number of parabolic hops of equal length. Each update
 * recomputes the position from the start point, progress and hop phase, and the start point
 * absorbs any movement other code made since the previous update.
 */
#include "engine/scene/actions/JumpBy.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionCreate.h"

#include <cmath>

namespace engine
{

JumpBy* JumpBy::create(float duration, const Vec2& position, float height, int jumps)
{
    return detail::createAutoreleased<JumpBy>([&](JumpBy* action)
                                              { return action->initWithDuration(duration, position, height, jumps); });
}

bool JumpBy::initWithDuration(float duration, const Vec2& position, float height, int jumps)
{
    ActionInterval::initWithDuration(duration);
    // A negative count would give a negative phase in fmod, so it is clamped to 0, which leaves a
    // straight move with no hops.
    if (jumps < 0)
    {
        logWarning("Actions: a jump count of %d is taken as 0", jumps);
        jumps = 0;
    }
    m_delta = position;
    m_height = height;
    m_jumps = jumps;
    return true;
}

JumpBy* JumpBy::clone() const
{
    return create(m_duration, m_delta, m_height, m_jumps);
}

JumpBy* JumpBy::reverse() const
{
    return create(m_duration, Vec2(-m_delta.x, -m_delta.y), m_height, m_jumps);
}

void JumpBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Reads the target's position directly, so a non-null target is expected here.
    m_startPosition = target->getPosition();
    m_previousPosition = m_startPosition;
}

void JumpBy::update(float t)
{
    if (!m_target)
        return;
    const float frac = std::fmod(t * static_cast<float>(m_jumps), 1.0f);
    // Height 10, 2 jumps, t = 0.25: frac = 0.5 and the arc adds 40 × 0.5 × 0.5 = 10, the peak; at
    // t = 0.5 frac is 0 and the arc is back to the line.
    const float y = ((m_height * 4.0f) * frac) * (1.0f - frac) + m_delta.y * t;
    const float x = m_delta.x * t;
    const Vec2 current = m_target->getPosition();
    // Shifts the start point by whatever moved the node since the last update, so this jump stacks
    // with other movement.
    m_startPosition = m_startPosition + (current - m_previousPosition);
    const Vec2 position = m_startPosition + Vec2(x, y);
    m_target->setPosition(position);
    m_previousPosition = position;
}

} // namespace engine
