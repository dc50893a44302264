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
    /// A play script to run (stepped clock, headless unless --window).
    std::string scriptPath;
    /// Folder of a play's screenshots, save folder and caches; empty: a new
    /// temporary folder.
    std::string outDir;
    /// Prepared save folder, copied into the play's fresh save folder.
    std::string savesDir;
    /// The resource folder; empty: "resources" beside the executable.
    std::string resourcesDir;
    /// Services settings file (JSON); empty: the shipped one.
    std::string servicesPath;
    /// The screen to start with, by class name; empty: the content sync.
    std::string startScene;
    /// End after the first frame drawn with this screen running, saying so
    /// (start-up timing); empty: no such end.
    std::string exitAtScene;
    /// A play draws one frame in this many (and every frame a screenshot or
    /// a capture needs); the others are updated but not drawn.
    uint64_t drawEvery = 1;
    /// Seed of every random draw; set when `hasSeed`.
    uint32_t seed = 0;
    bool hasSeed = false;
    /// Where the stepped clock starts, seconds since 1970 (from
    /// --local-time, read in the local time zone); 0 when not given.
    int64_t clockStart = 0;
    bool showHelp = false;
    std::string error;

    /// Parses argv; on a bad argument `error` says what is wrong.
    static CommandLine parse(int argc, const char* const* argv);
    static const char* usage();
    /// Checks what the options name before anything starts: the resource
    /// folder (or "resources" beside the executable), the services file, the
    /// screenshot's folder, the save folder to copy and the screen names
    /// (against the registered screens). False with `problem` set, one line
    /// naming the bad value.
    bool check(std::string& problem) const;

    /// Whether to open a window, given whether a display server is reachable.
    bool wantsWindow(bool displayPresent) const;
    /// A display server is named in the environment (DISPLAY or WAYLAND_DISPLAY).
    static bool displayPresent();
    /// Seconds since 1970 of "YYYY-MM-DDTHH:MM" in the local time zone;
    /// false when the text is not such a time.
    static bool parseLocalTime(const std::string& text, int64_t& out);
};
