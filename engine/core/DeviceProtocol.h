#pragma once

namespace engine
{

/// The device services that engine code below the platform layer needs
/// (the layer's accelerometer switch). The platform registers its
/// implementation when the application object is built; until then calls
/// through `getRegisteredInstance` have nothing to reach and are skipped.
class DeviceProtocol
{
public:
    virtual ~DeviceProtocol() = default;

    virtual void setAccelerometerEnabled(bool isEnabled) = 0;
    /// Seconds between samples.
    virtual void setAccelerometerInterval(float interval) = 0;

    /// The registered services, or null. Not owned.
    static DeviceProtocol* getRegisteredInstance() { return s_registered; }
    static void registerInstance(DeviceProtocol* device) { s_registered = device; }

protected:
    DeviceProtocol() = default;

private:
    static inline DeviceProtocol* s_registered = nullptr;
};

} // namespace engine
