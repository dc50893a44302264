/*
 * Encodes interleaved 16-bit samples as a CAF file entirely in memory. libsndfile's virtual I/O
 * callbacks read, write and seek over a `MemoryFile` that grows on write. `encode` opens a writer
 * on that file, turns off the peak chunk, writes every whole frame, and returns the bytes only
 * after `sf_close`, when libsndfile has finished the file.
 */
#include "game/content/CafWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace content
{

namespace
{

/// A growing memory file for libsndfile's virtual I/O.
struct MemoryFile
{
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t fileLength(void* user)
{
    return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size());
}

// The target is computed from the start, the current position or the end, and is clamped at 0.
// Seeking past the end is allowed; a later write fills the gap with zeros.
sf_count_t seek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? file->position
                                                 : sf_count_t(file->bytes.size());
    file->position = std::max<sf_count_t>(0, base + offset);
    return file->position;
}

// At or past the end, the read returns 0 bytes, and near the end it returns only what remains.
sf_count_t read(void* out, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t available = std::max<sf_count_t>(0, sf_count_t(file->bytes.size()) - file->position);
    const sf_count_t n = std::min(count, available);
    if (n > 0)
        std::memcpy(out, file->bytes.data() + file->position, size_t(n));
    file->position += n;
    return n;
}

sf_count_t write(const void* in, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    // When the write reaches past the current size, the vector grows, and any gap from an earlier
    // seek is filled with zeros.
    const size_t end = size_t(file->position + count);
    if (end > file->bytes.size())
        file->bytes.resize(end, 0);
    std::memcpy(file->bytes.data() + file->position, in, size_t(count));
    file->position += count;
    return count;
}

sf_count_t tell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

} // namespace

std::vector<uint8_t> CafWriter::encode(const std::vector<int16_t>& interleaved, int channels, int rate)
{
    MemoryFile file;
    SF_VIRTUAL_IO io{fileLength, seek, read, write, tell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sound)
        return {};
    sf_command(sound, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Frames are samples divided by channels, so a trailing partial frame is not written.
    const sf_count_t frames = sf_count_t(interleaved.size() / size_t(channels));
    const bool written = sf_writef_short(sound, interleaved.data(), frames) == frames;
    sf_close(sound);
    // A short write gives an empty vector, the same result as a refused open.
    return written ? file.bytes : std::vector<uint8_t>();
}

} // namespace content
