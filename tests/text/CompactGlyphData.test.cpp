#include "engine/text/CompactGlyphData.h"

#include "support/TrueTypeBuilder.h"

#include <gtest/gtest.h>

using engine::CompactGlyphData;
using test::TrueTypeBuilder;

namespace
{

constexpr int kAscender = 768;

// One contour of `points` absolute on-curve points (A = 0), ending the contour.
std::string square(int x0, int y0, int size, bool more = false)
{
    return TrueTypeBuilder::compactBoxes({{x0, kAscender - y0 - size, x0 + size, kAscender - y0}}, kAscender, more);
}

// A reference record: k index bytes, then the mask and its raw value bytes, then raw edit bytes.
std::string reference(int glyph, int k, int mask, const std::string& values = {}, const std::string& edits = {},
                      bool more = false)
{
    std::string out(1, char((more ? 0x40 : 0) | k));
    for (int i = k - 1; i >= 0; --i)
        out += char((glyph >> (8 * i)) & 0xFF);
    out += char(mask);
    return out + values + edits;
}

struct Font
{
    std::string header = TrueTypeBuilder::compactHeader(10, 8, 8, std::string(1, '\0'));
    std::vector<std::string> glyphs;

    int open(CompactGlyphData& data) const
    {
        std::string table;
        std::vector<uint32_t> loca;
        for (const std::string& g : glyphs)
        {
            loca.push_back(uint32_t(table.size()));
            table += g;
        }
        loca.push_back(uint32_t(table.size()));
        return data.open(reinterpret_cast<const uint8_t*>(header.data()), header.size(),
                         reinterpret_cast<const uint8_t*>(table.data()), table.size(), loca);
    }
};

CompactGlyphData::Outline outlineOf(const Font& font, uint32_t glyph, int ppem = 32, bool noScale = false,
                                    int* error = nullptr)
{
    CompactGlyphData data;
    EXPECT_EQ(font.open(data), 0);
    CompactGlyphData::Scale scale;
    scale.xPpem = scale.yPpem = ppem;
    scale.ascender = int64_t(ppem) * kAscender * 64 / 1024;
    scale.noScale = noScale;
    scale.headUnitsPerEm = 1024;
    scale.advance = 512;
    if (noScale)
        scale.ascender = kAscender;
    CompactGlyphData::Outline outline;
    const int result = data.makeOutline(glyph, scale, outline);
    if (error)
        *error = result;
    else
        EXPECT_EQ(result, 0);
    return outline;
}

std::vector<std::pair<int64_t, int64_t>> points(const CompactGlyphData::Outline& outline)
{
    std::vector<std::pair<int64_t, int64_t>> out;
    for (size_t i = 0; i < outline.x.size(); ++i)
        out.push_back({outline.x[i], outline.y[i]});
    return out;
}

} // namespace

TEST(CompactGlyphData, HeaderFaultsKeepTheFaceClosed)
{
    const std::string good = TrueTypeBuilder::compactHeader(10, 4, 8, "\x01\x02");
    auto with = [&](size_t at, const std::string& bytes)
    {
        std::string h = good;
        h.replace(at, bytes.size(), bytes);
        return h;
    };
    const struct
    {
        const char* name;
        std::string header;
        int error;
    } cases[] = {
        {"valid", good, 0},
        {"unknown version", with(0, std::string("\0\2\0\0", 4)), CompactGlyphData::InvalidVersion},
        {"units per em not 1 << shift", with(8, TrueTypeBuilder::be16(1000)), CompactGlyphData::InvalidPpem},
        {"shift out of range", with(10, std::string(1, char(40))), CompactGlyphData::InvalidPpem},
        {"largest ppem below smallest", with(16, std::string("\x09\x07", 2)), CompactGlyphData::InvalidStreamOperation},
        {"flags beyond the table", with(16, std::string("\x01\xFF", 2)), CompactGlyphData::InvalidStreamOperation},
        {"override length beyond the table", good.substr(0, 20) + std::string("\x7F\xFF\xFF\xFF\0\0\0\0", 8),
         CompactGlyphData::InvalidStreamOperation},
        {"truncated", good.substr(0, 17), CompactGlyphData::InvalidStreamOperation},
        {"empty", std::string(), CompactGlyphData::InvalidStreamOperation},
    };
    for (const auto& c : cases)
    {
        CompactGlyphData data;
        EXPECT_EQ(data.open(reinterpret_cast<const uint8_t*>(c.header.data()), c.header.size(), nullptr, 0, {}),
                  c.error)
            << c.name;
    }
}

TEST(CompactGlyphData, MalformedGlyphsFailWithTheirCode)
{
    Font font;
    font.glyphs = {
        square(0, 0, 512),
        // 1: counts larger than the record.
        std::string("\x80\x00\x00\x09", 4) + std::string(8, '\0'),
        // 2: a relative point whose base index is not below the base count.
        std::string("\x80\x01\x00\x01", 4) + std::string(8, '\0') + std::string("\x03\x81\x01", 3),
        // 3: refers to itself.
        reference(3, 1, 0),
        // 4 and 5: refer to each other.
        reference(5, 1, 0),
        reference(4, 1, 0),
        // 6: refers past the header's glyph count.
        reference(200, 1, 0),
        // 7: a plain reference.
        std::string(),
    };
    font.glyphs[7] = reference(0, 0, 0);
    CompactGlyphData data;
    ASSERT_EQ(font.open(data), 0);
    std::vector<CompactGlyphData::Component> components;
    const struct
    {
        uint32_t glyph;
        int error;
    } cases[] = {
        {0, 0},
        {1, CompactGlyphData::InvalidComposite},
        {2, CompactGlyphData::InvalidComposite},
        {3, CompactGlyphData::InvalidComposite},
        {4, CompactGlyphData::InvalidComposite},
        {6, CompactGlyphData::InvalidGlyphIndex},
        {8, CompactGlyphData::InvalidGlyphIndex},
        {7, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(data.decode(c.glyph, components), c.error) << "glyph " << c.glyph;
        if (c.error)
        {
            EXPECT_TRUE(components.empty());
        }
    }
}

TEST(CompactGlyphData, RepeatedReferencesAreBounded)
{
    // Each glyph refers to the one before 16 times: 16^6 components if nothing stopped it.
    Font font;
    font.header = TrueTypeBuilder::compactHeader(10, 8, 8, std::string(1, '\0'));
    font.glyphs = {square(0, 0, 64)};
    for (int g = 1; g < 7; ++g)
    {
        std::string records;
        for (int i = 0; i < 16; ++i)
            records += reference(g - 1, 1, 0, {}, {}, i < 15);
        font.glyphs.push_back(records);
    }
    CompactGlyphData data;
    ASSERT_EQ(font.open(data), 0);
    std::vector<CompactGlyphData::Component> components;
    EXPECT_EQ(data.decode(2, components), 0);
    EXPECT_EQ(components.size(), 256u);
    EXPECT_EQ(data.decode(6, components), CompactGlyphData::InvalidComposite);
}

TEST(CompactGlyphData, ScalesStoredCoordinatesBelowTheAscender)
{
    Font font;
    // 512 units square at (256, 0) below the ascender line, at 32 ppem: 16 px from x = 8 px, top at 24 px.
    font.glyphs = {square(256, 0, 512)};
    const auto outline = outlineOf(font, 0);
    const std::vector<std::pair<int64_t, int64_t>> expected = {
        {8 * 64, 8 * 64}, {8 * 64, 24 * 64}, {24 * 64, 24 * 64}, {24 * 64, 8 * 64}};
    EXPECT_EQ(points(outline), expected);
    EXPECT_EQ(outline.contourEnds, std::vector<int>{3});
    EXPECT_EQ(outline.tags, std::vector<uint8_t>(4, 1));
    EXPECT_EQ(outline.advance, 16 * 64);
}

TEST(CompactGlyphData, EdgeCases)
{
    // A base point with a relative contour: fitting applies, and the relative offsets scale by s only.
    std::string based = std::string("\x80\x01\x00\x03", 4) + TrueTypeBuilder::be16(100) + TrueTypeBuilder::be16(100) +
                        TrueTypeBuilder::be16(0) + TrueTypeBuilder::be16(0) + TrueTypeBuilder::be16(200) +
                        TrueTypeBuilder::be16(0) + TrueTypeBuilder::be16(0) + TrueTypeBuilder::be16(200) +
                        std::string("\x03\x01\x01\x81", 4) + std::string("\0\0\0", 3);
    const std::string plain = reference(1, 1, 0);
    const struct
    {
        const char* name;
        std::string glyph;
        int ppem;
        bool noScale;
        std::string hintFlags;
        std::string expectedGlyph;
    } cases[] = {
        {"reference with k = 0 and mask 0 is glyph 0 unchanged", reference(0, 0, 0), 32, false, std::string(1, '\0'),
         square(256, 0, 512)},
        {"scale 0 edit hides its target", reference(1, 1, 0x80, {}, std::string("\x00\xC0\x00\x00", 4)), 32, false,
         std::string(1, '\0'), std::string()},
        {"edit beyond the components is ignored", reference(1, 1, 0x80, {}, std::string("\x05\xC0\x00\x00", 4)), 32,
         false, std::string(1, '\0'), plain},
        {"no fitting without scaling", reference(2, 1, 0), 32, true, std::string(1, char(0x80)), std::string()},
        {"ppem below the smallest uses the first flag", reference(2, 1, 0), 4, false, std::string("\x40\x00", 2),
         std::string()},
    };
    for (const auto& c : cases)
    {
        Font font;
        font.header = TrueTypeBuilder::compactHeader(10, 8, 8, c.hintFlags);
        font.glyphs = {square(256, 0, 512), square(0, 0, 256), based, c.glyph, c.expectedGlyph};
        const auto got = outlineOf(font, 3, c.ppem, c.noScale);
        if (std::string(c.name).rfind("no fitting", 0) == 0)
        {
            // Units per em 1024 / 64 = 16 ppem; base at 100 units = 1.5625 px stays unsnapped.
            ASSERT_EQ(got.x.size(), 3u) << c.name;
            EXPECT_EQ(got.x[0], 100 + 0) << c.name;
            continue;
        }
        if (std::string(c.name).rfind("ppem below", 0) == 0)
        {
            // Mode 1 of the first flag byte snaps the base point to the pixel centre; the last byte would not.
            ASSERT_EQ(got.x.size(), 3u) << c.name;
            EXPECT_EQ(got.x[0] % 64, 32) << c.name;
            EXPECT_EQ(got.y[0] % 64, 32) << c.name;
            continue;
        }
        const auto expected = outlineOf(font, 4, c.ppem, c.noScale);
        EXPECT_EQ(points(got), points(expected)) << c.name;
        EXPECT_EQ(got.contourEnds, expected.contourEnds) << c.name;
    }
}

TEST(CompactGlyphData, EditsChangeTheReferencedComponents)
{
    Font font;
    // Glyph 1: two squares; glyph 2 moves the second by dx 512 units, reverses the first and moves one point.
    font.glyphs = {square(0, 0, 256), square(0, 0, 256, true) + square(0, 512, 256)};
    const std::string edits =
        std::string("\x80\x10", 2) +                                // reverse component 0
        std::string("\x81\x80", 2) + TrueTypeBuilder::be16(512) +   // transform kind 4: dx of component 1
        std::string("\x00\x01\x92", 3) + TrueTypeBuilder::be16(32); // point 2 of component 0 by dx only
    font.glyphs.push_back(reference(1, 1, 0x80, {}, edits));
    const auto base = outlineOf(font, 1);
    const auto edited = outlineOf(font, 2);
    ASSERT_EQ(base.x.size(), 8u);
    ASSERT_EQ(edited.x.size(), 8u);
    // Component 0 reversed: its points in the opposite order, point 2 (top right) moved by 1 px.
    EXPECT_EQ(edited.x[0], base.x[3]);
    EXPECT_EQ(edited.x[1], base.x[2] + 64);
    EXPECT_EQ(edited.x[3], base.x[0]);
    // Component 1 moved right by 16 px.
    for (size_t i = 4; i < 8; ++i)
    {
        EXPECT_EQ(edited.x[i], base.x[i] + 16 * 64);
        EXPECT_EQ(edited.y[i], base.y[i]);
    }
    // The stored end mark travels with its point: reversed, it closes a contour right at the first point.
    EXPECT_EQ(edited.contourEnds, (std::vector<int>{0, 3, 7}));
}
