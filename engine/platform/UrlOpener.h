#pragma once

#include <string>
#include <vector>

namespace engine
{

/// Opens web and mail addresses in the desktop's own programs: the opener
/// command (by default "xdg-open", looked up on PATH) runs as a child process
/// with the address as its last argument, never through a shell. Only
/// "http://", "https://" and "mailto:" addresses are opened. Main thread only.
class UrlOpener
{
public:
    /// How long `open` waits for the opener to answer before taking the
    /// address as opened (a browser started in the foreground keeps running).
    static constexpr int kAnswerMilliseconds = 1000;

    /// Whether `url` is an address this class opens: an http, https or
    /// mailto address (scheme in any case) without control characters.
    static bool isOpenable(const std::string& url);

    /// Runs the opener for `url`. True when it exited with status 0 or was
    /// still running after the answer wait; false, with a log line, for an
    /// address that is not openable, an opener that cannot start or one that
    /// failed. The address itself is never logged.
    static bool open(const std::string& url);

    /// How long `open` waits for an answer, in milliseconds; below 0 restores
    /// kAnswerMilliseconds. Tests give a recording opener time to answer
    /// however busy the machine is.
    static void setAnswerMilliseconds(int milliseconds);

    /// The command and its leading arguments; empty restores "xdg-open".
    /// Tests point it at a program that records what it was given.
    static void setCommand(const std::vector<std::string>& command);
    static std::vector<std::string> getCommand();
};

} // namespace engine
