#pragma once

/// How the page reader ends, as its exit status. Any other end (a signal, a
/// status not listed) is a reader that failed.
enum class ReaderExit : int
{
    Read = 0,
    /// Started without the game's process id, or with bad arguments.
    Usage = 2,
    /// The page needed more memory than the reader may have.
    OutOfMemory = 3,
    /// The page could not be read or the answer not written.
    Io = 4,
    /// The game that started it has already ended.
    Orphaned = 5,
};
