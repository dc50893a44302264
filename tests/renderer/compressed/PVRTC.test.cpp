/*
 * Builds PVRTC data by hand and checks what the decoder makes of it. The helpers write each 8-byte
 * block as 32 modulation bits followed by 32 colour bits, both little-endian, and decode into RGBA
 * pixels. The tests compare those pixels with hand-traced values. They cover the minimum data
 * size, the 4-bit modulation weights with and without the flag, 2-bit mode, alpha in translucent
 * colours, the twiddled block order, and sizes that are not powers of two.
 */
#include "engine/renderer/compressed/PVRTC.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace
{

using Pixel = std::array<int, 4>;

// Bit 15 set and every other bit clear; the translucent test below treats a clear bit 15 as
// translucent.
constexpr uint16_t kOpaqueBlack = 0x8000;
constexpr uint16_t kOpaqueWhite = 0xFFFF;

// Byte i of each word gets bits 8i to 8i+7, so modulation 0x0000FFFF becomes bytes FF FF 00 00.
// The caller must size data for at least (index + 1) × 8 bytes.
void putBlock(std::vector<uint8_t>* data, size_t index, uint32_t modulation, uint32_t colours)
{
    uint8_t* p = data->data() + index * 8;
    for (int i = 0; i < 4; ++i)
    {
        p[i] = uint8_t(modulation >> (8 * i));
        p[4 + i] = uint8_t(colours >> (8 * i));
    }
}

/// Every block the same: colour A black, colour B white, the given modulation and flag.
std::vector<uint8_t> uniform(int width, int height, bool twoBit, uint32_t modulation, bool flag)
{
    std::vector<uint8_t> data(engine::pvrtcDataSize(width, height, twoBit));
    for (size_t i = 0; i < data.size() / 8; ++i)
        putBlock(&data, i, modulation, (uint32_t(kOpaqueWhite) << 16) | kOpaqueBlack | (flag ? 1u : 0u));
    return data;
}

std::vector<Pixel> decode(const std::vector<uint8_t>& data, int width, int height, bool twoBit)
{
    // Filled with 0xEE rather than zero, so that a pixel the decoder never wrote does not read as
    // black.
    std::vector<uint8_t> out(size_t(width) * height * 4, 0xEE);
    engine::decodePVRTC(data.data(), width, height, out.data(), twoBit);
    std::vector<Pixel> pixels;
    for (size_t i = 0; i < out.size(); i += 4)
        pixels.push_back({out[i], out[i + 1], out[i + 2], out[i + 3]});
    return pixels;
}

TEST(PVRTC, SmallImagesUseTwoByTwoBlocks)
{
    // The expected sizes come out as follows. 4 x 4 is one 4 x 4 block, padded to 2 x 2 blocks, so
    // 4 × 8 = 32 bytes. 8 x 4 in 2-bit mode is one 8 x 4 block, also padded to 4. 16 x 8 is 4 x 2
    // blocks, so 64 bytes. 32 x 32 in 2-bit mode is 4 x 8 blocks, so 256 bytes.
    EXPECT_EQ(engine::pvrtcDataSize(4, 4, false), 32u);
    EXPECT_EQ(engine::pvrtcDataSize(8, 4, true), 32u);
    EXPECT_EQ(engine::pvrtcDataSize(16, 8, false), 4u * 2 * 8);
    EXPECT_EQ(engine::pvrtcDataSize(32, 32, true), 4u * 8 * 8);
}

TEST(PVRTC, FourBitWeightsPickTheColours)
{
    struct Case
    {
        uint32_t modulation;
        bool flag;
        Pixel expected;
    };
    // 0x55555555 sets every 2-bit modulation value to 1, and 0xAAAAAAAA sets every value to 2. All
    // four blocks are identical, so every pixel must match the single expected value whatever
    // neighbours the decoder blends.
    const Case cases[] = {
        {0x00000000, false, {0, 0, 0, 255}},
        {0xFFFFFFFF, false, {255, 255, 255, 255}},
        // Value 1 weighs 3 of 8: (255 x 3) >> 3.
        {0x55555555, false, {95, 95, 95, 255}},
        // Flag set, value 2: half way and punched through.
        {0xAAAAAAAA, true, {127, 127, 127, 0}},
        // Flag set, value 1: weight 4, opaque.
        {0x55555555, true, {127, 127, 127, 255}},
    };
    for (const Case& c : cases)
    {
        for (const Pixel& p : decode(uniform(4, 4, false, c.modulation, c.flag), 4, 4, false))
            ASSERT_EQ(p, c.expected) << std::hex << c.modulation;
    }
}

TEST(PVRTC, TwoBitModeWithoutFlagHasOneBitPerPixel)
{
    // The first 16 pixels (rows 0 and 1 of each 8 x 4 block) take colour B.
    auto pixels = decode(uniform(8, 4, true, 0x0000FFFF, false), 8, 4, true);
    // Pixel (3, 1) is index 11, inside the 16 set bits, so it is white. Pixel (3, 2) is index 19,
    // so it is black.
    EXPECT_EQ(pixels[1 * 8 + 3], (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixels[2 * 8 + 3], (Pixel{0, 0, 0, 255}));
}

TEST(PVRTC, TwoBitModeWithFlagFillsTheOtherPixelsFromTheirNeighbours)
{
    // With every modulation bit equal, filling a pixel from its neighbours can only give back that
    // same colour, so every pixel is checked.
    for (auto [modulation, value] : {std::pair<uint32_t, int>{0xFFFFFFFF, 255}, {0x00000000, 0}})
    {
        for (const Pixel& p : decode(uniform(16, 8, true, modulation, true), 16, 8, true))
            ASSERT_EQ(p, (Pixel{value, value, value, 255}));
    }
}

TEST(PVRTC, TranslucentColoursCarryAlpha)
{
    // Bit 15 clear: alpha bits 12-14 = 7 -> 14 of 15; red, green and blue bits = 0xF.
    std::vector<uint8_t> data(32);
    // Colour A is masked with 0xFFFE, so the flag stays off. Modulation 0 selects colour A alone,
    // and the expected alpha works out to 224 + 14 = 238.
    const uint16_t translucent = 0x7FFF;
    for (size_t i = 0; i < 4; ++i)
        putBlock(&data, i, 0, (uint32_t(translucent) << 16) | (translucent & 0xFFFE));
    for (const Pixel& p : decode(data, 4, 4, false))
        ASSERT_EQ(p, (Pixel{255, 255, 255, 224 + (224 >> 4)}));
}

TEST(PVRTC, BlocksAreStoredInTwiddledOrder)
{
    // 16 x 8 in 4-bit mode: 4 x 2 blocks. A pixel at a block's centre shows that block alone.
    const int width = 16;
    const int height = 8;
    std::vector<uint8_t> data(engine::pvrtcDataSize(width, height, false));
    for (unsigned row = 0; row < 2; ++row)
    {
        for (unsigned column = 0; column < 4; ++column)
        {
            // Interleaves the coordinates: row bit 0 goes to bit 0, column bit 0 to bit 1, and
            // column bit 1 to bit 2. For row 1, column 2 this gives 1 | 0 | 4 = 5.
            const unsigned index = (row & 1) | ((column & 1) << 1) | ((column >> 1) << 2);
            // Each block gets its own value, row × 4 + column, in bits 10 and up. Bit 0 stays
            // clear, so no flag is set.
            const uint16_t colour = uint16_t(0x8000 | ((row * 4 + column) << 10));
            putBlock(&data, index, 0, (uint32_t(colour) << 16) | colour);
        }
    }
    auto pixels = decode(data, width, height, false);
    for (int row = 0; row < 2; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // Pixel (column × 4 + 2, row × 4 + 2) is the block's centre. The expected red expands
            // the 5-bit value: for 7, red is 56 + (56 >> 5) = 57.
            const Pixel& p = pixels[size_t(row * 4 + 2) * width + column * 4 + 2];
            const int red = (row * 4 + column) * 8;
            EXPECT_EQ(p[0], red + (red >> 5)) << column << ", " << row;
        }
    }
}

TEST(PVRTC, SizesThatAreNotPowersOfTwoStayInside)
{
    for (auto [w, h] : {std::pair{12, 12}, {5, 3}, {24, 40}})
    {
        for (bool twoBit : {false, true})
        {
            // Arbitrary contents: this test only asks that decoding sized-up data for odd sizes
            // yields one pixel for each of the w × h positions.
            std::vector<uint8_t> data(engine::pvrtcDataSize(w, h, twoBit), 0x5A);
            auto pixels = decode(data, w, h, twoBit);
            EXPECT_EQ(pixels.size(), size_t(w) * h);
        }
    }
}

} // namespace
