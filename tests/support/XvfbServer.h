#pragma once

#include <sys/types.h>

#include <string>

namespace test
{

/// A private virtual X server (Xvfb, 1280x1024, 24-bit) for tests that need
/// a real window. Started on a free display number, stopped on destruction.
class XvfbServer
{
public:
    XvfbServer();
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    /// Whether the Xvfb program can be found on PATH.
    static bool isInstalled();

    bool isRunning() const { return m_pid > 0 && !m_display.empty(); }
    /// The display name, such as ":3"; empty when not running.
    const std::string& getDisplay() const { return m_display; }
    /// Why the server is not running.
    const std::string& getError() const { return m_error; }

private:
    pid_t m_pid = -1;
    std::string m_display;
    std::string m_error;
};

} // namespace test
