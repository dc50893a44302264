#include "engine/audio/AudioBackendLog.h"

#include "engine/core/Log.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine::experimental
{

namespace
{
bool s_installed = false;
int s_readFd = -1;
int s_writeFd = -1;
std::string s_pending; // a line OpenAL Soft has not finished yet

// Big enough that the mixer never blocks on a full pipe between drains.
constexpr int kPipeBytes = 1 << 20;
const char* const kOwnPipes = "/proc/self/fd/";

void alsaMessage(const char* file, int line, const char* function, int error, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (error != 0)
        logDebug("ALSA: %s:%d (%s) %s: %s", file, line, function, text, snd_strerror(error));
    else
        logDebug("ALSA: %s:%d (%s) %s", file, line, function, text);
}
} // namespace

void AudioBackendLog::install()
{
    if (s_installed)
        return;
    s_installed = true;
    snd_lib_error_set_handler(&alsaMessage);
    // A pipe of ours handed down by a parent engine process is not the user's choice.
    const char* chosen = getenv("ALSOFT_LOGFILE");
    if (chosen && *chosen && std::string(chosen).rfind(kOwnPipes, 0) != 0)
        return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        logDebug("AudioBackendLog: no pipe for OpenAL's messages (%d); they stay on stderr", errno);
        return;
    }
    fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
    s_readFd = fds[0];
    s_writeFd = fds[1];
    // OpenAL Soft opens the path itself, as a new blocking writer of our pipe.
    const std::string path = kOwnPipes + std::to_string(s_writeFd);
    setenv("ALSOFT_LOGFILE", path.c_str(), 1);
}

void AudioBackendLog::drain()
{
    if (s_readFd < 0)
        return;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(s_readFd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        s_pending.append(buffer, static_cast<size_t>(got));
    }
    size_t start = 0;
    for (size_t end = s_pending.find('\n'); end != std::string::npos; end = s_pending.find('\n', start))
    {
        if (end > start)
            logDebug("OpenAL: %s", s_pending.substr(start, end - start).c_str());
        start = end + 1;
    }
    s_pending.erase(0, start);
}

} // namespace engine::experimental
