#pragma once

namespace engine
{

/// Device services of the operating system. A desktop has no accelerometer:
/// the switch and the interval reach the accelerometer dispatcher, which
/// forwards samples fed to it (by tests) while it is on.
class Device
{
public:
    Device() = delete;

    static void setAccelerometerEnabled(bool isEnabled);
    /// Seconds between samples.
    static void setAccelerometerInterval(float interval);

    /// Makes these services reachable from engine code below the platform
    /// layer (DeviceProtocol). The application object calls it.
    static void registerWithEngine();
};

} // namespace engine
