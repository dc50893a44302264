// The GPU-compressed containers as the image loader reads them: PVR (versions 2 and 3), PKM, DDS and KTX.
#include "engine/core/RefPtr.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/compressed/ETC1.h"

#include "support/ImageFixtures.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using engine::Image;
using PF = engine::Texture2D::PixelFormat;
using test::Bytes;

namespace
{

// Pixel-format codes passed to the PVR version 3 and KTX fixture builders.
constexpr uint64_t kPvr3Rgba8888 = 0x0808080861626772ULL;
constexpr uint64_t kPvr3Etc1 = 6;
constexpr uint64_t kPvr3Dxt1 = 7;
constexpr uint32_t kAtcRgb = 0x8C92;
constexpr uint32_t kAtcInterpolatedAlpha = 0x87EE;

// The new Image is owned by the RefPtr before loading, so it is released whether or not loading
// succeeds; ok receives initWithImageData's result.
engine::RefPtr<Image> loadCompressed(const Bytes& bytes, bool* ok)
{
    auto image = engine::RefPtr<Image>::adopt(new Image());
    *ok = image->initWithImageData(bytes.data(), ssize_t(bytes.size()));
    return image;
}

// Reads one pixel from a tightly packed RGBA buffer of the given width.
std::array<int, 4> rgbaAt(const unsigned char* pixels, int width, int x, int y)
{
    const unsigned char* p = pixels + (y * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

/// A DXT1 / ATC RGB block of one colour (colour0, index 0 everywhere).
Bytes solidBlock(uint16_t colour)
{
    // Colour0 little-endian in bytes 0 and 1, with colour1 and every index zero, so every pixel
    // decodes as colour0.
    return {uint8_t(colour), uint8_t(colour >> 8), 0, 0, 0, 0, 0, 0};
}

Bytes repeat(const Bytes& block, int count)
{
    Bytes out;
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

/// Opaque white PVRTC blocks (colour A and B white, weight 0).
Bytes whitePvrtc(int blocks)
{
    return repeat({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, blocks);
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes withLe32(Bytes bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
    return bytes;
}

// A 64-byte 4 x 4 level followed by a 16-byte 2 x 2 level.
Bytes pvrV2TwoLevels()
{
    return test::makePvrV2(4, 4, 0x12, concat(test::patternRgba(4, 4), test::patternRgba(2, 2)));
}

Bytes etc1Blocks(int count)
{
    // Individual mode, left half mid grey, right half dark; codeword 0.
    return repeat({0x88, 0x88, 0x88, 0x00, 0x00, 0x00, 0x00, 0x00}, count);
}

// One well-formed file per container and decode path; EveryTruncationFailsCleanly checks that each
// one loads whole and then cuts it shorter.
std::vector<std::pair<std::string, Bytes>> validFixtures()
{
    return {
        {"pvr2", pvrV2TwoLevels()},
        {"pvr2 pvrtc", test::makePvrV2(8, 8, 0x19, whitePvrtc(4))},
        {"pvr3", test::makePvrV3(kPvr3Rgba8888, 2, 2, 1, test::patternRgba(2, 2), 0, Bytes(12, 7))},
        {"pvr3 etc1", test::makePvrV3(kPvr3Etc1, 4, 4, 1, etc1Blocks(1))},
        {"pkm", test::makePkm(5, 5, etc1Blocks(4))},
        {"dds", test::makeDds("DXT1", 8, 8, 2, repeat(solidBlock(0xF800), 5))},
        {"ktx", test::makeKtx(kAtcRgb, 4, 4, {solidBlock(0x001F)}, Bytes(8, 1))},
    };
}

TEST(CompressedImage, PvrVersion2KeepsItsLevelsInOneCopy)
{
    bool ok = false;
    auto image = loadCompressed(pvrV2TwoLevels(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->getFileType(), Image::Format::PVR);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    ASSERT_EQ(image->getNumberOfMipmaps(), 2);
    // Level 0 starts at the image data and level 1 follows it directly, so the levels point into a
    // single buffer.
    EXPECT_EQ(image->getMipmaps()[0].address, image->getData());
    EXPECT_EQ(image->getMipmaps()[0].len, 64);
    EXPECT_EQ(image->getMipmaps()[1].address, image->getData() + 64);
    EXPECT_EQ(image->getMipmaps()[1].len, 16);
    EXPECT_EQ(Bytes(image->getData(), image->getData() + 64), test::patternRgba(4, 4));
    // Version 2 files take the process-wide flag, false unless the configuration says otherwise.
    EXPECT_FALSE(image->hasPremultipliedAlpha());
}

TEST(CompressedImage, PvrVersion2WithNoDataHasNoLevels)
{
    bool ok = false;
    auto image = loadCompressed(test::makePvrV2(4, 4, 0x12, {}), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->getNumberOfMipmaps(), 0);
}

TEST(CompressedImage, PvrtcWithoutGpuSupportIsDecodedPerLevel)
{
    bool ok = false;
    auto image = loadCompressed(test::makePvrV2(8, 8, 0x19, whitePvrtc(4)), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    ASSERT_EQ(image->getNumberOfMipmaps(), 1);
    EXPECT_EQ(image->getData(), image->getMipmaps()[0].address);
    // Decoding replaces the compressed data: the single level is 8 * 8 * 4 RGBA bytes and starts
    // at the image data.
    EXPECT_EQ(image->getDataLen(), 8 * 8 * 4);
    EXPECT_EQ(rgbaAt(image->getData(), 8, 5, 6), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST(CompressedImage, PvrVersion2RefusesUnknownPixelTypes)
{
    bool ok = true;
    // The data is the right size for 4 x 4 RGBA, yet the unrecognised pixel type still fails the
    // load.
    loadCompressed(test::makePvrV2(4, 4, 0x14, test::patternRgba(4, 4)), &ok);
    EXPECT_FALSE(ok);
}

TEST(CompressedImage, PvrVersion3SkipsMetadataAndKeepsPremultipliedTrue)
{
    bool ok = false;
    // Bytes(12, 7) serves as metadata; it must be skipped so that the level starts at the pixel
    // pattern.
    auto image = loadCompressed(test::makePvrV3(kPvr3Rgba8888, 2, 2, 1, test::patternRgba(2, 2), 0, Bytes(12, 7)), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    ASSERT_EQ(image->getNumberOfMipmaps(), 1);
    EXPECT_EQ(Bytes(image->getData(), image->getData() + 16), test::patternRgba(2, 2));
}

TEST(CompressedImage, PvrVersion3Etc1IsDecodedToRgb888)
{
    bool ok = false;
    auto image = loadCompressed(test::makePvrV3(kPvr3Etc1, 4, 4, 1, etc1Blocks(1)), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->getRenderFormat(), PF::RGB888);
    ASSERT_EQ(image->getNumberOfMipmaps(), 1);
    // 4 x 4 at three bytes per pixel is 48 bytes.
    EXPECT_EQ(image->getMipmaps()[0].len, 4 * 4 * 3);
    // Base 0x8 widened to 136, plus the smallest modifier 2.
    EXPECT_EQ(image->getData()[0], 138);
}

TEST(CompressedImage, PvrVersion3RefusesDxt)
{
    bool ok = true;
    // A DXT1 block in a version 3 PVR file fails to load, even though DXT1 inside DDS loads.
    loadCompressed(test::makePvrV3(kPvr3Dxt1, 4, 4, 1, solidBlock(0)), &ok);
    EXPECT_FALSE(ok);
}

TEST(CompressedImage, PkmIsAlwaysDecodedToRgb888)
{
    const Bytes blocks = etc1Blocks(4);
    bool ok = false;
    auto image = loadCompressed(test::makePkm(5, 5, blocks), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->getFileType(), Image::Format::ETC);
    EXPECT_EQ(image->getRenderFormat(), PF::RGB888);
    EXPECT_EQ(image->getWidth(), 5);
    ASSERT_EQ(image->getDataLen(), 5 * 5 * 3);
    Bytes expected(5 * 5 * 3);
    // The expected bytes come straight from the decoder with a 5 * 3 = 15-byte row stride; the
    // loader must match them and leave out the padding of the 8 x 8 block grid.
    engine::decodeETC1Image(blocks.data(), expected.data(), 5, 5, 3, 15);
    EXPECT_EQ(Bytes(image->getData(), image->getData() + image->getDataLen()), expected);
}

TEST(CompressedImage, DdsDecodesEveryLevelIntoOneBuffer)
{
    bool ok = false;
    auto image = loadCompressed(test::makeDds("DXT1", 8, 8, 2, repeat(solidBlock(0xF800), 5)), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->getFileType(), Image::Format::S3TC);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    ASSERT_EQ(image->getNumberOfMipmaps(), 2);
    // RGBA for an 8 x 8 base plus a 4 x 4 second level is 256 + 64 = 320 bytes; four of the five
    // solid blocks cover the base and one covers the second level.
    EXPECT_EQ(image->getDataLen(), 8 * 8 * 4 + 4 * 4 * 4);
    EXPECT_EQ(image->getMipmaps()[1].address, image->getData() + 8 * 8 * 4);
    EXPECT_EQ(rgbaAt(image->getData(), 8, 7, 7), (std::array<int, 4>{248, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(image->getMipmaps()[1].address, 4, 3, 3), (std::array<int, 4>{248, 0, 0, 255}));
}

TEST(CompressedImage, DdsMipmapCountZeroMeansOneLevel)
{
    bool ok = false;
    // One 16-byte DXT5 block is just enough for the single level.
    auto image = loadCompressed(test::makeDds("DXT5", 4, 4, 0, Bytes(16, 0)), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->getNumberOfMipmaps(), 1);
}

TEST(CompressedImage, KtxAtcIsDecodedWithoutGpuSupport)
{
    bool ok = false;
    auto image = loadCompressed(test::makeKtx(kAtcRgb, 4, 4, {solidBlock(0x000F)}, Bytes(8, 1)), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->getFileType(), Image::Format::ATITC);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    ASSERT_EQ(image->getNumberOfMipmaps(), 1);
    // Colour0 0x000F decodes as in the ATITC tests: 15 << 3 = 120 in byte 0.
    EXPECT_EQ(rgbaAt(image->getData(), 4, 2, 2), (std::array<int, 4>{120, 0, 0, 255}));
}

TEST(CompressedImage, KtxSecondLevelSkipsTheSizeWord)
{
    Bytes alphaBlock(16, 0xFF);
    bool ok = false;
    // Each KTX level is preceded by its size word, which the loader must step over before reading
    // level 1; the 2 x 2 level then decodes to 2 * 2 * 4 bytes.
    auto image = loadCompressed(test::makeKtx(kAtcInterpolatedAlpha, 4, 4, {Bytes(16, 0), alphaBlock}, {}, 2), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(image->getNumberOfMipmaps(), 2);
    EXPECT_EQ(image->getMipmaps()[1].len, 2 * 2 * 4);
}

TEST(CompressedImage, KtxWithNoLevelsSucceedsEmpty)
{
    bool ok = false;
    // A file with zero levels loads successfully and gives no mipmaps.
    auto image = loadCompressed(test::makeKtx(kAtcRgb, 4, 4, {}), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(image->getNumberOfMipmaps(), 0);
}

TEST(CompressedImage, HostileHeadersAreRefusedWithALogLine)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* logged;
    };
    // Each file is malformed in one field; loading must fail with no data and no levels, and log
    // exactly one problem containing the given text.
    const Case cases[] = {
        {"pvr2 data length past the file", test::makePvrV2(4, 4, 0x12, test::patternRgba(4, 4), 65),
         "PVR file refused: its data length runs past"},
        {"pvr2 seventeen levels", test::makePvrV2(1, 1, 0x12, Bytes(17 * 16, 0)), "more mipmap levels"},
        {"pvr2 pvrtc level short", test::makePvrV2(16, 16, 0x19, whitePvrtc(4)), "runs past the end of the data"},
        {"pvr3 metadata past the file", withLe32(test::makePvrV3(kPvr3Rgba8888, 2, 2, 1, Bytes(16, 0)), 48, 17),
         "metadata runs past"},
        {"pvr3 level count 17", test::makePvrV3(kPvr3Rgba8888, 1, 1, 17, Bytes(17 * 16, 0)), "more mipmap levels"},
        {"pvr3 levels missing", test::makePvrV3(kPvr3Rgba8888, 2, 2, 3, test::patternRgba(2, 2)),
         "runs past the end of the data"},
        {"pvr3 huge dimensions", test::makePvrV3(kPvr3Rgba8888, 0x7FFFFFFF, 0x7FFFFFFF, 1, Bytes(16, 0)), "dimensions"},
        {"pkm blocks missing", test::makePkm(8, 8, etc1Blocks(3)), "PKM file refused"},
        {"dds header short", Bytes{'D', 'D', 'S', ' ', 0, 0, 0, 0}, "DDS file refused"},
        {"dds seventeen levels", test::makeDds("DXT1", 4, 4, 17, Bytes(17 * 8, 0)), "more mipmap levels"},
        {"dds level short", test::makeDds("DXT1", 8, 8, 1, repeat(solidBlock(0), 3)), "runs past the end"},
        {"dds zero height", test::makeDds("DXT1", 4, 0, 1, Bytes(8, 0)), "dimensions are zero"},
        {"ktx zero width", test::makeKtx(kAtcRgb, 0, 4, {solidBlock(0)}), "dimensions are zero"},
        {"dds overflowing size", test::makeDds("DXT1", 0xFFFFFFFF, 0xFFFFFFFF, 1, Bytes(8, 0)), "too large"},
        {"ktx key-value past the file", withLe32(test::makeKtx(kAtcRgb, 4, 4, {solidBlock(0)}), 60, 13),
         "key-value data runs past"},
        {"ktx level count 17", test::makeKtx(kAtcRgb, 1, 1, std::vector<Bytes>(17, solidBlock(0))),
         "more mipmap levels"},
        {"ktx level short", test::makeKtx(kAtcRgb, 8, 8, {repeat(solidBlock(0), 2)}), "runs past the end"},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        bool ok = true;
        auto image = loadCompressed(c.bytes, &ok);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(image->getData(), nullptr) << c.name;
        EXPECT_EQ(image->getNumberOfMipmaps(), 0) << c.name;
        // An empty expected text skips the content check but still requires exactly one problem.
        if (*c.logged)
        {
            EXPECT_TRUE(log.contains(c.logged, engine::LogLevel::Warning)) << c.name;
        }
        EXPECT_EQ(log.problems().size(), 1u) << c.name;
    }
}

// Every proper prefix of each valid fixture, from 1 byte up, must fail and leave no data.
TEST(CompressedImage, EveryTruncationFailsCleanly)
{
    for (const auto& [name, bytes] : validFixtures())
    {
        bool ok = false;
        loadCompressed(bytes, &ok);
        // The whole file must load first, so any failure below is caused by the cut.
        ASSERT_TRUE(ok) << name;
        test::LogCapture log;
        for (size_t length = 1; length < bytes.size(); ++length)
        {
            Bytes cut(bytes.begin(), bytes.begin() + ptrdiff_t(length));
            auto image = loadCompressed(cut, &ok);
            EXPECT_FALSE(ok) << name << " cut to " << length;
            EXPECT_EQ(image->getData(), nullptr) << name << " cut to " << length;
        }
    }
}

} // namespace
