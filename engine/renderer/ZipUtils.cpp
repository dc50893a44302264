/*
 * Inflates zlib, gzip and ENZ data held in memory. inflateMemory and inflateMemoryWithHint both go
 * through inflateLoop, which grows one malloc'd output buffer from a hint by doubling up to a cap,
 * and hands back either that buffer with its filled length or nothing. inflateENZBuffer instead
 * reads the 16-byte header with the big-endian helpers and passes the rest to zlib's one-shot
 * uncompress.
 */
#include "engine/renderer/ZipUtils.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace engine
{

namespace
{

constexpr ssize_t kFirstOutputLength = 256 * 1024;
constexpr ssize_t kEnzHeaderLength = 16;

uint32_t readBigEndian32(const unsigned char* p)
{
    // Most significant byte first: bytes 00 00 01 00 give 256.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t readBigEndian16(const unsigned char* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

// Returns Z_OK with the inflated buffer, or a zlib error with nothing allocated.
int inflateLoop(const unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t* outLength, ssize_t hint,
                ssize_t maxOut)
{
    *out = nullptr;
    *outLength = 0;
    // zlib counts input in 32-bit units.
    if (!in || inLength <= 0 || static_cast<uint64_t>(inLength) > UINT_MAX || maxOut <= 0)
        return Z_DATA_ERROR;

    // The hint is clamped to 1..maxOut, so a hint of 0 starts with one byte; a small start only
    // costs extra doublings.
    ssize_t bufferSize = std::min(std::max<ssize_t>(hint, 1), maxOut);
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bufferSize)));
    if (!buffer)
        return Z_MEM_ERROR;

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bufferSize);

    // 15 + 32: accept a zlib or a gzip header.
    int err = inflateInit2(&stream, 15 + 32);
    if (err != Z_OK)
    {
        std::free(buffer);
        return err;
    }

    // Z_BUF_ERROR only means no progress could be made with the space given, so it falls through
    // like Z_OK and the checks below decide.
    for (;;)
    {
        err = inflate(&stream, Z_NO_FLUSH);
        if (err == Z_STREAM_END)
            break;
        // A stream that asks for a preset dictionary cannot be finished here, so it becomes a data
        // error.
        if (err == Z_NEED_DICT)
            err = Z_DATA_ERROR;
        if (err != Z_OK && err != Z_BUF_ERROR)
        {
            inflateEnd(&stream);
            std::free(buffer);
            return err;
        }
        // Space left but no end: the input ran out before the end marker.
        if (stream.avail_out != 0)
        {
            inflateEnd(&stream);
            std::free(buffer);
            return Z_DATA_ERROR;
        }
        // A full buffer already at the cap means the stream holds more than maxOut bytes.
        if (bufferSize >= maxOut)
        {
            inflateEnd(&stream);
            std::free(buffer);
            return Z_MEM_ERROR;
        }
        // From 256 KiB with a 600 KiB cap, the sizes go 256, 512, 600 KiB.
        ssize_t newSize = std::min(bufferSize * 2, maxOut);
        auto* grown = static_cast<unsigned char*>(std::realloc(buffer, static_cast<size_t>(newSize)));
        if (!grown)
        {
            inflateEnd(&stream);
            std::free(buffer);
            return Z_MEM_ERROR;
        }
        buffer = grown;
        // realloc may move the block, so next_out is rebuilt from the new base, just past the
        // bytes already written.
        stream.next_out = buffer + bufferSize;
        stream.avail_out = static_cast<uInt>(newSize - bufferSize);
        bufferSize = newSize;
    }

    *outLength = bufferSize - static_cast<ssize_t>(stream.avail_out);
    inflateEnd(&stream);
    *out = buffer;
    return Z_OK;
}

} // namespace

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t length)
{
    return buffer && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

bool ZipUtils::isENZBuffer(const unsigned char* buffer, ssize_t length)
{
    return buffer && length >= kEnzHeaderLength && buffer[0] == 'E' && buffer[1] == 'N' && buffer[2] == 'Z' &&
           (buffer[3] == '!' || buffer[3] == 'p');
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out)
{
    return inflateMemoryWithHint(in, inLength, out, kFirstOutputLength);
}

ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint, ssize_t maxOutLength)
{
    unsigned char* buffer = nullptr;
    ssize_t length = 0;
    if (inflateLoop(in, inLength, &buffer, &length, outLengthHint, maxOutLength) != Z_OK)
    {
        if (out)
            *out = nullptr;
        return 0;
    }
    // With nowhere to return the buffer, the data is freed and 0 is returned, as on failure.
    if (!out)
    {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return length;
}

ssize_t ZipUtils::inflateENZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out,
                                   ssize_t maxOutLength)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!buffer || length < kEnzHeaderLength || buffer[0] != 'E' || buffer[1] != 'N' || buffer[2] != 'Z' ||
        buffer[3] != '!')
        return -1;
    // Big-endian header: compression type at bytes 4-5, version at 6-7, inflated length at 12-15;
    // bytes 8-11 are not read.
    uint16_t compressionType = readBigEndian16(buffer + 4);
    uint16_t version = readBigEndian16(buffer + 6);
    if (version > 2 || compressionType != 0)
        return -1;

    // The header's length only sizes the allocation; what counts is what the stream really holds.
    uint32_t declared = readBigEndian32(buffer + 12);
    // Bounding the declared length before malloc keeps a header from requesting more than
    // maxOutLength.
    if (declared == 0 || static_cast<ssize_t>(declared) > maxOutLength)
        return -1;
    auto* result = static_cast<unsigned char*>(std::malloc(declared));
    if (!result)
        return -1;
    // uncompress takes realLength as the capacity and writes back the real count; a larger stream
    // fails with Z_BUF_ERROR, and a shorter one returns fewer bytes.
    uLongf realLength = declared;
    int err = uncompress(result, &realLength, buffer + kEnzHeaderLength, static_cast<uLong>(length - kEnzHeaderLength));
    if (err != Z_OK || realLength == 0)
    {
        std::free(result);
        return -1;
    }
    *out = result;
    return static_cast<ssize_t>(realLength);
}

} // namespace engine
