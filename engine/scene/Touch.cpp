/*
 * Stores one finger's current, previous and first points in view coordinates; the location getters
 * convert them to scene coordinates through the Director on each call.
 */
#include "engine/scene/Touch.h"

#include "engine/scene/Director.h"

namespace engine
{

void Touch::setTouchInfo(int id, float x, float y)
{
    m_id = id;
    m_prevPoint = m_point;
    m_point.x = x;
    m_point.y = y;
    if (!m_startPointCaptured)
    {
        m_startPoint = m_point;
        // Otherwise the first delta would run from the default point.
        m_prevPoint = m_point;
        m_startPointCaptured = true;
    }
}

Vec2 Touch::getLocation() const
{
    return Director::getInstance()->convertToGL(m_point);
}

Vec2 Touch::getPreviousLocation() const
{
    return Director::getInstance()->convertToGL(m_prevPoint);
}

Vec2 Touch::getStartLocation() const
{
    return Director::getInstance()->convertToGL(m_startPoint);
}

Vec2 Touch::getDelta() const
{
    return getLocation() - getPreviousLocation();
}

} // namespace engine
