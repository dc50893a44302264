#pragma once

#include <functional>
#include <string>

namespace engine
{

/// Where `keepAside` moved a damaged file and the copy kept before it.
struct KeptAside
{
    /// Where the file went: "<path>.corrupt", or the first free "<path>.corrupt.N" when an earlier copy could not
    /// make room. Empty when it could not be moved, with the errno in `error` (0 otherwise).
    std::string to;
    int error = 0;
    /// Where the copy kept at "<path>.corrupt" before moved on to. Empty when there was none, or when it could not
    /// move, with the errno in `earlierError` (0 otherwise).
    std::string earlier;
    int earlierError = 0;
};

/// Moves the damaged file at `path` aside to "<path>.corrupt", where no later write erases what may still be
/// recovered. A copy kept there by an earlier damage first moves on to the first free "<path>.corrupt.N"
/// (N from 1, so the numbers follow the copies' age); a kept copy is never replaced or removed. Only renames: a
/// name is either a whole copy or not taken, and a full disk needs no new room for it. For a folder only the game
/// writes in. Logs nothing: the caller names its subsystem in its own log line.
KeptAside keepAside(const std::string& path);

namespace detail
{

/// Tests only: asked before each rename `keepAside` makes; a non-zero errno it returns fails that rename as the
/// file system would, 0 lets it go ahead. Empty removes it.
void setKeepAsideRenameFault(std::function<int(const std::string& from, const std::string& to)> fault);

} // namespace detail

} // namespace engine
