#pragma once

#include "engine/core/Log.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace test
{

/// Collects every line logged while it lives, so a test can assert that a
/// line was (or was not) logged. Restores the sink it replaced.
class LogCapture : public engine::LogSink
{
public:
    struct Line
    {
        engine::LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void write(engine::LogLevel level, const std::string& line) override;

    std::vector<Line> lines() const;
    /// Lines at Warning or Error.
    std::vector<std::string> problems() const;
    /// Whether some line at `level` or more serious contains `text`.
    bool contains(const std::string& text, engine::LogLevel level = engine::LogLevel::Debug) const;
    /// How many lines contain `text`.
    size_t count(const std::string& text) const;
    /// Waits until a line at `level` or more serious contains `text` (it may come from another thread),
    /// or `timeout` passes; whether it came.
    bool waitFor(const std::string& text, engine::LogLevel level, std::chrono::milliseconds timeout) const;
    void clear();

private:
    bool containsLocked(const std::string& text, engine::LogLevel level) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_written;
    std::vector<Line> m_lines;
    engine::LogSink* m_previous = nullptr;
};

} // namespace test
