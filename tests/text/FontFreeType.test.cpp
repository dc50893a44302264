/*
 * Tests for fonts read with FreeType: bad files and sizes, the shared cache of font file bytes,
 * kerning checked against FreeType's own answer, charmap choice, glyph metrics and outlines in
 * pixels, conversion of FreeType bitmaps to 8-bit coverage, and the reference-counted opening and
 * closing of the library. Each font is held by a FontHandle that releases it when reset or
 * destroyed, and several tests check the byte cache is back to zero after that.
 */
#include "engine/text/FontFreeType.h"

#include "engine/core/FileUtils.h"

#include "support/LogCapture.h"
#include "text/FontFixtures.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

using engine::FontFreeType;
using engine::GlyphBitmap;
using engine::GlyphCollection;

namespace
{

using test::FontHandle;

FontHandle createFont(const std::string& path, int size, bool distanceField = false, int outline = 0)
{
    // The handle adopts the created font, so the reference is dropped when the handle goes and a
    // failed create gives an empty handle.
    return FontHandle::adopt(
        FontFreeType::create(path, size, GlyphCollection::DYNAMIC, nullptr, distanceField, outline));
}

// FreeType's own kerning of two characters, in whole pixels, at the size the fonts use.
int freeTypeKerning(const std::string& path, int size, FT_ULong left, FT_ULong right)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
    // Char size is in 26.6 fixed point, so size * 64; at 72 dpi a point is one pixel, so size is
    // also the pixel size.
    FT_Set_Char_Size(face, size * 64, size * 64, 72, 72);
    FT_Vector delta{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &delta);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // Shifting out the 6 fraction bits of the 26.6 result gives whole pixels.
    return int(delta.x >> 6);
}

} // namespace

TEST(FontFreeType, BadFontFilesGiveNullAndKeepNoBytes)
{
    test::TempDir dir;
    for (const std::string& path : test::writeBadFonts(dir))
    {
        SCOPED_TRACE(path);
        test::LogCapture log;
        FontHandle font = createFont(path, 20);
        if (font) // FreeType may open a cut font: then its glyphs at worst fail
            EXPECT_FALSE(font->getGlyphBitmap('A').hasPixels());
        else
            EXPECT_TRUE(log.contains("FontFreeType: ", engine::LogLevel::Warning));
        font.reset();
        // Once the font is gone, no file's bytes stay in the cache, whether or not the font
        // opened.
        EXPECT_EQ(FontFreeType::getFontDataCacheSize(), 0u);
    }
}

TEST(FontFreeType, RefusesSizesOutsideFreeTypesRange)
{
    for (int size : {0, -4, 40000000})
    {
        SCOPED_TRACE(size);
        test::LogCapture log;
        EXPECT_EQ(createFont(test::kDejaVuSans, size), nullptr);
        EXPECT_TRUE(log.contains("out of range", engine::LogLevel::Warning));
        // A refused size must not leave the file's bytes cached either.
        EXPECT_EQ(FontFreeType::getFontDataCacheSize(), 0u);
    }
}

TEST(FontFreeType, FontsOfOneFileShareItsBytes)
{
    FontHandle small = createFont(test::kDejaVuSans, 12);
    FontHandle large = createFont(test::kDejaVuSans, 40);
    ASSERT_TRUE(small && large);
    // Two sizes of one file share a single cached copy of its bytes.
    EXPECT_EQ(FontFreeType::getFontDataCacheSize(), 1u);
    EXPECT_GT(large->getFontMaxHeight(), small->getFontMaxHeight());
    small.reset();
    // The bytes stay while any font of the file is alive and go with the last one.
    EXPECT_EQ(FontFreeType::getFontDataCacheSize(), 1u);
    large.reset();
    EXPECT_EQ(FontFreeType::getFontDataCacheSize(), 0u);
}

TEST(FontFreeType, KerningComesFromTheFace)
{
    test::TempDir dir;
    const std::string squares = test::SquareFont::write(dir);
    struct Case
    {
        std::string path;
        std::u16string text;
        std::vector<int> expected;
    };
    // FreeType's value is computed at the same size 32 the fonts below use.
    const int av = freeTypeKerning(test::kDejaVuSans, 32, 'A', 'V');
    ASSERT_NE(av, 0) << "the test font should kern A and V";
    // One kerning value per character, the first always 0, each later one the kerning against the
    // previous character; empty text gives an empty vector.
    const Case cases[] = {
        {test::kDejaVuSans, u"AV", {0, av}},
        {test::kDejaVuSans, u"AVA", {0, av, freeTypeKerning(test::kDejaVuSans, 32, 'V', 'A')}},
        {test::kDejaVuSans, u"A", {0}},
        {test::kDejaVuSans, u"", {}},
        {squares, u"AB A", {0, 0, 0, 0}}, // no kerning table
    };
    for (const Case& c : cases)
    {
        FontHandle font = createFont(c.path, 32);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->getHorizontalKerningForTextUTF16(c.text), c.expected);
    }
}

TEST(FontFreeType, ChoosesUnicodeElseTheFirstCharacterMap)
{
    test::TempDir dir;
    FontHandle unicode = createFont(test::SquareFont::write(dir), 20);
    FontHandle gb2312 = createFont(test::SquareFont::write(dir, true), 20);
    ASSERT_TRUE(unicode && gb2312);
    EXPECT_EQ(unicode->getEncoding(), uint32_t(FT_ENCODING_UNICODE));
    // With no Unicode map the font uses the only one it has, so code 0xB0A1 is looked up directly
    // in the GB2312 map.
    EXPECT_EQ(gb2312->getEncoding(), uint32_t(FT_ENCODING_GB2312));
    EXPECT_TRUE(gb2312->getGlyphBitmap(0xB0A1).hasPixels());
}

TEST(FontFreeType, GlyphMetricsInPixels)
{
    test::TempDir dir;
    struct Case
    {
        float scale;
        int size;
    };
    // Size 10 at scale 2 must give the same pixels as size 20 at scale 1, as the pixel size is
    // size times content scale.
    for (const Case& c : {Case{1.0f, 20}, Case{2.0f, 10}})
    {
        SCOPED_TRACE(c.scale);
        test::ContentScale scale(c.scale);
        FontHandle font = createFont(test::SquareFont::write(dir), c.size);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->getFontAscender(), 16);
        const GlyphBitmap a = font->getGlyphBitmap('A');
        ASSERT_TRUE(a.hasPixels());
        EXPECT_EQ(a.width, 10);
        EXPECT_EQ(a.height, 10);
        // 500 units at 0.02 pixel each are 10 pixels; the rectangle's y is minus the glyph top,
        // -10.
        EXPECT_EQ(a.rect, engine::Rect(0, -10, 10, 10));
        // Advance 600 units times 0.02 is 12 pixels.
        EXPECT_EQ(a.xAdvance, 12);
        EXPECT_EQ(a.pixels, std::vector<unsigned char>(100, 255));
        const GlyphBitmap b = font->getGlyphBitmap('B');
        // B spans x 100..400 and y -100..600: origin x 2, width 6, height 14, top 600 units gives
        // -12.
        EXPECT_EQ(b.rect, engine::Rect(2, -12, 6, 14));
        const GlyphBitmap space = font->getGlyphBitmap(' ');
        EXPECT_TRUE(space.valid);
        EXPECT_FALSE(space.hasPixels());
        // Advance 250 units times 0.02 is 5 pixels, with no bitmap.
        EXPECT_EQ(space.xAdvance, 5);
        const GlyphBitmap missing = font->getGlyphBitmap('Z'); // .notdef is empty here
        EXPECT_FALSE(missing.hasPixels());
    }
}

TEST(FontFreeType, OutlineSurroundsTheGlyph)
{
    test::TempDir dir;
    const std::string path = test::SquareFont::write(dir);
    struct Case
    {
        float scale;
        int size;
        int outline;
    };
    for (const Case& c : {Case{1.0f, 20, 2}, Case{2.0f, 10, 2}, Case{1.0f, 20, 1}})
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " outline " << c.outline);
        test::ContentScale scale(c.scale);
        FontHandle plain = createFont(path, c.size);
        FontHandle outlined = createFont(path, c.size, false, c.outline);
        ASSERT_TRUE(plain && outlined);
        // The outline width scales with the content scale: 2, 4 and 1 pixels for the three cases.
        const int o = int(c.outline * c.scale);
        EXPECT_EQ(outlined->getOutlineSize(), float(o));
        const GlyphBitmap glyph = plain->getGlyphBitmap('A');
        const GlyphBitmap both = outlined->getGlyphBitmap('A');
        ASSERT_TRUE(both.hasPixels());
        // The box grows by the outline on every side; its top stays where the plain glyph's is.
        EXPECT_EQ(both.rect, engine::Rect(glyph.rect.origin.x - o, glyph.rect.origin.y, glyph.rect.size.width + 2 * o,
                                          glyph.rect.size.height + 2 * o));
        // Outlined glyphs carry two bytes per pixel: the outline's coverage, then the fill's.
        ASSERT_EQ(both.pixels.size(), size_t(both.width) * both.height * 2);
        for (int y = 0; y < both.height; ++y)
        {
            for (int x = 0; x < both.width; ++x)
            {
                const unsigned char outline = both.pixels[(size_t(y) * both.width + x) * 2];
                const unsigned char fill = both.pixels[(size_t(y) * both.width + x) * 2 + 1];
                // The 10-pixel square fill is shifted right and down by o inside the larger box.
                const bool inGlyph = x >= o && x < o + 10 && y >= o && y < o + 10;
                EXPECT_EQ(fill, inGlyph ? 255 : 0) << x << ", " << y;
                if (fill)
                {
                    EXPECT_GT(outline, 0) << x << ", " << y;
                }
            }
        }
        // Mid-edge the outline reaches o pixels out on each side.
        const int mid = both.height / 2;
        // Left edge, middle row: the outline reaches the box's first column.
        EXPECT_EQ(both.pixels[(size_t(mid) * both.width) * 2], 255);
        EXPECT_EQ(both.pixels[(size_t(mid) * both.width + both.width - 1) * 2], 255);
        // Middle column, top row.
        EXPECT_EQ(both.pixels[size_t(mid) * 2], 255);
        EXPECT_EQ(both.pixels[(size_t(both.height - 1) * both.width + mid) * 2], 255);
        // A blank glyph keeps its advance.
        EXPECT_TRUE(outlined->getGlyphBitmap(' ').valid);
        // The blank glyph's advance equals the plain one's: 12 * 5 / 12 = 5.
        EXPECT_EQ(outlined->getGlyphBitmap(' ').xAdvance, glyph.xAdvance * 5 / 12);
    }
}

TEST(FontFreeType, CoverageOfAnyBitmapIsPacked8Bit)
{
    // Keeps the library open for the conversions.
    FontHandle font = createFont(test::kDejaVuSans, 12);
    ASSERT_TRUE(font);
    struct Case
    {
        const char* name;
        FT_Pixel_Mode mode;
        int pitch;
        std::vector<unsigned char> buffer;
        std::vector<unsigned char> expected;
    };
    // Three pixels wide, two rows: top row dark-light-dark, bottom row light-dark-light.
    const std::vector<unsigned char> expected = {255, 0, 255, 0, 255, 0};
    const Case cases[] = {
        {"1-bit strike, padded rows", FT_PIXEL_MODE_MONO, 4, {0xA0, 0xFF, 0xFF, 0xFF, 0x40, 0, 0, 0}, expected},
        {"8-bit, padded rows", FT_PIXEL_MODE_GRAY, 5, {255, 0, 255, 9, 9, 0, 255, 0, 9, 9}, expected},
        {"8-bit, rows bottom up", FT_PIXEL_MODE_GRAY, -3, {0, 255, 0, 255, 0, 255}, expected},
        {"2-bit levels", FT_PIXEL_MODE_GRAY2, 1, {0xCC, 0x30}, expected},
    };
    for (Case c : cases)
    {
        SCOPED_TRACE(c.name);
        FT_Bitmap bitmap{};
        bitmap.width = 3;
        bitmap.rows = 2;
        bitmap.pitch = c.pitch;
        bitmap.pixel_mode = (unsigned char)c.mode;
        // Levels per mode: 2 for 1-bit, 4 for 2-bit, 256 for 8-bit.
        bitmap.num_grays = c.mode == FT_PIXEL_MODE_MONO ? 2 : c.mode == FT_PIXEL_MODE_GRAY2 ? 4 : 256;
        bitmap.buffer = c.buffer.data();
        std::vector<unsigned char> pixels;
        int width = 0;
        int height = 0;
        // Whatever the mode, pitch or row order, the output is one byte per pixel, rows packed
        // with no padding, top row first; a negative pitch in FreeType means the rows are stored
        // bottom up.
        ASSERT_TRUE(FontFreeType::copyCoverage(bitmap, pixels, width, height));
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        EXPECT_EQ(pixels, c.expected);
    }
}

TEST(FontFreeType, LibraryClosesWhenTheLastFontGoes)
{
    FontHandle font = createFont(test::kDejaVuSans, 16, false, 1);
    ASSERT_TRUE(font);
    ASSERT_TRUE(FontFreeType::isFreeTypeOpen());
    // The reset is deferred while a font is alive: the library stays open and glyphs can still be
    // drawn.
    FontFreeType::shutdownFreeType(); // a reset while a label still holds its font
    EXPECT_TRUE(FontFreeType::isFreeTypeOpen());
    EXPECT_TRUE(font->getGlyphBitmap('g').hasPixels());
    font.reset();
    // Dropping the last font then closes the library.
    EXPECT_FALSE(FontFreeType::isFreeTypeOpen());

    // Without fonts the reset closes at once; the next font opens it again.
    ASSERT_TRUE(FontFreeType::initFreeType());
    FontFreeType::shutdownFreeType();
    EXPECT_FALSE(FontFreeType::isFreeTypeOpen());
    // Creating a font reopens the library.
    EXPECT_TRUE(createFont(test::kDejaVuSans, 16));
}
