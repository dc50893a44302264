#pragma once

#include "app/DeviceProfile.h"

#include <cstdint>
#include <string>

/// What the game executable was asked to do.
struct CommandLine
{
    enum class Display
    {
        /// A window when a display server is reachable, off-screen otherwise.
        AUTO,
        WINDOW,
        HEADLESS,
    };

    /// Stop after this many frames (0: run until closed).
    uint64_t frames = 0;
    /// Every frame advances the clock by exactly one frame interval.
    bool steppedClock = false;
    Display display = Display::AUTO;
    /// The device pretended to: frame size in pixels and tablet or phone.
    DeviceProfile profile = DeviceProfile::defaultProfile();
    /// PNG file to write the last frame to (needs --frames); empty: none.
    std::string screenshotPath;
    bool showHelp = false;
    std::string error;

    /// Parses argv; on a bad argument `error` says what is wrong.
    static CommandLine parse(int argc, const char* const* argv);
    static const char* usage();

    /// Whether to open a window, given whether a display server is reachable.
    bool wantsWindow(bool displayPresent) const;
    /// A display server is named in the environment (DISPLAY or WAYLAND_DISPLAY).
    static bool displayPresent();
};
