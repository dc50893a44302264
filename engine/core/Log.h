#pragma once

#include <cstddef>
#include <string>

namespace engine
{

/// How serious a log line is. A clean run logs no Warning or Error: each one
/// is a fault to find (bad input, a missing asset, a refused call).
enum class LogLevel
{
    Error,
    Warning,
    Info,
    Debug,
};

/// Receives every line logged while it is installed (tests assert on it).
/// Called with the log lock held: a sink must not log.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, const std::string& line) = 0;
};

/// Installs `sink` beside standard output; null removes it. Returns the one
/// it replaces.
LogSink* setLogSink(LogSink* sink);

/// Installs the Director's console: it hears every line (with its line end)
/// logged on the thread that installs it, the engine thread. Lines from other
/// threads, and every line while none is installed, reach only the standard
/// streams, so logging never needs the Director. Null removes it. Returns the
/// one it replaces.
LogSink* setConsoleSink(LogSink* sink);

/// The longest text of one line, in bytes: longer lines are cut there (the
/// cut may split a UTF-8 sequence). With its line end the line fits 16 KiB.
constexpr std::size_t kLogLineMaxBytes = 16380;

/// Writes one line at `level`: Error and Warning lines go to standard error
/// with a prefix, Info and Debug lines to standard output. Prefix messages
/// with the subsystem ("Scheduler: ...").
void logMessage(LogLevel level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

void logError(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

void logWarning(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

void logInfo(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/// Debug lines are dropped unless `setLogLevel(LogLevel::Debug)`.
void logDebug(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/// Logs at `level` only the first time `key` is seen (a missing asset asked
/// for every frame is reported once). Returns whether it logged.
bool logOnce(const std::string& key, LogLevel level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

/// Forgets the keys `logOnce` has seen (at Director reset and between tests).
void resetLogOnce();

/// Lines less serious than `level` are dropped (Info by default).
void setLogLevel(LogLevel level);
LogLevel getLogLevel();

/// The older unlevelled entry point: an Info line.
void log(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/// Logs the failed condition with its place and aborts.
[[noreturn]] void assertFailed(const char* condition, const char* message, const char* file, int line);

} // namespace engine

/// Invariants that code relies on: checked in debug builds, gone in release.
#ifndef NDEBUG
#define ENGINE_ASSERT(cond, msg)                                                                                       \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(cond))                                                                                                   \
            ::engine::assertFailed(#cond, (msg), __FILE__, __LINE__);                                                  \
    } while (0)
#else
#define ENGINE_ASSERT(cond, msg)                                                                                       \
    do                                                                                                                 \
    {                                                                                                                  \
    } while (0)
#endif
