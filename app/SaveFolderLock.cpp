#include "app/SaveFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

SaveFolderLock::~SaveFolderLock()
{
    release();
}

bool SaveFolderLock::acquire(const std::string& folder, const std::string& fileName, const std::string& what,
                             std::string& error)
{
    release();
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += fileName;
    // Not inherited: a page opener started by the game must not keep the folder locked after it quits.
    // O_NOFOLLOW: a link planted in the folder is not followed to a file elsewhere.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        error = "cannot write in the " + what + " " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int reason = errno;
        close(fd);
        if (reason == EWOULDBLOCK)
            error = "the " + what + " " + folder + " is in use by another game; close that one first";
        else
            error = "cannot write in the " + what + " " + folder + ": " + std::strerror(reason);
        return false;
    }
    m_fd = fd;
    return true;
}

void SaveFolderLock::release()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}
