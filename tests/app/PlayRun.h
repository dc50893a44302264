#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace test
{

/// A play draws one frame in eight, and every frame a screenshot or a capture
/// needs: the frames between are updated as usual, and drawing them all only
/// multiplied the rasterizer's work.
inline const char* const kPlayDrawing = " --draw-every 8";

/// Runs a play (`arguments` hold its --script) of the game executable
/// headless (a test's own fixed strings), its output and errors gathered into
/// `output`; the exit code, or -1 when it did not exit normally.
/// `environment` holds further `env` operands (`-u NAME`, `NAME=VALUE`).
inline int runPlay(const std::string& arguments, std::string& output, const std::string& environment = "")
{
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + environment + " " +
                                std::string(GAME_EXECUTABLE) + " " + arguments + kPlayDrawing + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
        output += buffer.data();
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

} // namespace test
