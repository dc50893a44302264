/*
 * Connects the engine's DeviceProtocol to this platform. A function-local PlatformDevice forwards
 * each call to Device's static functions. These pass accelerometer settings to
 * AccelerometerDispatcher and text rendering to SystemFontRasterizer. Screen scale and idiom live
 * in file statics set by setScreen, and getDPI derives the DPI from them and caches it.
 */
#include "engine/platform/Device.h"

#include "engine/core/DeviceProtocol.h"
#include "engine/platform/AccelerometerDispatcher.h"
#include "engine/text/SystemFontRasterizer.h"

namespace engine
{

namespace
{

class PlatformDevice : public DeviceProtocol
{
public:
    void setAccelerometerEnabled(bool isEnabled) override { Device::setAccelerometerEnabled(isEnabled); }
    void setAccelerometerInterval(float interval) override { Device::setAccelerometerInterval(interval); }
    Data getTextureDataForText(const std::string& text, const FontDefinition& definition, int alignment, int& width,
                               int& height, bool& hasPremultipliedAlpha) override
    {
        return Device::getTextureDataForText(text, definition, alignment, width, height, hasPremultipliedAlpha);
    }
    int getDPI() override { return Device::getDPI(); }
};

float s_screenScale = 1.0f;
Device::Idiom s_idiom = Device::Idiom::PHONE;
// -1 marks the DPI as not yet computed.
int s_dpi = -1;

} // namespace

void Device::setAccelerometerEnabled(bool isEnabled)
{
    AccelerometerDispatcher::getInstance()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval)
{
    AccelerometerDispatcher::getInstance()->setAccelerometerInterval(interval);
}

void Device::setScreen(float scale, Idiom idiom)
{
    // A scale of zero or less falls back to 1. Resetting s_dpi makes the next getDPI recompute the
    // DPI from the new values.
    s_screenScale = scale > 0.0f ? scale : 1.0f;
    s_idiom = idiom;
    s_dpi = -1;
}

int Device::getDPI()
{
    if (s_dpi < 0)
    {
        // A tablet at scale 2 gives 264; a phone at scale 2 gives 326, with the product truncated
        // toward zero.
        const float perPoint = s_idiom == Idiom::TABLET ? 132.0f : s_idiom == Idiom::OTHER ? 160.0f : 163.0f;
        s_dpi = static_cast<int>(perPoint * s_screenScale);
    }
    return s_dpi;
}

Data Device::getTextureDataForText(const std::string& text, const FontDefinition& definition, int alignment, int& width,
                                   int& height, bool& hasPremultipliedAlpha)
{
    return SystemFontRasterizer::drawText(text, definition, alignment, width, height, hasPremultipliedAlpha);
}

void Device::registerWithEngine()
{
    // Static, so the registered pointer stays valid for the whole process, and repeated calls
    // register the same object.
    static PlatformDevice device;
    DeviceProtocol::registerInstance(&device);
}

} // namespace engine
