/*
 * Formats log lines and hands them to up to two installed sinks and to the standard streams. Every
 * entry point funnels into logV, which filters by the atomic level, formats outside the lock and
 * then writes under s_logMutex. The mutex also guards the sink pointers, the console thread id and
 * the logOnce key set, so setters and writers never interleave.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

namespace engine
{

namespace
{
std::mutex s_logMutex;
LogSink* s_sink = nullptr;
LogSink* s_consoleSink = nullptr;
std::thread::id s_consoleThread;
// Relaxed access is enough here because the level is the only value read; nothing else is
// published along with it.
std::atomic<LogLevel> s_level{LogLevel::Info};

// Never destroyed: worker threads may still log while the exit handlers run.
std::unordered_set<std::string>& onceKeys()
{
    static auto* keys = new std::unordered_set<std::string>();
    return *keys;
}

std::string formatLine(const char* format, va_list args)
{
    char stackBuffer[1024];
    static_assert(sizeof stackBuffer <= kLogLineMaxBytes, "short lines fit the stack buffer whole");
    // The first vsnprintf consumes args, so the second, longer pass reads this copy.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, args);

    std::string line;
    if (needed < 0)
    {
        line = "log: bad format";
    }
    else if (static_cast<size_t>(needed) < sizeof stackBuffer)
    {
        line.assign(stackBuffer, static_cast<size_t>(needed));
    }
    else
    {
        // A runaway line (a whole file dumped by mistake) is cut rather than
        // copied whole to every sink.
        const size_t kept = std::min(static_cast<size_t>(needed), kLogLineMaxBytes);
        // One extra byte is needed for the terminator that vsnprintf always writes. For example,
        // needed 20000 gives a 16381-byte buffer holding 16380 characters plus the terminator,
        // which is then trimmed to 16380.
        line.resize(kept + 1);
        std::vsnprintf(line.data(), line.size(), format, copy);
        line.resize(kept);
    }
    va_end(copy);
    return line;
}

bool enabled(LogLevel level)
{
    // Levels compare by enum order, Error 0 to Debug 3. At the default Info (2), Debug (3) is
    // dropped and Error (0) always passes.
    return static_cast<int>(level) <= static_cast<int>(s_level.load(std::memory_order_relaxed));
}

// Caller holds s_logMutex.
void writeLocked(LogLevel level, const std::string& line)
{
    // Each line goes to the plain sink, then the console sink, then a standard stream, all under
    // one lock hold, so lines from different threads never interleave within any output.
    if (s_sink != nullptr)
    {
        s_sink->write(level, line);
    }
    if (s_consoleSink != nullptr && std::this_thread::get_id() == s_consoleThread)
    {
        s_consoleSink->write(level, line + "\n");
    }
    switch (level)
    {
    case LogLevel::Error:
        std::fprintf(stderr, "error: %s\n", line.c_str());
        std::fflush(stderr);
        break;
    case LogLevel::Warning:
        std::fprintf(stderr, "warning: %s\n", line.c_str());
        std::fflush(stderr);
        break;
    case LogLevel::Info:
    case LogLevel::Debug:
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        break;
    }
}

void logV(LogLevel level, const char* format, va_list args)
{
    if (!enabled(level))
    {
        return;
    }
    // Formatting happens before locking, so a long format never holds up other threads' writes.
    std::string line = formatLine(format, args);
    std::lock_guard<std::mutex> lock(s_logMutex);
    writeLocked(level, line);
}

} // namespace

LogSink* setLogSink(LogSink* sink)
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    LogSink* old = s_sink;
    s_sink = sink;
    return old;
}

LogSink* setConsoleSink(LogSink* sink)
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    LogSink* old = s_consoleSink;
    s_consoleSink = sink;
    // The calling thread is recorded even when sink is null, so a later install from another
    // thread moves console output to that thread.
    s_consoleThread = std::this_thread::get_id();
    return old;
}

void logMessage(LogLevel level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logV(level, format, args);
    va_end(args);
}

void logError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logV(LogLevel::Error, format, args);
    va_end(args);
}

void logWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logV(LogLevel::Warning, format, args);
    va_end(args);
}

void logInfo(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logV(LogLevel::Info, format, args);
    va_end(args);
}

void logDebug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logV(LogLevel::Debug, format, args);
    va_end(args);
}

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logV(LogLevel::Info, format, args);
    va_end(args);
}

bool logOnce(const std::string& key, LogLevel level, const char* format, ...)
{
    // A line dropped by the level does not record its key, so it can still be logged once the
    // level lets it through.
    if (!enabled(level))
    {
        return false;
    }
    va_list args;
    va_start(args, format);
    std::string line = formatLine(format, args);
    va_end(args);

    std::lock_guard<std::mutex> lock(s_logMutex);
    // insert reports false for a key already present. The check and the write share one lock hold,
    // so two threads racing on a new key log it once.
    if (!onceKeys().insert(key).second)
    {
        return false;
    }
    writeLocked(level, line);
    return true;
}

void resetLogOnce()
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    onceKeys().clear();
}

void setLogLevel(LogLevel level)
{
    s_level.store(level, std::memory_order_relaxed);
}

LogLevel getLogLevel()
{
    return s_level.load(std::memory_order_relaxed);
}

void assertFailed(const char* condition, const char* message, const char* file, int line)
{
    // Error always passes the level filter, so the failure line is written before the abort.
    logError("assertion failed: %s (%s) at %s:%d", condition, message != nullptr ? message : "", file, line);
    std::abort();
}

} // namespace engine
