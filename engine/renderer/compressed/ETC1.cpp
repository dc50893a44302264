/*
 * Decodes ETC1 texture data and reads the 16-byte PKM header that precedes it. decodeETC1Image
 * consumes 8-byte blocks in row order and has decodeEtc1Block expand each into 4 x 4 RGB triples.
 * It then copies the part inside the image into the caller's rows as RGB888 or RGB565.
 * etc1DataSize gives the input length that this walk reads for a size.
 */
#include "engine/renderer/compressed/ETC1.h"

#include <algorithm>
#include <cstring>

namespace engine
{

namespace
{

// A block half's 3-bit codeword picks the row and each pixel's 2-bit index picks the column; the
// entry is added to all three channels of the base colour.
const int kModifierTable[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

uint16_t be16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

int clampByte(int v)
{
    return std::clamp(v, 0, 255);
}

int widen4(int v)
{
    // The 4 bits are repeated: 0xA becomes 0xAA.
    return (v << 4) | v;
}

int widen5(int v)
{
    // The top 3 bits are appended: 0x1F becomes 255 and 0x10 becomes 132.
    return (v << 3) | (v >> 2);
}

/// One block into 16 RGB triples, pixel (x, y) at index 4 * y + x.
void decodeEtc1Block(const uint8_t* block, uint8_t rgb[16][3])
{
    const uint32_t high = be32(block);
    const uint32_t low = be32(block + 4);
    // Bit 1 selects differential mode; bit 0 splits the halves top/bottom instead of left/right.
    const bool differential = (high & 2) != 0;
    const bool flipped = (high & 1) != 0;

    int base[2][3];
    for (int channel = 0; channel < 3; ++channel)
    {
        const int shift = 24 - 8 * channel;
        if (differential)
        {
            // A 5-bit base plus a signed 3-bit delta: delta bits 6 mean -2, so base 3 gives the
            // second half 1.
            const int v = (high >> (shift + 3)) & 0x1F;
            int delta = (high >> shift) & 7;
            if (delta >= 4)
                delta -= 8;
            base[0][channel] = widen5(v);
            // The sum wraps in five bits.
            base[1][channel] = widen5((v + delta) & 0x1F);
        }
        else
        {
            base[0][channel] = widen4((high >> (shift + 4)) & 0xF);
            base[1][channel] = widen4((high >> shift) & 0xF);
        }
    }
    // The codewords for the first and second half come from bits 5-7 and 2-4.
    const int codewords[2] = {int((high >> 5) & 7), int((high >> 2) & 7)};

    for (int x = 0; x < 4; ++x)
    {
        for (int y = 0; y < 4; ++y)
        {
            const int sub = flipped ? (y >= 2) : (x >= 2);
            // Pixel bits run down columns, i = x * 4 + y; the index's low bit sits at bit i of the
            // second word and its high bit at i + 16.
            const int i = x * 4 + y;
            const int index = (((low >> (16 + i)) & 1) << 1) | ((low >> i) & 1);
            const int modifier = kModifierTable[codewords[sub]][index];
            for (int channel = 0; channel < 3; ++channel)
                rgb[4 * y + x][channel] = uint8_t(clampByte(base[sub][channel] + modifier));
        }
    }
}

} // namespace

size_t etc1DataSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return size_t((width + 3) / 4) * size_t((height + 3) / 4) * 8;
}

int decodeETC1Image(const uint8_t* in, uint8_t* out, uint32_t width, uint32_t height, int pixelSize, int stride)
{
    if (pixelSize != 2 && pixelSize != 3)
        return -1;
    uint8_t block[16][3];
    for (uint32_t by = 0; by < height; by += 4)
    {
        for (uint32_t bx = 0; bx < width; bx += 4)
        {
            decodeEtc1Block(in, block);
            in += 8;
            // Edge blocks are clipped: with width 6, the first block copies 4 columns and the
            // second copies 2.
            const uint32_t across = std::min<uint32_t>(4, width - bx);
            const uint32_t down = std::min<uint32_t>(4, height - by);
            for (uint32_t y = 0; y < down; ++y)
            {
                uint8_t* dest = out + (by + y) * size_t(stride) + bx * size_t(pixelSize);
                for (uint32_t x = 0; x < across; ++x)
                {
                    const uint8_t* p = block[4 * y + x];
                    if (pixelSize == 3)
                    {
                        std::memcpy(dest + x * 3, p, 3);
                    }
                    else
                    {
                        // Each channel is truncated to 5-6-5 bits, red highest; white gives
                        // 0xFFFF, stored low byte first.
                        const uint16_t v = uint16_t(((p[0] & 0xF8) << 8) | ((p[1] & 0xFC) << 3) | (p[2] >> 3));
                        dest[x * 2] = uint8_t(v);
                        dest[x * 2 + 1] = uint8_t(v >> 8);
                    }
                }
            }
        }
    }
    return 0;
}

bool isValidPKMHeader(const uint8_t* header, ptrdiff_t length)
{
    // The length check comes first, so memcmp and the field reads stay within the buffer.
    if (!header || length < kPKMHeaderSize || std::memcmp(header, "PKM 10", 6) != 0)
        return false;
    const int format = be16(header + 6);
    const int paddedWidth = be16(header + 8);
    const int paddedHeight = be16(header + 10);
    const int width = getPKMWidth(header);
    const int height = getPKMHeight(header);
    // Each padded size must exceed the real one by fewer than 4: width 10 allows a padded width of
    // 10 to 13.
    return format == 0 && paddedWidth >= width && paddedWidth - width < 4 && paddedHeight >= height &&
           paddedHeight - height < 4;
}

uint16_t getPKMWidth(const uint8_t* header)
{
    return be16(header + 12);
}

uint16_t getPKMHeight(const uint8_t* header)
{
    return be16(header + 14);
}

} // namespace engine
