/*
 * Turns elapsed time into clamped progress for update; init and start reset the clock, so the next
 * step reports progress 0.
 */
#include "engine/scene/actions/ActionInterval.h"

#include <algorithm>
#include <cfloat>

namespace engine
{

bool ActionInterval::initWithDuration(float duration)
{
    // A stored 0 would report done right after the update(0) step; with FLT_EPSILON, a later step
    // with positive dt reaches update(1).
    m_duration = duration == 0.0f ? FLT_EPSILON : duration;
    m_elapsed = 0.0f;
    m_firstTick = true;
    return true;
}

ActionInterval* ActionInterval::clone() const
{
    return nullptr;
}

ActionInterval* ActionInterval::reverse() const
{
    return nullptr;
}

bool ActionInterval::isDone() const
{
    return m_elapsed >= m_duration;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.0f;
    m_firstTick = true;
}

void ActionInterval::step(float dt)
{
    if (m_firstTick)
    {
        m_firstTick = false;
        m_elapsed = 0.0f;
    }
    else
    {
        m_elapsed += dt;
    }
    // With duration 2 and steps of 0.5, progress runs 0, 0.25, 0.5, 0.75, 1; any overshoot is
    // clamped to 1.
    const float progress = m_elapsed / std::max(m_duration, FLT_EPSILON);
    update(std::clamp(progress, 0.0f, 1.0f));
}

} // namespace engine
