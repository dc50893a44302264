#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine
{
namespace detail
{

/// A record of the GL calls the state cache, render-state blocks and GL
/// programs make, for tests and debugging. Only debug builds record (see
/// ENGINE_GL_TRACE), and only between `start` and `stop`; release builds
/// compile the tracing away.
///
/// Each entry reads like the call, e.g. "glUseProgram(3)",
/// "glDisable(GL_BLEND)", "glUniform4f(2)". Engine thread only.
class GLCallLog
{
public:
    /// Forgets earlier calls and starts recording.
    static void start();
    static void stop();
    static bool isRecording() { return s_recording; }
    static const std::vector<std::string>& getCalls();
    /// Number of recorded calls that are `call` exactly or `call` followed by
    /// its argument list: count("glUseProgram") counts every glUseProgram,
    /// count("glEnable(GL_BLEND)") only that one.
    static size_t count(const std::string& call);
    static void record(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    /// Name of a capability or factor for the log ("GL_BLEND"), or its hex value.
    static std::string enumName(unsigned int value);

private:
    static inline bool s_recording = false;
};

} // namespace detail
} // namespace engine

#ifndef NDEBUG
#define ENGINE_GL_TRACE(...)                                                                                           \
    do                                                                                                                 \
    {                                                                                                                  \
        if (::engine::detail::GLCallLog::isRecording())                                                                \
            ::engine::detail::GLCallLog::record(__VA_ARGS__);                                                          \
    } while (0)
#else
#define ENGINE_GL_TRACE(...)                                                                                           \
    do                                                                                                                 \
    {                                                                                                                  \
    } while (0)
#endif
