/*
 * Starts a private Xvfb process for a test and stops it on destruction. The constructor finds Xvfb
 * on PATH, forks and execs it with -displayfd pointing at a pipe, then reads the display number
 * the server writes there; any failure leaves m_error set. The destructor sends SIGTERM and reaps
 * the child.
 */
#include "support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace test
{

bool XvfbServer::isInstalled()
{
    const char* path = std::getenv("PATH");
    // With PATH unset, only the two fallback folders are searched.
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size())
    {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry, as in "/a::/b" or a trailing colon, means the current folder.
        const std::string candidate = (dir.empty() ? "." : dir) + "/Xvfb";
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

XvfbServer::XvfbServer()
{
    if (!isInstalled())
    {
        m_error = "Xvfb is not installed (tools/install-deps.sh installs it)";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0)
    {
        m_error = "pipe failed";
        return;
    }
    const pid_t pid = fork();
    if (pid < 0)
    {
        close(fds[0]);
        close(fds[1]);
        m_error = "fork failed";
        return;
    }
    if (pid == 0)
    {
        // The server writes its display number to the pipe once it listens.
        close(fds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0)
        {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit skips the atexit handlers and stream flushing copied
        // from the parent.
        _exit(127);
    }
    // Closing the parent's copy of the write end lets read return 0 once the server closes its end
    // or exits.
    close(fds[1]);
    // Set before the display is known, so the destructor also stops a server that never reports
    // one.
    m_pid = pid;

    std::string number;
    pollfd waitFor{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos)
    {
        // Generous: a loaded machine can take long to start the server.
        const int ready = poll(&waitFor, 1, 60000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[32];
        const ssize_t got = read(fds[0], buffer, sizeof(buffer));
        if (got <= 0)
            break;
        number.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    const size_t newline = number.find('\n');
    // The display number must be followed by a newline and must not be empty.
    if (newline == std::string::npos || newline == 0)
    {
        m_error = "Xvfb did not start";
        return;
    }
    m_display = ":" + number.substr(0, newline);
}

XvfbServer::~XvfbServer()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    // Retried on EINTR so an interrupted wait does not leave the child unreaped.
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}

} // namespace test
