/*
 * Rotates a node over an interval by a fixed angle delta, using either its 3D rotation or its two
 * rotation-skew angles. Every create overload funnels into the private factory, which stores the
 * mode and delta before initWithDuration; clone and reverse rebuild through it with the same
 * duration. startWithTarget must run before update, because it captures the node's current angles
 * as the base that update adds the scaled delta to.
 */
#include "engine/scene/actions/RotateBy.h"

#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionCreate.h"

namespace engine
{

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle, bool is3D)
{
    return detail::createAutoreleased<RotateBy>(
        [&](RotateBy* action)
        {
            action->m_is3D = is3D;
            action->m_deltaAngle = deltaAngle;
            return action->initWithDuration(duration);
        });
}

RotateBy* RotateBy::create(float duration, float deltaAngle)
{
    // Both skew angles get the same delta, so update can take its single setRotation branch
    // whenever the node's two skew angles also match.
    return create(duration, Vec3(deltaAngle, deltaAngle, 0.0f), false);
}

RotateBy* RotateBy::create(float duration, float deltaAngleX, float deltaAngleY)
{
    return create(duration, Vec3(deltaAngleX, deltaAngleY, 0.0f), false);
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D)
{
    return create(duration, deltaAngle3D, true);
}

RotateBy* RotateBy::clone() const
{
    return create(m_duration, m_deltaAngle, m_is3D);
}

RotateBy* RotateBy::reverse() const
{
    // Negating all three components undoes the turn: a delta of (90, 90, 0) reverses to (-90, -90,
    // 0).
    return create(m_duration, -m_deltaAngle, m_is3D);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (m_is3D)
    {
        m_startAngle = target->getRotation3D();
    }
    else
    {
        m_startAngle.x = target->getRotationSkewX();
        m_startAngle.y = target->getRotationSkewY();
    }
}

void RotateBy::update(float t)
{
    if (!m_target)
        return;
    if (m_is3D)
    {
        m_target->setRotation3D(m_startAngle + m_deltaAngle * t);
    }
    else if (m_startAngle.x == m_startAngle.y && m_deltaAngle.x == m_deltaAngle.y)
    {
        // Equal starts and equal deltas keep both skew angles in step through one call; for
        // example, start 30 with delta 60 at t = 0.5 sets 60.
        m_target->setRotation(m_startAngle.x + m_deltaAngle.x * t);
    }
    else
    {
        m_target->setRotationSkewX(m_startAngle.x + m_deltaAngle.x * t);
        m_target->setRotationSkewY(m_startAngle.y + m_deltaAngle.y * t);
    }
}

} // namespace engine
