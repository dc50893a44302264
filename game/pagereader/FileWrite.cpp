/*
 * Loops write() until every byte is out. Partial writes advance the offset and EINTR retries; any
 * other error, or a zero-byte write, gives false.
 */
#include "game/pagereader/FileWrite.h"

#include <unistd.h>

#include <cerrno>

bool FileWrite::all(int file, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t put = ::write(file, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += static_cast<size_t>(put);
    }
    return true;
}
