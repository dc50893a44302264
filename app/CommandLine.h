#pragma once

#include <cstdint>
#include <string>

/// What the game executable was asked to do.
struct CommandLine
{
    /// Stop after this many frames (0: run until closed).
    uint64_t frames = 0;
    /// Every frame advances the clock by exactly one frame interval.
    bool steppedClock = false;
    /// Draw off-screen even where a display exists.
    bool headless = true;
    int frameWidth = 640;
    int frameHeight = 1136;
    /// PNG file to write the last frame to (needs --frames); empty: none.
    std::string screenshotPath;
    bool showHelp = false;
    std::string error;

    /// Parses argv; on a bad argument `error` says what is wrong.
    static CommandLine parse(int argc, const char* const* argv);
    static const char* usage();
};
