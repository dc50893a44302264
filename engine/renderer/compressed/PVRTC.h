#pragma once

#include <cstddef>
#include <cstdint>

namespace engine
{

/// Bytes of PVRTC data for a width x height image: at least 2 x 2 blocks of 8 bytes, a block covering 4 x 4
/// pixels (4 bits per pixel) or 8 x 4 (2 bits per pixel).
size_t pvrtcDataSize(int width, int height, bool do2bitMode);

/// Decodes PVRTC data into RGBA8888 pixels (R, G, B, A bytes, rows `width` pixels apart). The input holds
/// `pvrtcDataSize(width, height, do2bitMode)` bytes; the caller checks that. Sizes that are not powers of two
/// are wrapped with masks as the format does; nothing outside the buffers is touched.
void decodePVRTC(const uint8_t* compressedData, int width, int height, uint8_t* outputData, bool do2bitMode);

} // namespace engine
