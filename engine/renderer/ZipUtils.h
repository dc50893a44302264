#pragma once

#include <sys/types.h> // Required for: ssize_t

namespace engine
{

/// Removes gzip, zlib and ENZ envelopes from buffers held in memory.
///
/// Inputs come from files and downloads, so nothing here trusts them: the inflated size is capped, a stream
/// that stops before its end marker is an error, and an ENZ header's length is only an allocation hint.
/// Output buffers come from `malloc`; the caller frees them with `free`. Safe on any thread.
class ZipUtils
{
public:
    /// Largest output any call here produces (256 MiB): big enough for a 8192 x 8192 RGBA image.
    static constexpr ssize_t kMaxInflatedLength = 256 * 1024 * 1024;

    /// At least 2 bytes starting 1F 8B.
    static bool isGZipBuffer(const unsigned char* buffer, ssize_t length);
    /// At least 16 bytes starting "ENZ!" (plain) or "ENZp" (enciphered).
    static bool isENZBuffer(const unsigned char* buffer, ssize_t length);

    /// Inflates a zlib or gzip stream, starting with a 256 KiB output. Returns the inflated length and the
    /// buffer in *out; 0 with *out null on any error.
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);
    /// As `inflateMemory` with the first output size given; the output doubles as needed up to
    /// `maxOutLength`. A stream that needs more, is corrupt, or ends early fails.
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t outLengthHint, ssize_t maxOutLength = kMaxInflatedLength);

    /// Unwraps a plain ENZ buffer (16-byte big-endian header, then a zlib stream). Returns the real inflated
    /// length, or -1 with *out null when the header is wrong, its length is 0 or above `maxOutLength`, the
    /// stream is corrupt or holds more than the header says. The enciphered variant is refused: it needs a
    /// key, and this engine ships none.
    static ssize_t inflateENZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out,
                                    ssize_t maxOutLength = kMaxInflatedLength);
};

} // namespace engine
