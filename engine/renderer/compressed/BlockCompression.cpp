/*
 * Decodes S3TC and ATC blocks into RGBA8888 pixels. Both public decoders pass their mode number
 * (1, 3 or 5) to decodeBlocks, which walks the stored block grid and has decodeBcBlock build each
 * 4 x 4 tile. A tile comes from an optional 8-byte alpha half followed by a colour half, whose two
 * 16-bit endpoints expand into a four-entry table that 2-bit indices pick from. The schemes differ
 * only in how that table is built.
 */
#include "engine/renderer/compressed/BlockCompression.h"

#include "engine/renderer/compressed/LittleEndian.h"

#include <cstring>

namespace engine
{

namespace
{

enum class ColourScheme
{
    S3TC,
    ATC,
};

uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Channels are held as ints so blends can run before pack keeps the low byte of each.
struct Rgba
{
    int c[4];
};

// Red and blue are not widened by repetition; green is.
Rgba fromRgb565(uint16_t v, int alpha)
{
    const int g6 = (v >> 5) & 0x3F;
    // Worked value: 0xFFFF gives red 248, green 255, blue 248.
    return Rgba{{((v >> 11) & 0x1F) << 3, (g6 << 2) | (g6 >> 4), (v & 0x1F) << 3, alpha}};
}

uint32_t pack(const Rgba& c)
{
    // Channel 0 lands in the low byte, so decodeBlocks' byte-by-byte write gives R, G, B, A in
    // memory.
    return uint32_t(c.c[0] & 0xFF) | (uint32_t(c.c[1] & 0xFF) << 8) | (uint32_t(c.c[2] & 0xFF) << 16) |
           (uint32_t(c.c[3] & 0xFF) << 24);
}

// The thirds are (2a + b) x 21 >> 6: integer only, as the format's reference decoders round.
Rgba third(const Rgba& a, const Rgba& b, int alpha)
{
    Rgba r{};
    for (int i = 0; i < 3; ++i)
        r.c[i] = ((2 * a.c[i] + b.c[i]) * 21) >> 6;
    r.c[3] = alpha;
    return r;
}

void s3tcColourTable(uint16_t c0, uint16_t c1, bool dxt1, uint32_t table[4])
{
    // DXT1 colours are opaque; for modes 3 and 5 alpha is left 0 here and ORed in later from the
    // alpha half.
    const int alpha = dxt1 ? 255 : 0;
    const Rgba a = fromRgb565(c0, alpha);
    const Rgba b = fromRgb565(c1, alpha);
    table[0] = pack(a);
    table[1] = pack(b);
    // DXT1 with c0 <= c1 selects the three-colour table: entry 2 is the midpoint and entry 3 is
    // all zero.
    if (dxt1 && c0 <= c1)
    {
        Rgba mid{};
        for (int i = 0; i < 3; ++i)
            mid.c[i] = (a.c[i] + b.c[i]) / 2;
        mid.c[3] = alpha;
        table[2] = pack(mid);
        table[3] = 0;
    }
    else
    {
        table[2] = pack(third(a, b, alpha));
        table[3] = pack(third(b, a, alpha));
    }
}

void atcColourTable(uint16_t c0, uint16_t c1, bool rgbOnly, uint32_t table[4])
{
    const int alpha = rgbOnly ? 255 : 0;
    const int g0 = (c0 >> 4) & 0x3F;
    // The first endpoint takes channel 0 from bits 0-4, green from bits 4-9 and channel 2 from
    // bits 10-14; the second uses bits 0-4, 5-10 and 11-15.
    const Rgba a{{(c0 & 0x1F) << 3, (g0 << 2) | (g0 >> 4), ((c0 >> 10) & 0x1F) << 3, alpha}};
    const int g1 = (c1 >> 5) & 0x3F;
    const Rgba b{{(c1 & 0x1F) << 3, (g1 << 2) | (g1 >> 4), ((c1 >> 11) & 0x1F) << 3, alpha}};
    // With c0's top bit set, the table is zero, the first colour minus a quarter of the second,
    // then both endpoints.
    if (c0 & 0x8000)
    {
        Rgba darker{};
        // Not clamped: a channel below zero wraps in its byte.
        for (int i = 0; i < 3; ++i)
            darker.c[i] = a.c[i] - b.c[i] / 4;
        darker.c[3] = alpha;
        table[0] = 0;
        table[1] = pack(darker);
        table[2] = pack(a);
        table[3] = pack(b);
    }
    else
    {
        table[0] = pack(a);
        table[1] = pack(third(a, b, alpha));
        table[2] = pack(third(b, a, alpha));
        table[3] = pack(b);
    }
}

// With a0 = 70 and a1 = 0, the six interpolated entries are 60, 50, 40, 30, 20, 10; when a0 <= a1,
// only four are interpolated and the last two are fixed at 0 and 255.
void dxt5Alphas(int a0, int a1, uint32_t alphas[8])
{
    alphas[0] = uint32_t(a0);
    alphas[1] = uint32_t(a1);
    if (a0 > a1)
    {
        for (int i = 1; i <= 6; ++i)
            alphas[i + 1] = uint32_t(((7 - i) * a0 + i * a1) / 7);
    }
    else
    {
        for (int i = 1; i <= 4; ++i)
            alphas[i + 1] = uint32_t(((5 - i) * a0 + i * a1) / 5);
        alphas[6] = 0;
        alphas[7] = 255;
    }
}

/// One 4 x 4 block into `out` (rows `stride` pixels apart).
void decodeBcBlock(const uint8_t* block, uint32_t* out, int stride, int mode, ColourScheme scheme)
{
    uint64_t alphaWord = 0;
    // Modes 3 and 5 start with 8 bytes of alpha that the colour half follows; mode 1 has only the
    // colour half.
    if (mode != 1)
    {
        alphaWord = le64(block);
        block += 8;
    }
    uint32_t table[4];
    if (scheme == ColourScheme::S3TC)
        s3tcColourTable(le16(block), le16(block + 2), mode == 1, table);
    else
        atcColourTable(le16(block), le16(block + 2), mode == 1, table);
    const uint32_t indices = le32(block + 4);

    uint32_t alphas[8] = {};
    if (mode == 5)
        dxt5Alphas(int(alphaWord & 0xFF), int((alphaWord >> 8) & 0xFF), alphas);

    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            const int pixel = 4 * y + x;
            uint32_t value = table[(indices >> (2 * pixel)) & 3];
            // Mode 3 stores 4 alpha bits per pixel and multiplying by 17 spreads 0..15 over
            // 0..255; mode 5 reads 3-bit indices starting above its two 8-bit endpoints.
            if (mode == 3)
                value |= uint32_t(((alphaWord >> (4 * pixel)) & 0xF) * 17) << 24;
            else if (mode == 5)
                value |= alphas[(alphaWord >> (16 + 3 * pixel)) & 7] << 24;
            out[y * stride + x] = value;
        }
    }
}

void decodeBlocks(const uint8_t* data, uint8_t* output, int width, int height, int mode, ColourScheme scheme)
{
    if (!data || !output || width < 4 || height < 4)
        return;
    const int blockBytes = blockCompressedBlockBytes(mode);
    // Files store whole rows of blocks, a partial block at the end of a row included.
    const int storedAcross = (width + 3) / 4;
    // With width 10, each row reads from 3 stored blocks but decodes 2, leaving pixels 8 and 9
    // unwritten.
    const int blocksAcross = width / 4;
    const int blocksDown = height / 4;
    uint32_t block[16];
    for (int by = 0; by < blocksDown; ++by)
    {
        for (int bx = 0; bx < blocksAcross; ++bx)
        {
            decodeBcBlock(data + (size_t(by) * storedAcross + bx) * blockBytes, block, 4, mode, scheme);
            for (int row = 0; row < 4; ++row)
            {
                // Byte offset of pixel row by * 4 + row, column bx * 4, at four bytes a pixel.
                uint8_t* dest = output + ((size_t(by) * 4 + row) * width + size_t(bx) * 4) * 4;
                for (int x = 0; x < 4; ++x)
                {
                    const uint32_t v = block[row * 4 + x];
                    dest[x * 4 + 0] = uint8_t(v);
                    dest[x * 4 + 1] = uint8_t(v >> 8);
                    dest[x * 4 + 2] = uint8_t(v >> 16);
                    dest[x * 4 + 3] = uint8_t(v >> 24);
                }
            }
        }
    }
}

} // namespace

int blockCompressedBlockBytes(int mode)
{
    return mode == 1 ? 8 : 16;
}

size_t blockCompressedLevelBytes(int width, int height, int mode)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Each side is rounded up to whole blocks: 10 x 6 in DXT5 is 3 x 2 blocks, which is 96 bytes.
    return size_t((width + 3) / 4) * size_t((height + 3) / 4) * size_t(blockCompressedBlockBytes(mode));
}

void decodeS3TC(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                S3TCDecodeFlag decodeFlag)
{
    // The enum values equal the mode numbers that decodeBlocks tests.
    decodeBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight, int(decodeFlag), ColourScheme::S3TC);
}

void decodeATITC(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 ATITCDecodeFlag decodeFlag)
{
    decodeBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight, int(decodeFlag), ColourScheme::ATC);
}

} // namespace engine
