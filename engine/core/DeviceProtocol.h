#pragma once

#include "engine/core/Data.h"

#include <string>

namespace engine
{

struct FontDefinition;

/// The device services that engine code below the platform layer needs
/// (the layer's accelerometer switch, the text drawing of system-font
/// textures, the screen's dots per inch). The platform registers its
/// implementation when the application object is built; until then calls
/// through `getRegisteredInstance` have nothing to reach and are skipped.
class DeviceProtocol
{
public:
    virtual ~DeviceProtocol() = default;

    virtual void setAccelerometerEnabled(bool isEnabled) = 0;
    /// Seconds between samples.
    virtual void setAccelerometerInterval(float interval) = 0;

    /// The text drawn into premultiplied RGBA8888 pixels, top row first, exactly width x height x 4 bytes.
    /// `definition` is in pixels; `alignment` holds the vertical alignment in its high nibble (1 top,
    /// 3 centre, 2 bottom) and the horizontal one in its low nibble (1 left, 3 centre, 2 right). Empty data,
    /// out values untouched, when nothing can be drawn. No text drawing by default.
    virtual Data getTextureDataForText(const std::string& /*text*/, const FontDefinition& /*definition*/,
                                       int /*alignment*/, int& /*width*/, int& /*height*/,
                                       bool& /*hasPremultipliedAlpha*/)
    {
        return Data();
    }
    /// Dots per inch of the screen.
    virtual int getDPI() { return 160; }

    /// The registered services, or null. Not owned.
    static DeviceProtocol* getRegisteredInstance() { return s_registered; }
    static void registerInstance(DeviceProtocol* device) { s_registered = device; }

protected:
    DeviceProtocol() = default;

private:
    static inline DeviceProtocol* s_registered = nullptr;
};

} // namespace engine
