/*
 * Checks an address's scheme and characters, then starts the configured opener with posix_spawnp.
 * It polls the child without blocking until the child exits or the answer wait runs out. An opener
 * still running after that is left to a detached thread that reaps it. The command and the wait
 * are function-local statics that tests can change.
 */
#include "engine/platform/UrlOpener.h"

#include "engine/core/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace engine
{

namespace
{

std::vector<std::string>& commandSetting()
{
    static std::vector<std::string> command{"xdg-open"};
    return command;
}

int& answerMilliseconds()
{
    static int milliseconds = UrlOpener::kAnswerMilliseconds;
    return milliseconds;
}

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

bool UrlOpener::isOpenable(const std::string& url)
{
    const bool scheme =
        startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://") || startsWithNoCase(url, "mailto:");
    // Rejects bytes below 0x20 and DEL, so an address containing a newline or a tab is refused.
    return scheme && std::none_of(url.begin(), url.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool UrlOpener::open(const std::string& url)
{
    if (!isOpenable(url))
    {
        logWarning("UrlOpener: not opening an address that is not http, https or mailto");
        return false;
    }
    // Copies the command and puts the address last. data() gives the writable char pointers that
    // the argv array needs.
    std::vector<std::string> arguments = commandSetting();
    arguments.push_back(url);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    // posix_spawnp searches PATH for argv[0] and returns an error number instead of setting errno,
    // which is why the log uses strerror(error).
    const int error = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0)
    {
        logWarning("UrlOpener: cannot start %s: %s", argv[0], std::strerror(error));
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerMilliseconds());
    for (;;)
    {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child is still running. Polling every 10 ms, a
        // 1000 ms wait checks about 100 times.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
        {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return true;
            // A child ended by a signal has no exit status, so it is logged as -1.
            logWarning("UrlOpener: %s could not open the address (status %d)", argv[0],
                       WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            return false;
        }
        if (done < 0)
            return errno == ECHILD; // children are reaped elsewhere: it started, that is all we know
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still running: the browser it started holds it. Reaped when it ends, so it leaves no zombie.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

void UrlOpener::setAnswerMilliseconds(int milliseconds)
{
    // A negative value restores the default. A value of 0 is kept and gives a single check before
    // the address is taken as opened.
    answerMilliseconds() = milliseconds < 0 ? kAnswerMilliseconds : milliseconds;
}

void UrlOpener::setCommand(const std::vector<std::string>& command)
{
    commandSetting() = command.empty() ? std::vector<std::string>{"xdg-open"} : command;
}

std::vector<std::string> UrlOpener::getCommand()
{
    return commandSetting();
}

} // namespace engine
