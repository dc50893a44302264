/*
 * Writes a file through a temporary sibling made by `mkstemp`, then `fsync` and `rename`. Leftover
 * temporaries are found later by their names. The temporary's name is the target path plus the
 * mark and six unique characters, which is the shape `isTemporaryName` accepts when
 * `removeAtomicWriteLeftovers` scans a folder.
 */
#include "engine/core/AtomicWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace engine
{

namespace
{

constexpr char kTempMark[] = ".tmp-";
// The mark's length without the terminator.
constexpr size_t kTempMarkLength = sizeof(kTempMark) - 1;
// mkstemp's six replaced characters.
constexpr size_t kUniqueLength = 6;

bool isTemporaryName(const std::string& name, const std::vector<std::string>& targets)
{
    // For "save.dat.tmp-a1B2c3" (19 characters) the mark starts at 19 - 6 - 5 = 8, and the target
    // "save.dat" (size 8) fits before it. A name must have more than 11 characters.
    if (name.size() <= kTempMarkLength + kUniqueLength)
        return false;
    const size_t mark = name.size() - kUniqueLength - kTempMarkLength;
    if (name.compare(mark, kTempMarkLength, kTempMark) != 0)
        return false;
    bool named = false;
    for (const std::string& target : targets)
        named = named || (!target.empty() && target.size() <= mark && name.compare(0, target.size(), target) == 0);
    if (!named)
        return false;
    for (size_t i = name.size() - kUniqueLength; i < name.size(); ++i)
    {
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

} // namespace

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

    // An empty path fails with ENOENT before any file is made.
    bool ok = !path.empty() || fail(ENOENT);
    // `mkstemp` replaces the trailing Xs in place, so `tempPath` then holds the real name used by
    // `rename` and `unlink`.
    std::string tempPath = path + kTempMark + std::string(kUniqueLength, 'X');
    const int fd = ok ? mkstemp(tempPath.data()) : -1;
    if (ok && fd < 0)
        ok = fail(errno);

    if (ok)
    {
        struct stat old;
        // All 07777 bits of an existing target are copied; otherwise 0644 replaces the 0600 that
        // `mkstemp` uses.
        if (fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644) != 0)
            ok = fail(errno);
    }
    const char* p = static_cast<const char*>(bytes);
    size_t left = size;
    while (ok && left > 0)
    {
        // A write may be partial, so the loop advances by what was written. EINTR retries, and a
        // zero return counts as EIO so the loop cannot spin.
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
    // Flushed before the rename, so the name never points at data that is not yet on disk.
    if (ok && fsync(fd) != 0)
        ok = fail(errno);
    // Close runs whenever a descriptor exists; its error counts only if nothing failed before it.
    if (fd >= 0 && close(fd) != 0 && ok)
        ok = fail(errno);
    if (ok && rename(tempPath.c_str(), path.c_str()) != 0)
        ok = fail(errno);
    // Only a file that `mkstemp` made is removed; a failed rename leaves it under the temporary
    // name.
    if (!ok && fd >= 0)
        unlink(tempPath.c_str());
    if (error)
        *error = firstError;
    return ok;
}

int removeAtomicWriteLeftovers(const std::string& folder, const std::vector<std::string>& targets)
{
    if (folder.empty())
        return 0;
    // A directory descriptor lets `fstatat` and `unlinkat` act on this same folder even if its
    // path changes later.
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    // `fdopendir` takes over `dirFd` and `closedir` closes it, so only this failure path closes it
    // directly.
    DIR* dir = fdopendir(dirFd);
    if (!dir)
    {
        close(dirFd);
        return 0;
    }
    // Names are gathered first and removed afterwards, so the folder is not changed while
    // `readdir` walks it.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
    {
        if (isTemporaryName(entry->d_name, targets))
            names.emplace_back(entry->d_name);
    }
    int removed = 0;
    const uid_t self = geteuid();
    for (const std::string& name : names)
    {
        // Looked at through the folder's descriptor and never followed: a link named like ours stays, and so
        // does what it points to. A second link means someone else keeps the file.
        struct stat info;
        if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != self || info.st_nlink != 1)
            continue;
        // A zero flag removes only non-directories; only removals that succeed are counted.
        if (unlinkat(dirFd, name.c_str(), 0) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

} // namespace engine
