/*
 * Tests for decoding, detecting, copying and saving images. Each test builds encoded files in
 * memory with the support fixtures, passes them through `Image` and compares the reported size,
 * render format, alpha flags and pixel bytes. `decodeCases` is the shared table: the full-decode,
 * truncation and corruption tests all walk the same files. Files on disk go through a temporary
 * folder, so that the file-based loaders and `saveToFile` can be checked by reading the results
 * back.
 */
#include "engine/renderer/Image.h"

#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"

#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

using engine::Image;
using PF = engine::Texture2D::PixelFormat;
using test::Bytes;

namespace
{

engine::RefPtr<Image> newImage()
{
    return engine::RefPtr<Image>::adopt(new Image());
}

Bytes imagePixels(const Image& image)
{
    return Bytes(image.getData(), image.getData() + image.getDataLen());
}

bool decodes(const Bytes& bytes)
{
    auto image = newImage();
    // The size is passed as `ssize_t`; for example, an empty vector gives zero and must be
    // refused.
    bool ok = image->initWithImageData(bytes.data(), ssize_t(bytes.size()));
    // Whatever the format, a refused decode must leave the image empty, with no data pointer and a
    // length of zero.
    if (!ok)
    {
        EXPECT_EQ(image->getData(), nullptr);
        EXPECT_EQ(image->getDataLen(), 0);
    }
    return ok;
}

// Applies `(c * (a + 1)) >> 8` to R, G and B and leaves alpha as it is. For example, c = 255 with
// a = 127 gives 255 * 128 >> 8 = 127, a = 255 keeps c, and a = 0 gives 0 for every c.
Bytes premultiplied(Bytes rgba)
{
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = uint8_t((rgba[i + c] * (rgba[i + 3] + 1)) >> 8);
    return rgba;
}

// Keeps R, G and B of each 4-byte pixel, so 4n bytes become 3n.
Bytes dropAlpha(const Bytes& rgba)
{
    Bytes rgb;
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return rgb;
}

// `colorType` uses the PNG header codes: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA.
// `rows` holds raw samples at `bitDepth`.
test::PngSpec png(int width, int height, int colorType, int bitDepth, Bytes rows)
{
    test::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = colorType;
    spec.bitDepth = bitDepth;
    spec.rows = std::move(rows);
    return spec;
}

// Rewrites a PNG's IHDR size and its checksum.
Bytes withPngSize(Bytes file, uint32_t width, uint32_t height)
{
    auto put = [&](size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            file[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    // IHDR data starts at byte 16: 8 signature bytes, a 4-byte length and a 4-byte chunk type.
    // Width and height are big-endian.
    put(16, width);
    put(20, height);
    // The CRC covers the chunk type and the 13 data bytes (bytes 12 to 28) and sits right after
    // them at 29. A stale CRC would make the decoder refuse the file for the checksum and not for
    // the size.
    put(29, uint32_t(crc32(0, file.data() + 12, 17)));
    return file;
}

struct DecodeCase
{
    const char* name;
    Bytes file;
    PF format;
    int width;
    int height;
    bool premultiplied;
    // When `pixels` is non-empty it must match the decoded bytes exactly.
    Bytes pixels; // empty: only the length is checked (lossy formats)
};

std::vector<DecodeCase> decodeCases()
{
    std::vector<DecodeCase> cases;
    const Bytes rgba = test::patternRgba(3, 2, 127);
    const Bytes rgb = test::patternRgb(3, 2);
    // RGBA PNGs are expected back premultiplied, so the expected bytes go through the same
    // rounding as the decoder.
    cases.push_back({"png rgba", test::makePng(png(3, 2, 6, 8, rgba)), PF::RGBA8888, 3, 2, true, premultiplied(rgba)});
    test::PngSpec interlaced = png(3, 2, 6, 8, rgba);
    interlaced.interlaced = true;
    cases.push_back({"png interlaced", test::makePng(interlaced), PF::RGBA8888, 3, 2, true, premultiplied(rgba)});
    // RGB and grey PNGs carry no alpha, so their bytes are expected unchanged and not
    // premultiplied.
    cases.push_back({"png rgb", test::makePng(png(3, 2, 2, 8, rgb)), PF::RGB888, 3, 2, false, rgb});
    cases.push_back({"png grey", test::makePng(png(2, 1, 0, 8, {9, 200})), PF::I8, 2, 1, false, {9, 200}});
    // Four 2-bit samples 0, 1, 2, 3 in one byte.
    cases.push_back({"png grey 2-bit", test::makePng(png(4, 1, 0, 2, {0x1B})), PF::I8, 4, 1, false, {0, 85, 170, 255}});
    cases.push_back({"png grey alpha",
                     test::makePng(png(2, 1, 4, 8, {50, 10, 60, 255})),
                     PF::AI88,
                     2,
                     1,
                     false,
                     {50, 10, 60, 255}});
    test::PngSpec greyKey = png(2, 1, 0, 8, {5, 6});
    greyKey.trns = {0, 6};
    // The tRNS grey key 0, 6 is a 16-bit value. The pixel equal to 6 gets alpha 0, the other gets
    // 255, and the image widens to AI88.
    cases.push_back({"png grey tRNS", test::makePng(greyKey), PF::AI88, 2, 1, false, {5, 255, 6, 0}});
    // Each 16-bit sample keeps only its high byte: 0x1234 becomes 0x12, 0xABCD becomes 0xAB and
    // 0xFF00 becomes 0xFF.
    cases.push_back({"png rgb 16-bit",
                     test::makePng(png(1, 1, 2, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00})),
                     PF::RGB888,
                     1,
                     1,
                     false,
                     {0x12, 0xAB, 0xFF}});
    test::PngSpec palette = png(3, 1, 3, 8, {0, 1, 2});
    palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    cases.push_back(
        {"png palette", test::makePng(palette), PF::RGB888, 3, 1, false, {255, 0, 0, 0, 255, 0, 0, 0, 255}});
    // Palette alphas 255, 127 and 0 make the image RGBA and premultiplied. Green becomes 255 * 128
    // >> 8 = 127 and blue becomes 0.
    palette.trns = {255, 127, 0};
    cases.push_back({"png palette tRNS",
                     test::makePng(palette),
                     PF::RGBA8888,
                     3,
                     1,
                     true,
                     {255, 0, 0, 255, 0, 127, 0, 127, 0, 0, 0, 0}});

    const Bytes greyPixels = {10, 10, 10, 10, 200, 200, 200, 200};
    // JPEG is lossy, so only the length is checked here. Closeness is tested separately.
    cases.push_back({"jpeg rgb", test::makeJpeg(3, 2, 3, rgb), PF::RGB888, 3, 2, false, {}});
    cases.push_back({"jpeg grey", test::makeJpeg(4, 2, 1, greyPixels), PF::I8, 4, 2, false, {}});

    // An RGB TIFF still decodes to RGBA8888 and is reported as premultiplied.
    cases.push_back({"tiff rgb", test::makeTiff(3, 2, 3, rgb), PF::RGBA8888, 3, 2, true, test::patternRgba(3, 2)});
    cases.push_back(
        {"tiff rgba strips", test::makeTiff(3, 2, 4, rgba, 2), PF::RGBA8888, 3, 2, true, premultiplied(rgba)});

    // WebP with alpha comes back unpremultiplied, byte for byte.
    cases.push_back({"webp alpha", test::makeWebp(3, 2, rgba, true), PF::RGBA8888, 3, 2, false, rgba});
    cases.push_back(
        {"webp opaque", test::makeWebp(3, 2, rgb, false), PF::RGBA8888, 3, 2, false, test::patternRgba(3, 2)});

    // TGA stores colours in reverse order, so 1, 2, 3 decodes as 3, 2, 1.
    cases.push_back({"tga 24", test::makeTga(2, 1, 1, 24, 0, {1, 2, 3}), PF::RGB888, 1, 1, false, {3, 2, 1}});
    cases.push_back({"tga 32", test::makeTga(2, 1, 1, 32, 8, {1, 2, 3, 4}), PF::RGBA8888, 1, 1, false, {3, 2, 1, 4}});
    // The 16-bit pixel is repacked into RGBA5551, so its two bytes differ from the stored ones.
    cases.push_back({"tga 16", test::makeTga(2, 1, 1, 16, 0, {0x00, 0x7C}), PF::RGBA5551, 1, 1, false, {0x01, 0xF8}});
    cases.push_back({"tga grey", test::makeTga(3, 1, 2, 8, 0x20, {1, 2}), PF::I8, 1, 2, false, {2, 1}});
    // The 0x81 packet header is a run of two pixels, so the single stored colour is repeated.
    cases.push_back({"tga run-length",
                     test::makeTga(10, 2, 1, 24, 0, {0x81, 1, 2, 3}),
                     PF::RGB888,
                     2,
                     1,
                     false,
                     {3, 2, 1, 3, 2, 1}});

    const Bytes plainPng = test::makePng(png(3, 2, 2, 8, rgb));
    // Both envelopes wrap the same RGB PNG and must decode to its pixels.
    cases.push_back({"gzip png", test::gzipWrap(plainPng), PF::RGB888, 3, 2, false, rgb});
    cases.push_back({"enz png", test::enzWrap(plainPng), PF::RGB888, 3, 2, false, rgb});
    return cases;
}

} // namespace

// For each case, the length must equal width × height × bpp / 8, with bpp in bits. No case has
// mipmaps.
TEST(Image, DecodesEveryFormatToItsSizeFormatAndPixels)
{
    for (const DecodeCase& c : decodeCases())
    {
        auto image = newImage();
        ASSERT_TRUE(image->initWithImageData(c.file.data(), ssize_t(c.file.size()))) << c.name;
        EXPECT_EQ(image->getRenderFormat(), c.format) << c.name;
        EXPECT_EQ(image->getWidth(), c.width) << c.name;
        EXPECT_EQ(image->getHeight(), c.height) << c.name;
        EXPECT_EQ(image->hasPremultipliedAlpha(), c.premultiplied) << c.name;
        EXPECT_EQ(image->getNumberOfMipmaps(), 0) << c.name;
        const int bpp = engine::Texture2D::findPixelFormatInfo(c.format)->bpp;
        EXPECT_EQ(image->getDataLen(), ssize_t(c.width) * c.height * bpp / 8) << c.name;
        if (!c.pixels.empty())
        {
            EXPECT_EQ(imagePixels(*image), c.pixels) << c.name;
        }
    }
}

// The top half is 0 and the bottom half is 200, so the first and last bytes lie inside flat areas.
// There they must land within 6 of the source.
TEST(Image, JpegPixelsAreCloseToTheSource)
{
    Bytes grey(8 * 8, 0);
    for (size_t i = 32; i < grey.size(); ++i)
        grey[i] = 200;
    auto image = newImage();
    Bytes file = test::makeJpeg(8, 8, 1, grey);
    ASSERT_TRUE(image->initWithImageData(file.data(), ssize_t(file.size())));
    EXPECT_NEAR(image->getData()[0], 0, 6);
    EXPECT_NEAR(image->getData()[63], 200, 6);
}

// Every length from 0 to size − 1 is tried, so each header field and chunk boundary is cut
// somewhere.
TEST(Image, EveryStrictPrefixOfAFileIsRefused)
{
    for (const DecodeCase& c : decodeCases())
    {
        for (size_t n = 0; n < c.file.size(); ++n)
        {
            // A fresh heap copy, so that AddressSanitizer sees any read past the end.
            std::unique_ptr<unsigned char[]> prefix(new unsigned char[n + 1]);
            std::memcpy(prefix.get(), c.file.data(), n);
            auto image = newImage();
            EXPECT_FALSE(image->initWithImageData(prefix.get(), ssize_t(n))) << c.name << " cut to " << n;
            EXPECT_EQ(image->getData(), nullptr);
        }
    }
}

TEST(Image, CorruptedBytesNeverCrash)
{
    // A fixed seed and linear congruential step make the same corruptions on every run.
    uint32_t state = 99;
    for (const DecodeCase& c : decodeCases())
    {
        for (int round = 0; round < 60; ++round)
        {
            Bytes file = c.file;
            for (int k = 0; k < 3; ++k)
            {
                state = state * 1664525u + 1013904223u;
                // The index comes from bits above 8. OR-ing 1 keeps the XOR mask non-zero, so each
                // of the three flips really changes a byte.
                file[(state >> 8) % file.size()] ^= uint8_t(state >> 24 | 1);
            }
            auto image = newImage();
            // Refusal is allowed; the check is that a success has data and a positive size.
            if (image->initWithImageData(file.data(), ssize_t(file.size())))
            {
                // A success must be a whole image.
                ASSERT_NE(image->getData(), nullptr) << c.name;
                EXPECT_GT(image->getWidth(), 0);
                EXPECT_GT(image->getHeight(), 0);
            }
        }
    }
}

TEST(Image, HeadersClaimingHugeImagesAreRefusedBeforeAllocating)
{
    Bytes rgb = test::patternRgb(3, 2);
    // 100000 × 100000 RGB would need about 30 GB, so the header alone must be refused.
    Bytes bigPng = withPngSize(test::makePng(png(3, 2, 2, 8, rgb)), 100000, 100000);
    EXPECT_FALSE(decodes(bigPng));
    // Zero width is refused even with a correct CRC.
    EXPECT_FALSE(decodes(withPngSize(test::makePng(png(3, 2, 2, 8, rgb)), 0, 2)));

    // JPEG: the SOF0 marker holds height then width, big-endian.
    Bytes jpeg = test::makeJpeg(3, 2, 3, rgb);
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
    {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
        {
            // After the marker come a 2-byte length and a precision byte, so i+5 to i+8 hold
            // height and width. Both become 0xFDE8, that is 65000.
            jpeg[i + 5] = 0xFD;
            jpeg[i + 6] = 0xE8;
            jpeg[i + 7] = 0xFD;
            jpeg[i + 8] = 0xE8;
            break;
        }
    }
    EXPECT_FALSE(decodes(jpeg));

    // Lossless WebP: 14-bit width - 1 and height - 1 after the 0x2F signature.
    Bytes webp = test::makeWebp(3, 2, rgb, false);
    ASSERT_EQ(webp[20], 0x2F);
    // All 28 size bits set give 16384 × 16384.
    webp[21] = 0xFF;
    webp[22] = 0xFF;
    webp[23] = 0xFF;
    webp[24] = 0x0F;
    EXPECT_FALSE(decodes(webp));

    // The header claims 65535 × 65535 at 32 bits, backed by only 4096 bytes.
    Bytes tga = test::makeTga(2, 65535, 65535, 32, 0, Bytes(4096, 1));
    EXPECT_FALSE(decodes(tga));

    // An envelope that inflates to nothing usable.
    EXPECT_FALSE(decodes(test::gzipWrap(Bytes(100, 0))));
}

TEST(Image, FormatIsDetectedFromTheBytes)
{
    struct Case
    {
        Bytes bytes;
        Image::Format format;
    };
    const Bytes pngSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // PNG detection needs more than the 8-byte signature. The JPEG rows below show 5 bytes
    // detected and 4 not.
    Bytes pngNine = pngSignature;
    pngNine.push_back(0);
    Bytes pvr2(52, 0);
    // The PVR tag must sit at byte 44 of a 52-byte header.
    std::memcpy(pvr2.data() + 44, "PVR!", 4);
    Bytes pkm = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 8, 0, 8, 0, 5, 0, 8};
    Bytes pkmBad = pkm;
    pkmBad[13] = 4; // padded width 8 for width 4
    const Case cases[] = {
        {pngSignature, Image::Format::UNKNOWN},
        {pngNine, Image::Format::PNG},
        {{0xFF, 0xD8, 0, 0, 0}, Image::Format::JPG},
        {{0xFF, 0xD8, 0, 0}, Image::Format::UNKNOWN},
        {{'I', 'I', 0x2A, 0, 0}, Image::Format::TIFF},
        {{'M', 'M', 0, 0x2A, 0}, Image::Format::TIFF},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0}, Image::Format::WEBP},
        {pvr2, Image::Format::PVR},
        {pkm, Image::Format::ETC},
        {pkmBad, Image::Format::UNKNOWN},
        {{'D', 'D', 'S', ' '}, Image::Format::S3TC},
        {{0xAB, 'K', 'T', 'X'}, Image::Format::ATITC},
        {{'D', 'D', 'S'}, Image::Format::UNKNOWN},
        {{}, Image::Format::UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), ssize_t(c.bytes.size())), c.format);
    // Nine bytes are needed for PNG: eight fall through to TGA, which refuses them.
    EXPECT_FALSE(decodes(pngSignature));
}

TEST(Image, PremultiplyingRoundsDown)
{
    // Alpha 127 halves 255 and 128 to 127 and 64 (rounding down). Alpha 255 keeps the colour, and
    // alpha 0 zeroes it.
    Bytes pixels = {255, 128, 0, 127, 10, 20, 30, 255, 200, 100, 50, 0};
    auto image = newImage();
    Bytes file = test::makePng(png(3, 1, 6, 8, pixels));
    ASSERT_TRUE(image->initWithImageData(file.data(), ssize_t(file.size())));
    EXPECT_EQ(imagePixels(*image), (Bytes{127, 64, 0, 127, 10, 20, 30, 255, 0, 0, 0, 0}));
}

TEST(Image, RawDataIsCopiedOnlyWhenItIsAllThere)
{
    Bytes pixels = test::patternRgba(2, 2);
    auto image = newImage();
    // Zero width, negative height, a length one byte short of 2 × 2 × 4 = 16, and 65536 × 65536 ×
    // 4 = 2^34 bytes against a length of 2^30: each is refused.
    EXPECT_FALSE(image->initWithRawData(pixels.data(), 16, 0, 2, 8));
    EXPECT_FALSE(image->initWithRawData(pixels.data(), 16, 2, -1, 8));
    EXPECT_FALSE(image->initWithRawData(pixels.data(), 15, 2, 2, 8));
    EXPECT_FALSE(image->initWithRawData(pixels.data(), 1 << 30, 1 << 16, 1 << 16, 8));
    // A longer buffer: width x height x 4 bytes are taken.
    pixels.resize(100, 0xAB);
    // The trailing `true` sets `hasPremultipliedAlpha`.
    ASSERT_TRUE(image->initWithRawData(pixels.data(), 100, 2, 2, 8, true));
    EXPECT_EQ(image->getDataLen(), 16);
    EXPECT_EQ(imagePixels(*image), test::patternRgba(2, 2));
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
}

TEST(Image, AlphaAndCompressionFollowThePixelFormatTable)
{
    auto image = newImage();
    EXPECT_FALSE(image->hasAlpha()); // NONE has no row
    EXPECT_FALSE(image->isCompressed());
    Bytes rgba = test::patternRgba(1, 1);
    ASSERT_TRUE(image->initWithRawData(rgba.data(), 4, 1, 1, 8));
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_FALSE(image->isCompressed());
}

TEST(Image, FilesDecodeByTheirBytesNotTheirNames)
{
    test::TempDir dir;
    Bytes rgb = test::patternRgb(3, 2);
    // Each name's extension disagrees with its content; the decoded type must follow the bytes.
    test::writeFile(dir.file("picture.jpg"), test::makePng(png(3, 2, 2, 8, rgb)));
    test::writeFile(dir.file("photo.png"), test::makeJpeg(3, 2, 3, rgb));
    // A gzip envelope on disk decodes the same way as in memory.
    test::writeFile(dir.file("packed.png"), test::gzipWrap(test::makePng(png(3, 2, 2, 8, rgb))));
    test::writeFile(dir.file("empty.png"), {});

    auto image = newImage();
    ASSERT_TRUE(image->initWithImageFile(dir.file("picture.jpg")));
    EXPECT_EQ(image->getFileType(), Image::Format::PNG);
    EXPECT_EQ(image->getFilePath(), dir.file("picture.jpg"));
    EXPECT_EQ(imagePixels(*image), rgb);

    image = newImage();
    ASSERT_TRUE(image->initWithImageFileThreadSafe(dir.file("photo.png")));
    EXPECT_EQ(image->getFileType(), Image::Format::JPG);

    image = newImage();
    ASSERT_TRUE(image->initWithImageFile(dir.file("packed.png")));
    EXPECT_EQ(imagePixels(*image), rgb);

    test::LogCapture log;
    EXPECT_FALSE(newImage()->initWithImageFile(dir.file("empty.png")));
    EXPECT_FALSE(newImage()->initWithImageFile(dir.file("missing.png")));
    // An empty file and a missing one fail alike, and each logs a warning naming the file.
    EXPECT_TRUE(log.contains("empty.png': missing, empty or unreadable", engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("missing.png': missing, empty or unreadable", engine::LogLevel::Warning));
}

TEST(Image, SavesPngAndJpegThatDecodeBack)
{
    test::TempDir dir;
    Bytes rgba = test::patternRgba(3, 2, 255);
    // The first pixel is made fully transparent, so the premultiplied comparison zeroes it.
    rgba[3] = 0;
    auto image = newImage();
    ASSERT_TRUE(image->initWithRawData(rgba.data(), ssize_t(rgba.size()), 3, 2, 8));

    struct Case
    {
        std::string name;
        bool toRgb;
        Image::Format format;
        PF renderFormat;
    };
    const Case cases[] = {
        {"keep.png", false, Image::Format::PNG, PF::RGBA8888},
        {"flat.png", true, Image::Format::PNG, PF::RGB888},
        {"shot.PNG.jpg", false, Image::Format::PNG, PF::RGBA8888},
        {"shot.jpeg", false, Image::Format::JPG, PF::RGB888},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(image->saveToFile(dir.file(c.name), c.toRgb)) << c.name;
        auto back = newImage();
        ASSERT_TRUE(back->initWithImageFile(dir.file(c.name))) << c.name;
        EXPECT_EQ(back->getFileType(), c.format) << c.name;
        EXPECT_EQ(back->getRenderFormat(), c.renderFormat) << c.name;
        // With `toRgb`, alpha is dropped before premultiplying, so the colour bytes come back
        // untouched.
        if (c.format == Image::Format::PNG && c.renderFormat == PF::RGB888)
        {
            EXPECT_EQ(imagePixels(*back), dropAlpha(rgba)) << c.name;
        }
        // The JPEG case is lossy, so its pixels are not compared.
        if (c.renderFormat == PF::RGBA8888)
        {
            EXPECT_EQ(imagePixels(*back), premultiplied(rgba)) << c.name;
        }
    }
}

TEST(Image, SavingReportsFailureAndLeavesNoTemporaryFile)
{
    test::LogCapture log;
    test::TempDir dir;
    Bytes rgba = test::patternRgba(2, 2);
    auto image = newImage();
    ASSERT_TRUE(image->initWithRawData(rgba.data(), 16, 2, 2, 8));
    // A missing parent folder and an image with no data both fail.
    EXPECT_FALSE(image->saveToFile(dir.file("missing/folder/x.png"), false));
    EXPECT_FALSE(newImage()->saveToFile(dir.file("nothing.png"), false));

    // Grey pixels cannot be saved as RGB.
    auto grey = newImage();
    Bytes file = test::makePng(png(2, 1, 0, 8, {1, 2}));
    ASSERT_TRUE(grey->initWithImageData(file.data(), ssize_t(file.size())));
    EXPECT_FALSE(grey->saveToFile(dir.file("grey.png"), false));

    // A target that cannot be replaced (a folder with content) stays, and no temporary file is left.
    ASSERT_EQ(mkdir(dir.file("taken.png").c_str(), 0700), 0);
    test::writeFile(dir.file("taken.png/inside"), {1, 2, 3});
    EXPECT_FALSE(image->saveToFile(dir.file("taken.png"), false));
    EXPECT_EQ(test::readFile(dir.file("taken.png/inside")), (Bytes{1, 2, 3}));
    // Entries starting with '.' are skipped, so `.`, `..` and hidden files do not count. Only
    // `taken.png` may remain.
    int entries = 0;
    DIR* d = opendir(dir.path().c_str());
    while (dirent* e = readdir(d))
        entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(log.contains("Image: failed to write", engine::LogLevel::Warning));
}
