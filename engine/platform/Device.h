#pragma once

#include "engine/core/Data.h"

#include <string>

namespace engine
{

struct FontDefinition;

/// Device services of the operating system. A desktop has no accelerometer:
/// the switch and the interval reach the accelerometer dispatcher, which
/// forwards samples fed to it (by tests) while it is on.
class Device
{
public:
    enum class Idiom
    {
        PHONE,
        TABLET,
        /// Neither a phone nor a tablet.
        OTHER,
    };

    Device() = delete;

    static void setAccelerometerEnabled(bool isEnabled);
    /// Seconds between samples.
    static void setAccelerometerInterval(float interval);

    /// The screen the game pretends to run on (from its device profile): its
    /// pixels per point and its kind. A phone of scale 1 until set; setting it
    /// forgets the DPI computed so far.
    static void setScreen(float scale, Idiom idiom);
    /// Computed once: 132, 163 or 160 dots per point-inch (tablet, phone,
    /// other) times the screen scale, truncated.
    static int getDPI();

    /// The text drawn with a system font or one of the game's fonts: see
    /// DeviceProtocol::getTextureDataForText.
    static Data getTextureDataForText(const std::string& text, const FontDefinition& definition, int alignment,
                                      int& width, int& height, bool& hasPremultipliedAlpha);

    /// Makes these services reachable from engine code below the platform
    /// layer (DeviceProtocol). The application object calls it.
    static void registerWithEngine();
};

} // namespace engine
