/*
 * Holds one lazily created dispatcher in s_shared. accelerometer stores each sample, turns x and y
 * to match the orientation, and sends the sample as an EventAcceleration through the Director's
 * event dispatcher.
 */
#include "engine/platform/AccelerometerDispatcher.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventAcceleration.h"
#include "engine/scene/EventDispatcher.h"

namespace engine
{

namespace
{
AccelerometerDispatcher* s_shared = nullptr;
} // namespace

AccelerometerDispatcher* AccelerometerDispatcher::getInstance()
{
    if (!s_shared)
        s_shared = new AccelerometerDispatcher();
    return s_shared;
}

void AccelerometerDispatcher::destroyInstance()
{
    delete s_shared;
    s_shared = nullptr;
}

void AccelerometerDispatcher::accelerometer(double x, double y, double z, double timestamp)
{
    if (!m_enabled)
        return;

    m_acceleration.x = x;
    m_acceleration.y = y;
    m_acceleration.z = z;
    m_acceleration.timestamp = timestamp;

    // For LANDSCAPE_RIGHT, a raw (1, 0) becomes (0, 1); z and the timestamp are never turned.
    switch (m_orientation)
    {
    case Orientation::PORTRAIT:
        break;
    case Orientation::PORTRAIT_UPSIDE_DOWN:
        m_acceleration.x = -x;
        m_acceleration.y = -y;
        break;
    case Orientation::LANDSCAPE_RIGHT:
        m_acceleration.x = -y;
        m_acceleration.y = x;
        break;
    case Orientation::LANDSCAPE_LEFT:
        m_acceleration.x = y;
        m_acceleration.y = -x;
        break;
    default:
    {
        // Static, so an unknown orientation is reported only once per process, while its samples
        // still go out unturned.
        static bool warned = false;
        if (!warned)
        {
            warned = true;
            logWarning("AccelerometerDispatcher: unknown orientation %d, samples left unturned",
                       static_cast<int>(m_orientation));
        }
        break;
    }
    }

    EventAcceleration event(m_acceleration);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

} // namespace engine
