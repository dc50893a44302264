#pragma once

#include <cstddef>
#include <cstdint>

namespace engine
{

/// S3TC (DXT) modes.
enum class S3TCDecodeFlag
{
    DXT1 = 1,
    DXT3 = 3,
    DXT5 = 5,
};

/// AMD's ATC modes.
enum class ATITCDecodeFlag
{
    ATC_RGB = 1,
    ATC_EXPLICIT_ALPHA = 3,
    ATC_INTERPOLATED_ALPHA = 5,
};

/// Bytes of one 4 x 4 block: 8 for the modes without an alpha part (DXT1, ATC RGB), 16 for the others.
int blockCompressedBlockBytes(int mode);
/// Bytes of a width x height level as files store it: ceil(w / 4) x ceil(h / 4) blocks.
size_t blockCompressedLevelBytes(int width, int height, int mode);

/// Decodes S3TC blocks into RGBA8888 pixels (R, G, B, A bytes; rows `width` pixels apart). Only whole 4 x 4
/// blocks are written: an image under 4 rows high is left untouched, and the last columns and rows of a size
/// that is not a multiple of 4 too. The input holds `blockCompressedLevelBytes` bytes; the caller checks that.
void decodeS3TC(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                S3TCDecodeFlag decodeFlag);

/// Decodes ATC blocks as `decodeS3TC` does; only the colour part of a block differs.
void decodeATITC(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 ATITCDecodeFlag decodeFlag);

} // namespace engine
