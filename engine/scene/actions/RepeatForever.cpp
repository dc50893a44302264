/*
 * Wraps an interval action and drives it by step, restarting it each time it finishes, so it is
 * never done. Time that ran past the end of one cycle is fed into the next.
 */
#include "engine/scene/actions/RepeatForever.h"

#include "engine/scene/actions/ActionCreate.h"

#include <cmath>

namespace engine
{

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    // A null action gives null rather than a wrapper with nothing inside.
    if (!action)
        return nullptr;
    return detail::createAutoreleased<RepeatForever>(
        [action](RepeatForever* repeat)
        {
            repeat->m_innerAction.reset(action);
            return true;
        });
}

RepeatForever* RepeatForever::clone() const
{
    return create(m_innerAction->clone());
}

RepeatForever* RepeatForever::reverse() const
{
    return create(m_innerAction->reverse());
}

bool RepeatForever::isDone() const
{
    // Never done, so it runs until stopped from outside.
    return false;
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_innerAction->startWithTarget(target);
}

void RepeatForever::step(float dt)
{
    m_innerAction->step(dt);
    if (m_innerAction->isDone())
    {
        const float innerDuration = m_innerAction->getDuration();
        float diff = m_innerAction->getElapsed() - innerDuration;
        if (diff > innerDuration)
            diff = std::fmod(diff, innerDuration);
        // Restarting resets the inner action's elapsed time and progress for the next cycle.
        m_innerAction->startWithTarget(m_target);
        // The first step after a start drops its dt; the second carries the overshoot.
        m_innerAction->step(0.0f);
        m_innerAction->step(diff);
    }
}

} // namespace engine
