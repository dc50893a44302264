#pragma once

#include <cstddef>
#include <cstdint>

namespace engine
{

/// Size of the PKM header that precedes ETC1 blocks in a .pkm file.
constexpr int kPKMHeaderSize = 16;

/// Bytes of ETC1 data for a width x height image: ceil(w / 4) x ceil(h / 4) blocks of 8 bytes.
size_t etc1DataSize(int width, int height);

/// Decodes ETC1 blocks (in row order) into `out`: `pixelSize` 3 writes R, G, B bytes, 2 writes RGB565 low byte
/// first; rows are `stride` bytes apart. Only pixels inside the image are written. Returns 0, or -1 for another
/// pixel size. The input holds `etc1DataSize(width, height)` bytes; the caller checks that.
int decodeETC1Image(const uint8_t* in, uint8_t* out, uint32_t width, uint32_t height, int pixelSize, int stride);

/// Whether the 16 bytes at `header` (`length` of them readable) are a PKM header of an ETC1 image: "PKM 10",
/// format 0, padded sizes at most 3 above the sizes.
bool isValidPKMHeader(const uint8_t* header, ptrdiff_t length);
/// The image size fields of a PKM header.
uint16_t getPKMWidth(const uint8_t* header);
uint16_t getPKMHeight(const uint8_t* header);

} // namespace engine
