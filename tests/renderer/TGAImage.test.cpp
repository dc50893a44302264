/*
 * Checks the TGA loader against byte buffers built by makeTga or typed out by hand. Each test
 * loads a buffer through loadTga and reads either the returned status or the decoded pixels that
 * tgaPixels copies out. Bad input still gets a TGAImage with an error status. Only a null buffer
 * gives no object at all. On success, true-colour pixels come out in RGB order, 16-bit pixels come
 * out as RGBA5551 words, and rows are stored bottom row first.
 */
#include "engine/renderer/TGAImage.h"

#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

using engine::TGAImage;
using test::Bytes;
using test::makeTga;

namespace
{

std::unique_ptr<TGAImage> loadTga(const Bytes& bytes)
{
    return engine::loadTGAFromBuffer(bytes.data(), ssize_t(bytes.size()));
}

Bytes tgaPixels(const TGAImage& tga)
{
    // The byte count is width × height × whole bytes per pixel. A 2 × 1 image at depth 16 gives 4
    // bytes.
    size_t size = size_t(tga.width) * size_t(tga.height) * (tga.pixelDepth / 8);
    return Bytes(tga.imageData, tga.imageData + size);
}

} // namespace

TEST(TGAImage, StatusOfBadHeaders)
{
    struct Case
    {
        const char* name;
        Bytes input;
        int32_t status;
    };
    // The makeTga arguments in these cases are: image type, width, height, pixel depth, descriptor
    // byte, then the body. 0x82 is a repeat packet of three pixels with no pixel after it. 0x83 is
    // a repeat packet whose pixel is one byte short. 0x03 is a literal run that asks for four
    // pixels and gets two. In the hand-written header the first byte declares a 200-byte ID field,
    // but the whole file is 18 bytes. The huge images must report Truncated, not
    // BadHeaderOrMemory.
    const Case cases[] = {
        {"17 bytes", Bytes(17, 0), TGAImage::BadHeaderOrMemory},
        {"colour mapped", makeTga(1, 1, 1, 8, 0, {0}), TGAImage::ColourMapped},
        {"type 9", makeTga(9, 1, 1, 8, 0, {0}), TGAImage::UnsupportedType},
        {"depth 15", makeTga(2, 1, 1, 15, 0, {0, 0}), TGAImage::UnsupportedType},
        {"width 0", makeTga(2, 0, 4, 24, 0, {}), TGAImage::BadHeaderOrMemory},
        {"height 0", makeTga(2, 4, 0, 24, 0, {}), TGAImage::BadHeaderOrMemory},
        {"raw data short", makeTga(2, 2, 2, 24, 0, Bytes(11, 1)), TGAImage::Truncated},
        {"huge raw image", makeTga(2, 65535, 65535, 32, 0, Bytes(64, 1)), TGAImage::Truncated},
        {"huge run-length image", makeTga(10, 65535, 65535, 32, 0, {0xFF, 1, 2, 3, 4}), TGAImage::Truncated},
        {"run-length stops before a packet", makeTga(10, 2, 2, 24, 0, {0x82, 1, 2, 3}), TGAImage::Truncated},
        {"run-length stops inside a pixel", makeTga(10, 2, 2, 24, 0, {0x83, 1, 2}), TGAImage::Truncated},
        {"literal run longer than the data", makeTga(10, 2, 2, 24, 0, {0x03, 1, 2, 3, 4, 5, 6}), TGAImage::Truncated},
        {"ID field longer than the file", Bytes{200, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0},
         TGAImage::Truncated},
    };
    for (const Case& c : cases)
    {
        auto tga = loadTga(c.input);
        ASSERT_NE(tga, nullptr) << c.name;
        EXPECT_EQ(tga->status, c.status) << c.name;
    }
    // A null buffer is the one input that returns no object, as opposed to an object with an error
    // status.
    EXPECT_EQ(engine::loadTGAFromBuffer(nullptr, 10), nullptr);
}

TEST(TGAImage, TrueColourPixelsComeOutRgb)
{
    auto tga = loadTga(makeTga(2, 1, 1, 24, 0, {1, 2, 3}));
    ASSERT_EQ(tga->status, TGAImage::Ok);
    // Stored B, G, R bytes 1, 2, 3 come out as 3, 2, 1.
    EXPECT_EQ(tgaPixels(*tga), (Bytes{3, 2, 1}));

    // Descriptor 8 gives the 32-bit pixel its alpha byte, and that byte stays last after the swap.
    tga = loadTga(makeTga(2, 1, 1, 32, 8, {10, 20, 30, 40}));
    ASSERT_EQ(tga->status, TGAImage::Ok);
    EXPECT_EQ(tgaPixels(*tga), (Bytes{30, 20, 10, 40}));

    // Grey keeps its bytes.
    tga = loadTga(makeTga(3, 2, 1, 8, 0, {7, 9}));
    ASSERT_EQ(tga->status, TGAImage::Ok);
    EXPECT_EQ(tgaPixels(*tga), (Bytes{7, 9}));
}

TEST(TGAImage, SixteenBitPixelsBecomeRgba5551)
{
    // A1 R5 G5 B5, little-endian: opaque red (0xFC00) and transparent blue (0x001F).
    auto tga = loadTga(makeTga(2, 2, 1, 16, 1, {0x00, 0xFC, 0x1F, 0x00}));
    ASSERT_EQ(tga->status, TGAImage::Ok);
    const auto* words = reinterpret_cast<const uint16_t*>(tga->imageData);
    // 0xFC00 has the alpha bit and red 31. Red moves to bits 11 to 15 and alpha to bit 0: 0xF800 |
    // 1 = 0xF801. For 0x001F, blue 31 shifts left by one to 0x003E, and its alpha is 0.
    EXPECT_EQ(words[0], 0xF801); // red 31, alpha 1
    EXPECT_EQ(words[1], 0x003E); // blue 31, alpha 0

    // Without an alpha bit in the descriptor the pixels are opaque.
    tga = loadTga(makeTga(2, 1, 1, 16, 0, {0x1F, 0x00}));
    // Blue 31 gives 0x003E. With descriptor 0 the alpha bit is forced to 1, which makes 0x003F.
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(tga->imageData)[0], 0x003F);
}

TEST(TGAImage, RunLengthPacketsRepeatOrCopyPixels)
{
    // 0x83: four copies of one pixel; 0x03: four literal pixels.
    Bytes body = {0x83, 1, 2, 3, 0x03, 10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42};
    // The 4 × 2 image takes exactly eight pixels: four from the repeat packet and four from the
    // literal packet.
    auto tga = loadTga(makeTga(10, 4, 2, 24, 0, body));
    ASSERT_EQ(tga->status, TGAImage::Ok);
    EXPECT_EQ(tgaPixels(*tga),
              (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 12, 11, 10, 22, 21, 20, 32, 31, 30, 42, 41, 40}));
}

TEST(TGAImage, RunsAreClippedToTheImage)
{
    // A run of 128 into a 2 x 1 image writes two pixels and no more.
    auto tga = loadTga(makeTga(10, 2, 1, 24, 0, {0xFF, 1, 2, 3}));
    // 0xFF repeats one pixel (0x7F + 1) = 128 times, but only two pixels fit.
    ASSERT_EQ(tga->status, TGAImage::Ok);
    EXPECT_EQ(tgaPixels(*tga), (Bytes{3, 2, 1, 3, 2, 1}));
    // A literal run longer than the image copies only what fits.
    tga = loadTga(makeTga(10, 1, 1, 24, 0, {0x7F, 1, 2, 3, 4, 5, 6}));
    // 0x7F asks for 128 literal pixels. Only the first one is copied, and the remaining bytes are
    // never read.
    ASSERT_EQ(tga->status, TGAImage::Ok);
    EXPECT_EQ(tgaPixels(*tga), (Bytes{3, 2, 1}));
}

TEST(TGAImage, TopOriginRowsAreReversedToBottomFirst)
{
    Bytes body = {1, 2, 3, 4, 5, 6};
    // Descriptor 0x20 marks the top row as first. The 2 × 3 grey rows {1,2}, {3,4}, {5,6} are
    // stored in reverse order, and flipped stays 0.
    auto tga = loadTga(makeTga(3, 2, 3, 8, 0x20, body));
    ASSERT_EQ(tga->status, TGAImage::Ok);
    EXPECT_EQ(tga->flipped, 0);
    EXPECT_EQ(tgaPixels(*tga), (Bytes{5, 6, 3, 4, 1, 2}));

    tga = loadTga(makeTga(3, 2, 3, 8, 0, body));
    EXPECT_EQ(tgaPixels(*tga), body);
}

TEST(TGAImage, ImageIdAndColourMapAreSkipped)
{
    // Five ID bytes and a three-entry, 24-bit colour map are placed before the pixels. The pixels
    // must decode the same as without them.
    auto tga = loadTga(makeTga(2, 1, 1, 24, 0, {1, 2, 3}, Bytes{'h', 'e', 'l', 'l', 'o'}, 3, 24));
    ASSERT_EQ(tga->status, TGAImage::Ok);
    EXPECT_EQ(tgaPixels(*tga), (Bytes{3, 2, 1}));
}

TEST(TGAImage, ReleasePixelsHandsTheBufferOver)
{
    auto tga = loadTga(makeTga(3, 1, 1, 8, 0, {5}));
    // releasePixels hands the buffer to the caller and clears imageData, so the caller frees it
    // with std::free.
    unsigned char* pixels = tga->releasePixels();
    EXPECT_EQ(tga->imageData, nullptr);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 5);
    std::free(pixels);
}
