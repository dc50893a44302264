/*
 * Tests the S3TC (DXT1, DXT3, DXT5) and ATITC block decoders and the level-size helper using
 * hand-built blocks. put16 and put32 write little-endian words. colourBlock packs two 16-bit
 * colours and sixteen 2-bit indices. firstRow decodes one 4 x 4 block into a buffer prefilled with
 * 0xEE and returns its top row as RGBA. Expected values are worked out from the 5- and 6-bit
 * channel fields.
 */
#include "engine/renderer/compressed/BlockCompression.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using engine::ATITCDecodeFlag;
using engine::S3TCDecodeFlag;

namespace
{

using Pixel = std::array<int, 4>;

// Little-endian, low byte first, which is how block words are stored.
void put16(std::vector<uint8_t>* out, uint16_t v)
{
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>* out, uint32_t v)
{
    put16(out, uint16_t(v));
    put16(out, uint16_t(v >> 16));
}

/// A colour block: two 16-bit colours and the 2-bit index of each pixel in row order.
std::vector<uint8_t> colourBlock(uint16_t c0, uint16_t c1, const std::array<int, 16>& indices)
{
    std::vector<uint8_t> block;
    put16(&block, c0);
    put16(&block, c1);
    // Pixel i takes bits 2i and 2i+1, so pixel 0 sits in the lowest bits of the word.
    uint32_t word = 0;
    for (int i = 0; i < 16; ++i)
        word |= uint32_t(indices[i] & 3) << (2 * i);
    put32(&block, word);
    return block;
}

// Every row repeats a, b, c, d, so column x of each row gets the x-th of them.
std::array<int, 16> allIndices(int a, int b, int c, int d)
{
    std::array<int, 16> out{};
    for (int i = 0; i < 16; ++i)
        out[i] = std::array<int, 4>{a, b, c, d}[i % 4];
    return out;
}

/// Decodes one 4 x 4 image and returns the four pixels of its first row.
template <class Flag, class Decoder>
std::array<Pixel, 4> firstRow(const std::vector<uint8_t>& block, Flag flag, Decoder decoder)
{
    // Prefilled with 0xEE so any byte the decoder fails to write would show up in the result.
    std::vector<uint8_t> out(4 * 4 * 4, 0xEE);
    decoder(block.data(), out.data(), 4, 4, flag);
    std::array<Pixel, 4> row{};
    for (int x = 0; x < 4; ++x)
        row[x] = {out[x * 4], out[x * 4 + 1], out[x * 4 + 2], out[x * 4 + 3]};
    return row;
}

std::array<Pixel, 4> s3tc(const std::vector<uint8_t>& block, S3TCDecodeFlag flag)
{
    return firstRow(block, flag, engine::decodeS3TC);
}

std::array<Pixel, 4> atc(const std::vector<uint8_t>& block, ATITCDecodeFlag flag)
{
    return firstRow(block, flag, engine::decodeATITC);
}

// Full red and full blue in 5-6-5 layout; a 5-bit 31 widens to 248 by a left shift of 3.
constexpr uint16_t kRed565 = 0xF800;
constexpr uint16_t kBlue565 = 0x001F;

TEST(S3TC, Dxt1FourColourModeUsesThirds)
{
    // colour0 > colour1 as numbers: four colours, thirds computed as x 21 >> 6.
    auto row = s3tc(colourBlock(kRed565, kBlue565, allIndices(0, 1, 2, 3)), S3TCDecodeFlag::DXT1);
    EXPECT_EQ(row[0], (Pixel{248, 0, 0, 255}));
    EXPECT_EQ(row[1], (Pixel{0, 0, 248, 255}));
    // Index 2 is two thirds colour0 plus one third colour1: red 2 * 248 * 21 >> 6 = 162 and blue
    // 248 * 21 >> 6 = 81.
    EXPECT_EQ(row[2], (Pixel{(2 * 248 * 21) >> 6, 0, (248 * 21) >> 6, 255}));
    EXPECT_EQ(row[3], (Pixel{(248 * 21) >> 6, 0, (2 * 248 * 21) >> 6, 255}));
}

TEST(S3TC, Dxt1EqualColoursUseThreeColourModeWithTransparentBlack)
{
    // Green 6 bits all set widens to 255; red and blue are shifted only.
    const uint16_t c = 0x07E0 | 0x0010;
    auto row = s3tc(colourBlock(c, c, allIndices(0, 1, 2, 3)), S3TCDecodeFlag::DXT1);
    EXPECT_EQ(row[0], (Pixel{0, 255, 0x10 << 3, 255}));
    // Index 2 is the midpoint, which for two equal colours is that colour again.
    EXPECT_EQ(row[2], (Pixel{0, 255, 0x10 << 3, 255}));
    // Equal colours do not satisfy colour0 > colour1, so index 3 is transparent black instead of a
    // fourth colour.
    EXPECT_EQ(row[3], (Pixel{0, 0, 0, 0}));
}

TEST(S3TC, Dxt3AlphaIsFourBitsTimesSeventeen)
{
    std::vector<uint8_t> block;
    // Alpha nibbles of the first row: 0, 1, 8, 15.
    put32(&block, 0x0000F810);
    put32(&block, 0);
    auto colour = colourBlock(kRed565, kBlue565, allIndices(0, 0, 0, 0));
    block.insert(block.end(), colour.begin(), colour.end());
    auto row = s3tc(block, S3TCDecodeFlag::DXT3);
    // Multiplying a nibble by 17 maps 0..15 onto 0..255: 1 gives 17, 8 gives 136, 15 gives 255.
    EXPECT_EQ(row[0], (Pixel{248, 0, 0, 0}));
    EXPECT_EQ(row[1], (Pixel{248, 0, 0, 17}));
    EXPECT_EQ(row[2], (Pixel{248, 0, 0, 136}));
    EXPECT_EQ(row[3], (Pixel{248, 0, 0, 255}));
}

// Builds a DXT5 block: two alpha bytes, then 48 bits of 3-bit alpha indices with only the first
// row set (pixel i at bit 3i), then a colour block whose indices are all 0, so every pixel is red.
std::vector<uint8_t> dxt5Block(int a0, int a1, const std::array<int, 4>& firstRowIndices)
{
    std::vector<uint8_t> block = {uint8_t(a0), uint8_t(a1)};
    uint64_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= uint64_t(firstRowIndices[i]) << (3 * i);
    for (int i = 0; i < 6; ++i)
        block.push_back(uint8_t(bits >> (8 * i)));
    auto colour = colourBlock(kRed565, kBlue565, allIndices(0, 0, 0, 0));
    block.insert(block.end(), colour.begin(), colour.end());
    return block;
}

TEST(S3TC, Dxt5AlphaTables)
{
    struct Case
    {
        int a0, a1;
        std::array<int, 4> indices;
        std::array<int, 4> alphas;
    };
    // The third case has a0 < a1, which like equal bytes selects the fifths table; indices 2 to 5
    // then give 50, 90, 130 and 170.
    const Case cases[] = {
        // a0 > a1: eight values in sevenths.
        {200, 60, {0, 1, 2, 7}, {200, 60, (6 * 200 + 60) / 7, (200 + 6 * 60) / 7}},
        // Equal bytes: six values in fifths, then 0 and 255.
        {90, 90, {2, 5, 6, 7}, {90, 90, 0, 255}},
        {10,
         210,
         {2, 3, 4, 5},
         {(4 * 10 + 210) / 5, (3 * 10 + 2 * 210) / 5, (2 * 10 + 3 * 210) / 5, (10 + 4 * 210) / 5}},
    };
    for (const Case& c : cases)
    {
        auto row = s3tc(dxt5Block(c.a0, c.a1, c.indices), S3TCDecodeFlag::DXT5);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(row[x][3], c.alphas[x]) << c.a0 << "/" << c.a1 << " pixel " << x;
    }
}

TEST(S3TC, IndicesRunInRowOrderAndBlocksFillTheirPlace)
{
    // An 8 x 4 image of two blocks: red then blue; the first block's pixel (1, 2) picks colour1.
    std::array<int, 16> indices{};
    // Index position is y * 4 + x, so entry 9 is pixel (1, 2).
    indices[2 * 4 + 1] = 1;
    auto first = colourBlock(kRed565, kBlue565, indices);
    auto second = colourBlock(kRed565, kBlue565, allIndices(1, 1, 1, 1));
    first.insert(first.end(), second.begin(), second.end());
    // 8 x 4 RGBA, so the second block fills columns 4 to 7 of every row rather than the bytes
    // straight after the first block's 64.
    std::vector<uint8_t> out(8 * 4 * 4, 0);
    engine::decodeS3TC(first.data(), out.data(), 8, 4, S3TCDecodeFlag::DXT1);
    auto at = [&](int x, int y)
    {
        const uint8_t* p = out.data() + (y * 8 + x) * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(0, 0), (Pixel{248, 0, 0, 255}));
    EXPECT_EQ(at(1, 2), (Pixel{0, 0, 248, 255}));
    EXPECT_EQ(at(2, 2), (Pixel{248, 0, 0, 255}));
    EXPECT_EQ(at(4, 0), (Pixel{0, 0, 248, 255}));
    EXPECT_EQ(at(7, 3), (Pixel{0, 0, 248, 255}));
}

TEST(S3TC, ImageUnderFourRowsIsLeftUntouched)
{
    auto block = colourBlock(kRed565, kBlue565, allIndices(0, 1, 2, 3));
    block.insert(block.end(), block.begin(), block.end());
    std::vector<uint8_t> out(8 * 2 * 4, 0xEE);
    // There is data for two blocks, but a height of 2 is less than one block row, so the output
    // must stay all 0xEE.
    engine::decodeS3TC(block.data(), out.data(), 8, 2, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(out, std::vector<uint8_t>(8 * 2 * 4, 0xEE));
}

TEST(S3TC, LevelSizesCountPartialBlocks)
{
    // Partial blocks round up: 5 x 4 needs two blocks across, 1 x 1 still needs one whole block,
    // and a zero dimension gives 0 bytes.
    EXPECT_EQ(engine::blockCompressedLevelBytes(4, 4, 1), 8u);
    EXPECT_EQ(engine::blockCompressedLevelBytes(5, 4, 5), 32u);
    EXPECT_EQ(engine::blockCompressedLevelBytes(1, 1, 3), 16u);
    EXPECT_EQ(engine::blockCompressedLevelBytes(0, 4, 1), 0u);
}

TEST(ATITC, MethodZeroInterpolatesBetweenTheTwoColours)
{
    // colour0 (555, bit 15 clear): bits 0-4 = 15 go to byte 0; colour1 (565): bits 11-15 = 31 to byte 2.
    auto row = atc(colourBlock(0x000F, 0xF800, allIndices(0, 1, 2, 3)), ATITCDecodeFlag::ATC_RGB);
    // Colour0's 5-bit 15 widens to 15 << 3 = 120 in byte 0, while colour1's 31 becomes 248 in byte
    // 2.
    EXPECT_EQ(row[0], (Pixel{120, 0, 0, 255}));
    // Unlike S3TC, index 1 is the two-thirds point towards colour1 and index 3 is colour1 itself.
    EXPECT_EQ(row[1], (Pixel{(2 * 120 * 21) >> 6, 0, (248 * 21) >> 6, 255}));
    EXPECT_EQ(row[2], (Pixel{(120 * 21) >> 6, 0, (2 * 248 * 21) >> 6, 255}));
    EXPECT_EQ(row[3], (Pixel{0, 0, 248, 255}));
}

TEST(ATITC, MethodOneHasBlackDarkerColourAndTheTwoColours)
{
    // Bit 15 set; colour0 byte 0 = 15 << 3 = 120, colour1 byte 0 = 16 << 3 = 128.
    const uint16_t c0 = 0x8000 | 0x000F;
    const uint16_t c1 = 0x0010;
    auto row = atc(colourBlock(c0, c1, allIndices(0, 1, 2, 3)), ATITCDecodeFlag::ATC_RGB);
    // Index 0 in this mode is zero in every byte, alpha included.
    EXPECT_EQ(row[0], (Pixel{0, 0, 0, 0}));
    // Index 1 is colour0 minus a quarter of colour1: 120 - 32 = 88.
    EXPECT_EQ(row[1], (Pixel{120 - 128 / 4, 0, 0, 255}));
    EXPECT_EQ(row[2], (Pixel{120, 0, 0, 255}));
    EXPECT_EQ(row[3], (Pixel{128, 0, 0, 255}));
}

TEST(ATITC, GreenOfColourZeroReadsBitsFourToNine)
{
    // Bits 4-9 all set: a six-bit green of 63, widened to 255; bit 4 is also blue's top bit.
    auto row = atc(colourBlock(0x03F0, 0, allIndices(0, 0, 0, 0)), ATITCDecodeFlag::ATC_RGB);
    // Green 63 widens to 255, not 252, so the decoder does more than shift the six-bit channel.
    EXPECT_EQ(row[0], (Pixel{0x10 << 3, 255, 0, 255}));
}

TEST(ATITC, AlphaModesFollowTheS3TCLayout)
{
    std::vector<uint8_t> block;
    // Same alpha nibbles as the DXT3 test, so pixels 1 and 3 get alpha 17 and 255.
    put32(&block, 0x0000F810);
    put32(&block, 0);
    auto colour = colourBlock(0x000F, 0xF800, allIndices(0, 0, 0, 0));
    block.insert(block.end(), colour.begin(), colour.end());
    auto row = atc(block, ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
    EXPECT_EQ(row[1], (Pixel{120, 0, 0, 17}));
    EXPECT_EQ(row[3], (Pixel{120, 0, 0, 255}));
}

} // namespace
