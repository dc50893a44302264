#pragma once

#include <string>

/// Keeps a second game off a folder this one writes: an exclusive lock on a
/// small file in the folder, held until the lock is destroyed or the process
/// ends. The kernel drops the lock with the process, so a killed game leaves
/// nothing that blocks the next start.
class SaveFolderLock
{
public:
    SaveFolderLock() = default;
    ~SaveFolderLock();
    SaveFolderLock(const SaveFolderLock&) = delete;
    SaveFolderLock& operator=(const SaveFolderLock&) = delete;

    /// Locks `folder` (which must exist) through its file `fileName`, made
    /// when missing. False with `error` set (one line naming the folder as
    /// `what`, "save folder") when another process holds it or the file
    /// cannot be opened. Releases a lock held before.
    bool acquire(const std::string& folder, const std::string& fileName, const std::string& what, std::string& error);
    void release();
    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
