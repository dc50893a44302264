#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace test
{

/// Runs the one test `filter` names in a new process of this executable, with `environment` set in it, and waits
/// for it: its wait status, or -1 when it could not be started or waited for. The child runs that test whatever
/// shard of the executable this process is.
inline int runTestInChild(const std::string& filter,
                          const std::vector<std::pair<std::string, std::string>>& environment)
{
    const std::string option = "--gtest_filter=" + filter;
    const pid_t child = fork();
    if (child == 0)
    {
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
        execl("/proc/self/exe", "/proc/self/exe", option.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

} // namespace test
