#include "engine/core/AtomicWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace engine
{

bool writeFileAtomically(const std::string& path, const void* bytes, size_t size, int* error)
{
    int firstError = 0;
    // Remembers the errno of the first step that failed; later cleanup may change errno.
    auto fail = [&firstError](int code)
    {
        if (firstError == 0)
            firstError = code ? code : EIO;
        return false;
    };

    bool ok = !path.empty() || fail(ENOENT);
    std::string tempPath = path + ".tmp-XXXXXX";
    const int fd = ok ? mkstemp(tempPath.data()) : -1;
    if (ok && fd < 0)
        ok = fail(errno);

    if (ok)
    {
        struct stat old;
        if (fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644) != 0)
            ok = fail(errno);
    }
    const char* p = static_cast<const char*>(bytes);
    size_t left = size;
    while (ok && left > 0)
    {
        const ssize_t written = write(fd, p, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            ok = fail(written < 0 ? errno : EIO);
            break;
        }
        p += written;
        left -= static_cast<size_t>(written);
    }
    if (ok && fsync(fd) != 0)
        ok = fail(errno);
    if (fd >= 0 && close(fd) != 0 && ok)
        ok = fail(errno);
    if (ok && rename(tempPath.c_str(), path.c_str()) != 0)
        ok = fail(errno);
    if (!ok && fd >= 0)
        unlink(tempPath.c_str());
    if (error)
        *error = firstError;
    return ok;
}

} // namespace engine
