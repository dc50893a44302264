#pragma once

#include "engine/core/FileUtils.h"

#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace test
{

/// A play draws one frame in eight, and every frame a screenshot or a capture
/// needs: the frames between are updated as usual, and drawing them all only
/// multiplied the rasterizer's work.
inline const char* const kPlayDrawing = " --draw-every 8";

/// Seconds since 1970 of a local time, as --local-time reads it.
inline int64_t localSeconds(int year, int month, int day, int hour)
{
    std::tm when{};
    when.tm_year = year - 1900, when.tm_mon = month - 1, when.tm_mday = day, when.tm_hour = hour;
    when.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&when));
}

/// The game's prefix of record files in a saves folder.
inline std::string recordsIn(const std::string& folder)
{
    return folder + "/" + engine::FileUtils::getBundleIdentifier();
}

/// Runs the game executable headless with `arguments` (a test's own fixed
/// strings), its output and errors gathered into `output`; the exit code, or
/// -1 when it did not exit normally. `environment` holds further `env`
/// operands (`-u NAME`, `NAME=VALUE`).
inline int runGameHeadless(const std::string& arguments, std::string& output, const std::string& environment = "")
{
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + environment + " " +
                                std::string(GAME_EXECUTABLE) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
        output += buffer.data();
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Runs a play (`arguments` hold its --script) the same way, drawing as
/// plays do.
inline int runPlay(const std::string& arguments, std::string& output, const std::string& environment = "")
{
    return runGameHeadless(arguments + kPlayDrawing, output, environment);
}

inline std::string fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

} // namespace test
