/*
 * Keeps one process-wide list of formatted GL call strings for tests and debugging. start clears
 * the list and turns recording on; stop turns it off. record appends without checking the flag,
 * because the trace macro checks it before calling. count matches entries by prefix, and enumName
 * gives readable names for the arguments.
 */
#include "engine/renderer/GLCallLog.h"

#include <GLES2/gl2.h>

#include <cstdarg>
#include <cstdio>

namespace engine
{
namespace detail
{

namespace
{
std::vector<std::string>& calls()
{
    // Function-local static, built on first use.
    static std::vector<std::string> s_calls;
    return s_calls;
}
} // namespace

void GLCallLog::start()
{
    calls().clear();
    s_recording = true;
}

void GLCallLog::stop()
{
    s_recording = false;
}

const std::vector<std::string>& GLCallLog::getCalls()
{
    return calls();
}

size_t GLCallLog::count(const std::string& call)
{
    size_t n = 0;
    for (const std::string& entry : calls())
    {
        if (entry.compare(0, call.size(), call) != 0)
            continue;
        // Worked cases: "glEnable" counts "glEnable(GL_BLEND)" because the next character is '('.
        // "glEnable(GL_BLEND)" ends in ')', so it counts only exact entries. "glUse" does not
        // count "glUseProgram(3)", because the next character is 'P'.
        if (entry.size() == call.size() || (call.back() != ')' && entry[call.size()] == '('))
            ++n;
    }
    return n;
}

void GLCallLog::record(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    // Text longer than 255 characters is truncated.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    calls().emplace_back(buffer);
}

std::string GLCallLog::enumName(unsigned int value)
{
    switch (value)
    {
    case GL_ZERO:
        return "GL_ZERO";
    case GL_ONE:
        return "GL_ONE";
    case GL_BLEND:
        return "GL_BLEND";
    case GL_CULL_FACE:
        return "GL_CULL_FACE";
    case GL_DEPTH_TEST:
        return "GL_DEPTH_TEST";
    case GL_BACK:
        return "GL_BACK";
    case GL_FRONT:
        return "GL_FRONT";
    case GL_CCW:
        return "GL_CCW";
    case GL_CW:
        return "GL_CW";
    case GL_LESS:
        return "GL_LESS";
    case GL_LEQUAL:
        return "GL_LEQUAL";
    case GL_ALWAYS:
        return "GL_ALWAYS";
    case GL_SRC_ALPHA:
        return "GL_SRC_ALPHA";
    case GL_ONE_MINUS_SRC_ALPHA:
        return "GL_ONE_MINUS_SRC_ALPHA";
    case GL_TEXTURE_2D:
        return "GL_TEXTURE_2D";
    case GL_TEXTURE_CUBE_MAP:
        return "GL_TEXTURE_CUBE_MAP";
    default:
        break;
    }
    // Texture units get their index, for example GL_TEXTURE0 + 3 gives "GL_TEXTURE3".
    if (value >= GL_TEXTURE0 && value < GL_TEXTURE0 + 32)
        return "GL_TEXTURE" + std::to_string(value - GL_TEXTURE0);
    char hex[16];
    // Any other value is printed as at least four uppercase hex digits.
    std::snprintf(hex, sizeof(hex), "0x%04X", value);
    return hex;
}

} // namespace detail
} // namespace engine
