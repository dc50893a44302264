/*
 * Interpolates a node's three scales linearly from their values at start to fixed end scales over
 * the action's duration. The create overloads funnel into the four-scale factory, which stores the
 * end scales through initWithDuration. startWithTarget captures the start scales and per-axis
 * deltas, and update multiplies those deltas by the progress t.
 */
#include "engine/scene/actions/ScaleTo.h"

#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionCreate.h"

namespace engine
{

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return create(duration, scale, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    return create(duration, scaleX, scaleY, 1.0f);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY, float scaleZ)
{
    return detail::createAutoreleased<ScaleTo>([&](ScaleTo* action)
                                               { return action->initWithDuration(duration, scaleX, scaleY, scaleZ); });
}

// Stores only the end scales; the start scales and deltas wait for startWithTarget because they
// depend on the node the action runs on.
bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY, float scaleZ)
{
    ActionInterval::initWithDuration(duration);
    m_endScaleX = scaleX;
    m_endScaleY = scaleY;
    m_endScaleZ = scaleZ;
    return true;
}

ScaleTo* ScaleTo::clone() const
{
    return create(m_duration, m_endScaleX, m_endScaleY, m_endScaleZ);
}

ScaleTo* ScaleTo::reverse() const
{
    return nullptr;
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startScaleX = target->getScaleX();
    m_startScaleY = target->getScaleY();
    m_startScaleZ = target->getScaleZ();
    m_deltaX = m_endScaleX - m_startScaleX;
    m_deltaY = m_endScaleY - m_startScaleY;
    m_deltaZ = m_endScaleZ - m_startScaleZ;
}

void ScaleTo::update(float t)
{
    if (!m_target)
        return;
    // For example, start 1 and end 3 at t = 0.25 give 1 + 2 × 0.25 = 1.5.
    m_target->setScaleX(m_startScaleX + m_deltaX * t);
    m_target->setScaleY(m_startScaleY + m_deltaY * t);
    m_target->setScaleZ(m_startScaleZ + m_deltaZ * t);
}

} // namespace engine
