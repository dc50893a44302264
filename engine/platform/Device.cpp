#include "engine/platform/Device.h"

#include "engine/core/DeviceProtocol.h"
#include "engine/platform/AccelerometerDispatcher.h"

namespace engine
{

namespace
{

class PlatformDevice : public DeviceProtocol
{
public:
    void setAccelerometerEnabled(bool isEnabled) override { Device::setAccelerometerEnabled(isEnabled); }
    void setAccelerometerInterval(float interval) override { Device::setAccelerometerInterval(interval); }
};

} // namespace

void Device::setAccelerometerEnabled(bool isEnabled)
{
    AccelerometerDispatcher::getInstance()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval)
{
    AccelerometerDispatcher::getInstance()->setAccelerometerInterval(interval);
}

void Device::registerWithEngine()
{
    static PlatformDevice device;
    DeviceProtocol::registerInstance(&device);
}

} // namespace engine
