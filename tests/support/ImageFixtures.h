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
