#include "engine/text/FontFreeType.h"

#include "support/LogCapture.h"
#include "text/FontFixtures.h"

#include <gtest/gtest.h>

using engine::FontFreeType;
using engine::GlyphBitmap;
using engine::GlyphCollection;
using test::TrueTypeBuilder;

namespace
{

using test::FontHandle;

// 1024 units per em, ascender 768: at 32 pixels a unit is 1/32 pixel and the ascender 24 whole pixels, so
// compact and 'glyf' coordinates land on the same points.
constexpr int kSize = 32;
constexpr int kUnitsAscender = 768;

using Boxes = std::vector<TrueTypeBuilder::Box>;

// The same glyphs with compact records or as 'glyf' outlines: simple boxes (off the pixel grid too),
// references with transforms and edited components.
std::string writeFont(const test::TempDir& dir, bool compact, const std::string& header = {})
{
    TrueTypeBuilder builder(1024, kUnitsAscender, -256);
    if (compact)
        builder.setCompact(header.empty() ? TrueTypeBuilder::compactHeader(10, 8, 8, std::string(1, '\0')) : header);
    const Boxes square = {{64, 0, 576, 512}};
    const Boxes pair = {{50, -100, 250, 600}, {400, 37, 700, 300}};
    const int squareGlyph = builder.addGlyph(square, 640);
    const int pairGlyph = builder.addGlyph(pair, 800);
    builder.map('A', squareGlyph);
    builder.map('B', pairGlyph);
    // 'C': the square moved right by 100 units and down by 60, through a reference.
    const std::string moved = std::string(1, char(0x01)) + char(squareGlyph) + char(0x30) + TrueTypeBuilder::be16(100) +
                              TrueTypeBuilder::be16(60);
    builder.map('C', builder.addCompactGlyph(moved, {{164, -60, 676, 452}}, 700));
    // 'D': the pair with its second box moved left by 200 units and its first hidden (scale 0).
    const std::string edited = std::string(1, char(0x01)) + char(pairGlyph) + char(0x80) + std::string("\x81\x80", 2) +
                               TrueTypeBuilder::be16(-200) + std::string("\x00\xC0", 2) + TrueTypeBuilder::be16(0);
    builder.map('D', builder.addCompactGlyph(edited, {{200, 37, 500, 300}}, 800));
    const std::string path = dir.file(compact ? "compact.ttf" : "plain.ttf");
    test::writeFile(path, builder.build());
    return path;
}

FontHandle openAtSize32(const std::string& path, int outline = 0)
{
    return FontHandle::adopt(FontFreeType::create(path, kSize, GlyphCollection::DYNAMIC, nullptr, false, outline));
}

// Pixels of two glyphs drawn into one page each at the same place: ink pixels (either side above 0) that
// differ by more than one level must stay under 1 %.
void expectSamePixels(const FontFreeType& a, const FontFreeType& b, uint32_t code)
{
    const GlyphBitmap ga = a.getGlyphBitmap(code);
    const GlyphBitmap gb = b.getGlyphBitmap(code);
    ASSERT_TRUE(ga.valid && gb.valid) << char(code);
    EXPECT_EQ(ga.xAdvance, gb.xAdvance) << char(code);
    const int bytes = a.getOutlineSize() > 0.0f ? 2 : 1;
    constexpr int kSide = 64;
    std::vector<unsigned char> pageA(kSide * kSide * bytes, 0);
    std::vector<unsigned char> pageB(pageA.size(), 0);
    // Placed by their bearings, so a glyph shifted by a pixel shows as a difference.
    a.renderCharAt(pageA.data(), kSide, kSide, 16 + int(ga.rect.origin.x), 40 + int(ga.rect.origin.y), ga);
    b.renderCharAt(pageB.data(), kSide, kSide, 16 + int(gb.rect.origin.x), 40 + int(gb.rect.origin.y), gb);
    int ink = 0;
    int off = 0;
    for (size_t i = 0; i < pageA.size(); ++i)
    {
        if (pageA[i] == 0 && pageB[i] == 0)
            continue;
        ++ink;
        if (std::abs(int(pageA[i]) - int(pageB[i])) > 1)
            ++off;
    }
    EXPECT_GT(ink, 50) << char(code);
    EXPECT_LE(off * 100, ink) << char(code) << ": " << off << " of " << ink << " ink pixels differ";
}

} // namespace

TEST(FontFreeTypeCompact, DrawsTheSamePixelsAsTrueTypeOutlines)
{
    test::TempDir dir;
    const FontHandle compact = openAtSize32(writeFont(dir, true));
    const FontHandle plain = openAtSize32(writeFont(dir, false));
    ASSERT_TRUE(compact && plain);
    for (uint32_t code : {'A', 'B', 'C', 'D'})
        expectSamePixels(*compact, *plain, code);
}

TEST(FontFreeTypeCompact, OutlinedGlyphsMatchToo)
{
    test::TempDir dir;
    const FontHandle compact = openAtSize32(writeFont(dir, true), 2);
    const FontHandle plain = openAtSize32(writeFont(dir, false), 2);
    ASSERT_TRUE(compact && plain);
    for (uint32_t code : {'A'})
        expectSamePixels(*compact, *plain, code);
}

TEST(FontFreeTypeCompact, UnusableCompactDataKeepsTheFaceClosed)
{
    test::TempDir dir;
    std::string header = TrueTypeBuilder::compactHeader(10, 8, 8, std::string(1, '\0'));
    // Largest ppem below the smallest: a negative flag count.
    header[17] = char(2);
    const struct
    {
        const char* name;
        std::string header;
        const char* log;
    } cases[] = {
        {"no FTFH", std::string(), "no 'FTFH'"},
        {"negative flag count", header, "error 0x55"},
        {"units per em not a power of two",
         TrueTypeBuilder::compactHeader(10, 8, 8, "\x01").replace(8, 2, TrueTypeBuilder::be16(1000)), "error 0x97"},
    };
    for (const auto& c : cases)
    {
        TrueTypeBuilder builder(1024, kUnitsAscender, -256);
        builder.setCompact(c.header);
        builder.map('A', builder.addGlyph({{0, 0, 512, 512}}, 600));
        std::string bytes = builder.build();
        if (c.header.empty())
            bytes.replace(bytes.find("FTFH"), 4, "XXXX");
        const std::string path = dir.file("broken.ttf");
        test::writeFile(path, bytes);
        test::LogCapture log;
        EXPECT_FALSE(openAtSize32(path)) << c.name;
        EXPECT_TRUE(log.contains(c.log)) << c.name;
    }
}

TEST(FontFreeTypeCompact, BrokenGlyphIsInvalidAndLogged)
{
    test::TempDir dir;
    TrueTypeBuilder builder(1024, kUnitsAscender, -256);
    builder.setCompact(TrueTypeBuilder::compactHeader(10, 3, 8, std::string(1, '\0')));
    // Refers to itself.
    builder.map('A', builder.addCompactGlyph(std::string("\x01\x01\x00", 3), {}, 600));
    // Beyond the header's glyph count of 3.
    builder.map('B', builder.addGlyph({{0, 0, 512, 512}}, 600));
    builder.map('C', builder.addGlyph({{0, 0, 512, 512}}, 600));
    const std::string path = dir.file("broken.ttf");
    test::writeFile(path, builder.build());
    const FontHandle font = openAtSize32(path);
    ASSERT_TRUE(font);
    for (const auto& [code, error] : {std::pair<uint32_t, const char*>{'A', "error 0x15"}, {'C', "error 0x10"}})
    {
        test::LogCapture log;
        EXPECT_FALSE(font->getGlyphBitmap(code).valid);
        EXPECT_TRUE(log.contains(error)) << char(code);
    }
    EXPECT_TRUE(font->getGlyphBitmap('B').hasPixels());
}
