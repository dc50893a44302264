#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test
{

using Bytes = std::vector<uint8_t>;

/// A PNG to encode: `rows` holds height rows of raw PNG samples (already packed for bit depths below 8,
/// big-endian for 16), `palette` RGB triples for colour type 3, `trns` the raw tRNS chunk.
struct PngSpec
{
    int width = 1;
    int height = 1;
    int colorType = 6;
    int bitDepth = 8;
    Bytes rows;
    Bytes palette;
    Bytes trns;
    bool interlaced = false;
};

Bytes makePng(const PngSpec& spec);
/// Baseline JPEG of 1 (grey) or 3 (RGB) components at the given quality.
Bytes makeJpeg(int width, int height, int components, const Bytes& pixels, int quality = 100);
/// Uncompressed TIFF of 3 (RGB) or 4 (RGBA, unassociated alpha) samples, in one or several strips.
Bytes makeTiff(int width, int height, int samples, const Bytes& pixels, int rowsPerStrip = 1);
/// Lossless WebP from RGBA (withAlpha) or RGB pixels.
Bytes makeWebp(int width, int height, const Bytes& pixels, bool withAlpha);

/// A TGA header (18 bytes) followed by `body`.
Bytes makeTga(int type, int width, int height, int depth, uint8_t descriptor, const Bytes& body,
              const Bytes& imageId = {}, int colourMapLength = 0, int colourMapEntryBits = 0);

/// PVR version 2: the 52-byte header (pixel type in the flags' low byte, "PVR!" tag) and the level bytes. The
/// data length field is the level bytes' size unless `dataLengthField` is given.
Bytes makePvrV2(int width, int height, uint8_t pixelType, const Bytes& levels, int64_t dataLengthField = -1);
/// PVR version 3: the 52-byte header, `metadata`, then the level bytes.
Bytes makePvrV3(uint64_t pixelFormat, int width, int height, uint32_t mipmapCount, const Bytes& levels,
                uint32_t flags = 0, const Bytes& metadata = {});
/// PKM: "PKM 10", ETC1 format, sizes padded up to a multiple of 4, then the blocks.
Bytes makePkm(int width, int height, const Bytes& blocks);
/// DDS: magic, a 124-byte description with the sizes, mipmap count and four-character code, then `payload`.
Bytes makeDds(const char* fourCC, uint32_t width, uint32_t height, uint32_t mipmapCount, const Bytes& payload);
/// KTX: the 64-byte header, `keyValue` bytes, then each level as a 4-byte size and its bytes. The level count
/// field is the number of levels unless `levelCountField` is given.
Bytes makeKtx(uint32_t internalFormat, uint32_t width, uint32_t height, const std::vector<Bytes>& levels,
              const Bytes& keyValue = {}, int64_t levelCountField = -1);

Bytes gzipWrap(const Bytes& data);
Bytes zlibWrap(const Bytes& data);
/// Plain ENZ envelope ("ENZ!", type 0, version 2) with the given length field (default: the real one).
Bytes enzWrap(const Bytes& data, int64_t declaredLength = -1);

/// RGBA pixels with a recognisable pattern: pixel (x, y) = (x * 40, y * 40, x * 10 + y * 5 + 7, alpha).
Bytes patternRgba(int width, int height, uint8_t alpha = 255);
/// The same pattern without alpha.
Bytes patternRgb(int width, int height);

Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& data);

} // namespace test
