#pragma once

#include "engine/scene/Acceleration.h"

namespace engine
{

/// Turns accelerometer samples into acceleration events for the Director's
/// event dispatcher, while switched on.
///
/// Desktops have no sensor, so nothing feeds it by itself; `accelerometer`
/// is the entry a sensor (or a test) calls on the engine thread. x and y are
/// turned to match the interface orientation.
class AccelerometerDispatcher
{
public:
    enum class Orientation
    {
        PORTRAIT = 1,
        PORTRAIT_UPSIDE_DOWN = 2,
        LANDSCAPE_RIGHT = 3,
        LANDSCAPE_LEFT = 4,
    };

    static constexpr float kDefaultInterval = 0.02f;

    /// The shared dispatcher, created on first use.
    static AccelerometerDispatcher* getInstance();
    static void destroyInstance();

    void setAccelerometerEnabled(bool isEnabled) { m_enabled = isEnabled; }
    bool isAccelerometerEnabled() const { return m_enabled; }
    void setAccelerometerInterval(float interval) { m_interval = interval; }
    float getAccelerometerInterval() const { return m_interval; }
    /// Portrait unless told otherwise (the game is portrait only).
    void setOrientation(Orientation orientation) { m_orientation = orientation; }
    Orientation getOrientation() const { return m_orientation; }

    /// One sample in g with its time in seconds. Ignored while switched off;
    /// otherwise stored, turned to the orientation and dispatched.
    void accelerometer(double x, double y, double z, double timestamp);
    /// The latest sample, after turning.
    const Acceleration& getAcceleration() const { return m_acceleration; }

private:
    AccelerometerDispatcher() = default;

    Acceleration m_acceleration;
    bool m_enabled = false;
    float m_interval = kDefaultInterval;
    Orientation m_orientation = Orientation::PORTRAIT;
};

} // namespace engine
