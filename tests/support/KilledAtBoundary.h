#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

namespace test
{

/// A hook the code under test calls at each of its write boundaries, with the boundary's name.
using BoundaryHook = std::function<void(const std::string& boundary)>;

/// Runs `play` in a child process that ends by SIGKILL as soon as the code under test reports `boundary` to the
/// hook `installHook` sets, as a kill at that moment does. True when the child ended so; false when it could not
/// be started or ended any other way (`status`, when given, receives its wait status).
inline bool killedAtBoundary(const std::function<void(BoundaryHook)>& installHook, const std::string& boundary,
                             const std::function<void()>& play, int* status = nullptr)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        installHook(
            [boundary](const std::string& reached)
            {
                if (reached == boundary)
                    raise(SIGKILL);
            });
        play();
        _exit(0);
    }
    int ended = 0;
    const bool waited = waitpid(child, &ended, 0) == child;
    if (status)
        *status = ended;
    return waited && WIFSIGNALED(ended) && WTERMSIG(ended) == SIGKILL;
}

} // namespace test
