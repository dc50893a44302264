/*
 * Replaces the engine's log sink for its lifetime and collects each logged line with its level
 * under a mutex, so tests can query lines, or wait for lines written from any thread.
 */
#include "support/LogCapture.h"

namespace test
{

LogCapture::LogCapture()
{
    // Keeps the sink it replaced so the destructor can put it back; nested captures must end in
    // reverse order for the right sink to come back.
    m_previous = engine::setLogSink(this);
}

LogCapture::~LogCapture()
{
    engine::setLogSink(m_previous);
}

void LogCapture::write(engine::LogLevel level, const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back({level, line});
    }
    // Wakes waitFor callers after the lock is released; they recheck under the mutex.
    m_written.notify_all();
}

std::vector<LogCapture::Line> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

std::vector<std::string> LogCapture::problems() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> out;
    for (const Line& line : m_lines)
    {
        // Filters on level only; the text is not inspected.
        if (line.level == engine::LogLevel::Error || line.level == engine::LogLevel::Warning)
        {
            out.push_back(line.text);
        }
    }
    return out;
}

bool LogCapture::contains(const std::string& text, engine::LogLevel level) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return containsLocked(text, level);
}

bool LogCapture::waitFor(const std::string& text, engine::LogLevel level, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_written.wait_for(lock, timeout, [&] { return containsLocked(text, level); });
}

bool LogCapture::containsLocked(const std::string& text, engine::LogLevel level) const
{
    for (const Line& line : m_lines)
    {
        // Compares the enum's integer values: a line counts when its value is at most the given
        // level's value, which by the header's rule means as serious or more.
        if (static_cast<int>(line.level) <= static_cast<int>(level) && line.text.find(text) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

size_t LogCapture::count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (const Line& line : m_lines)
    {
        // Counts lines at any level, each line at most once however often the text appears in it.
        if (line.text.find(text) != std::string::npos)
        {
            ++n;
        }
    }
    return n;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the collected lines go; the sink stays installed.
    m_lines.clear();
}

} // namespace test
