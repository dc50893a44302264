#include "engine/core/KeepAside.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace engine
{

namespace
{

std::function<int(const std::string&, const std::string&)>& keepAsideRenameFault()
{
    static std::function<int(const std::string&, const std::string&)> fault;
    return fault;
}

// Renames `from` to `to` unless something already stands at `to`: false with EEXIST then, or with the error.
bool moveToFreeName(const std::string& from, const std::string& to, int& error)
{
    if (keepAsideRenameFault())
    {
        error = keepAsideRenameFault()(from, to);
        if (error != 0)
            return false;
    }
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS)
        return false;
    // A file system that cannot rename without replacing: the folder is the game's alone (it holds its lock).
    struct stat standing
    {
    };
    if (lstat(to.c_str(), &standing) == 0)
    {
        error = EEXIST;
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    error = errno;
    return false;
}

// Moves `from` to the first free "<base>.N" (N from 1): the name it took, or empty with the error.
std::string moveToFirstFreeNumber(const std::string& from, const std::string& base, int& error)
{
    const std::string stem = base + ".";
    for (unsigned long number = 1;; ++number)
    {
        const std::string to = stem + std::to_string(number);
        if (moveToFreeName(from, to, error))
            return to;
        if (error != EEXIST)
            return std::string();
    }
}

} // namespace

KeptAside keepAside(const std::string& path)
{
    KeptAside result;
    const std::string kept = path + ".corrupt";
    struct stat standing
    {
    };
    if (lstat(kept.c_str(), &standing) == 0)
    {
        result.earlier = moveToFirstFreeNumber(kept, kept, result.earlierError);
        if (!result.earlier.empty())
            result.earlierError = 0;
    }
    if (moveToFreeName(path, kept, result.error))
        result.to = kept;
    else if (result.error == EEXIST)
        result.to = moveToFirstFreeNumber(path, kept, result.error);
    if (!result.to.empty())
        result.error = 0;
    return result;
}

namespace detail
{

void setKeepAsideRenameFault(std::function<int(const std::string& from, const std::string& to)> fault)
{
    keepAsideRenameFault() = std::move(fault);
}

} // namespace detail

} // namespace engine
