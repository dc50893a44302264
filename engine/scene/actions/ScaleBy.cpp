/*
 * Scales a node by factors relative to its scale at start, reusing ScaleTo's interpolation. Here
 * the end fields hold factors rather than target scales, and startWithTarget replaces ScaleTo's
 * deltas with start × factor − start.
 */
#include "engine/scene/actions/ScaleBy.h"

#include "engine/scene/actions/ActionCreate.h"

namespace engine
{

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY)
{
    return create(duration, factorX, factorY, 1.0f);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY, float factorZ)
{
    return detail::createAutoreleased<ScaleBy>(
        [&](ScaleBy* action) { return action->initWithDuration(duration, factorX, factorY, factorZ); });
}

ScaleBy* ScaleBy::clone() const
{
    return create(m_duration, m_endScaleX, m_endScaleY, m_endScaleZ);
}

ScaleBy* ScaleBy::reverse() const
{
    // Reciprocals undo the change: a factor of 2 reverses with 0.5.
    return create(m_duration, 1.0f / m_endScaleX, 1.0f / m_endScaleY, 1.0f / m_endScaleZ);
}

void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    // For example, start 2 with factor 1.5 gives a delta of 2 × 1.5 − 2 = 1, so the scale ends at
    // 3.
    m_deltaX = m_startScaleX * m_endScaleX - m_startScaleX;
    m_deltaY = m_startScaleY * m_endScaleY - m_startScaleY;
    m_deltaZ = m_startScaleZ * m_endScaleZ - m_startScaleZ;
}

} // namespace engine
