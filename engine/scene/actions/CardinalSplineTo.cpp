/*
 * Moves a node along a cardinal spline through retained control points, splitting progress evenly
 * between segments. Positions go through the virtual updatePosition, which also records where the
 * node was placed, so that movement by other code can be detected and added.
 */
#include "engine/scene/actions/CardinalSplineTo.h"

#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionCreate.h"

#include <algorithm>
#include <cmath>

namespace engine
{

Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float s = (1.0f - tension) / 2.0f;

    // Basis weights; at t = 0 they are 0, 1, 0, 0 and at t = 1 they are 0, 0, 1, 0, so each
    // segment starts at p1 and ends at p2.
    const float b1 = s * ((-t3 + (2.0f * t2)) - t);
    const float b2 = s * (-t3 + t2) + (2.0f * t3 - 3.0f * t2 + 1.0f);
    const float b3 = s * (t3 - 2.0f * t2 + t) + (-2.0f * t3 + 3.0f * t2);
    const float b4 = s * (t3 - t2);

    return Vec2(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

CardinalSplineTo* CardinalSplineTo::create(float duration, PointArray* points, float tension)
{
    return detail::createAutoreleased<CardinalSplineTo>(
        [&](CardinalSplineTo* action) { return action->initWithDuration(duration, points, tension); });
}

bool CardinalSplineTo::initWithDuration(float duration, PointArray* points, float tension)
{
    ActionInterval::initWithDuration(duration);
    m_points.reset(points);
    m_tension = tension;
    return true;
}

CardinalSplineTo* CardinalSplineTo::clone() const
{
    return create(m_duration, m_points ? m_points->clone() : nullptr, m_tension);
}

CardinalSplineTo* CardinalSplineTo::reverse() const
{
    return create(m_duration, m_points ? m_points->reverse() : nullptr, m_tension);
}

void CardinalSplineTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    const ssize_t count = m_points ? m_points->count() : 0;
    // Below two points there is no segment to divide the time between.
    m_deltaT = count >= 2 ? 1.0f / static_cast<float>(count - 1) : 1.0f;
    // Taken as the last placed position, so the first update sees no outside movement.
    m_previousPosition = target->getPosition();
    m_accumulatedDiff = Vec2();
}

void CardinalSplineTo::update(float t)
{
    const ssize_t count = m_points ? m_points->count() : 0;
    if (count == 0 || !m_target)
        return;
    if (count == 1)
    {
        updatePosition(m_points->getControlPointAtIndex(0));
        return;
    }

    // An ease can hand over any float (powf of a negative rate at 0 is
    // infinite, a NaN rate gives NaN); the segment index must stay in range.
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);

    ssize_t p = 0;
    float localT = 0.0f;
    // Progress 1 gets its own case so the curve ends exactly at the last point, whatever t /
    // m_deltaT rounds to.
    if (t == 1.0f)
    {
        p = count - 1;
        localT = 1.0f;
    }
    else
    {
        // With 5 points m_deltaT is 0.25, so t = 0.6 gives segment p = 2 and localT = (0.6 - 0.5)
        // / 0.25 = 0.4.
        p = static_cast<ssize_t>(t / m_deltaT);
        localT = (t - m_deltaT * static_cast<float>(p)) / m_deltaT;
    }

    const Vec2 p0 = m_points->getControlPointAtIndex(p - 1);
    const Vec2 p1 = m_points->getControlPointAtIndex(p);
    const Vec2 p2 = m_points->getControlPointAtIndex(p + 1);
    const Vec2 p3 = m_points->getControlPointAtIndex(p + 2);
    Vec2 position = cardinalSplineAt(p0, p1, p2, p3, m_tension, localT);

    const Vec2 diff = m_target->getPosition() - m_previousPosition;
    // Any move of the node since the last placement is added to a running offset, which then
    // shifts this position.
    if (diff.x != 0.0f || diff.y != 0.0f)
    {
        m_accumulatedDiff = m_accumulatedDiff + diff;
        position = position + m_accumulatedDiff;
    }
    updatePosition(position);
}

void CardinalSplineTo::updatePosition(const Vec2& position)
{
    m_target->setPosition(position);
    // Recorded so the next update can tell movement by other code from its own.
    m_previousPosition = position;
}

} // namespace engine
