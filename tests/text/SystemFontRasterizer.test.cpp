/*
 * Checks the text rasterizer end to end against DejaVu Sans. draw() calls drawText and copies the
 * returned bytes into a Drawn bitmap with four bytes per pixel. inkBox() finds the rows and
 * columns that have nonzero alpha. freeTypeMetrics() asks FreeType directly for the advance and
 * line height that the bitmap sizes are compared with. The tests cover bitmap size, alignment
 * codes, premultiplied fill, stroke padding, font lookup and fallback, wrapping, and the inputs
 * that give null data with the out values left alone. Font lookup tests swap the FileUtils search
 * paths through SearchPaths, which restores them when it goes out of scope.
 */
#include "engine/text/SystemFontRasterizer.h"

#include "engine/core/FileUtils.h"
#include "engine/core/FontDefinition.h"

#include "support/LogCapture.h"
#include "text/FontFixtures.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using engine::FontDefinition;
using engine::SystemFontRasterizer;

namespace
{

// Default alignment code. The cases below read the low nibble as horizontal placement and the high
// nibble as vertical placement, so 0x11 puts the text at the top left.
constexpr int kTopLeft = 0x11;

struct Drawn
{
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    bool premultiplied = false;

    // Pixels are row-major RGBA, so pixel (x, y) starts at byte (y * width + x) * 4; in a bitmap
    // 10 wide, pixel (2, 3) starts at byte 128. Each factor is widened to size_t before
    // multiplying.
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

struct InkBox
{
    // left and top start far beyond any bitmap size, so std::min replaces them with the first
    // inked pixel; right stays -1 until ink is found, which is what empty() tests.
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
    bool empty() const { return right < 0; }
};

// drawText fills width, height and the premultiplied flag through out parameters; the bytes are
// copied out of the returned Data so the bitmap outlives it.
Drawn draw(const std::string& text, const FontDefinition& definition, int alignment = kTopLeft)
{
    Drawn drawn;
    engine::Data data =
        SystemFontRasterizer::drawText(text, definition, alignment, drawn.width, drawn.height, drawn.premultiplied);
    drawn.pixels.assign(data.getBytes(), data.getBytes() + data.getSize());
    return drawn;
}

/// Ink of rows [rowFrom, rowTo) of the bitmap.
InkBox inkBox(const Drawn& drawn, int rowFrom = 0, int rowTo = -1)
{
    InkBox box;
    // A negative rowTo means up to the bitmap's last row, and only the alpha byte decides whether
    // a pixel counts as ink.
    for (int y = rowFrom; y < (rowTo < 0 ? drawn.height : rowTo); ++y)
        for (int x = 0; x < drawn.width; ++x)
            if (drawn.at(x, y)[3] > 0)
            {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

FontDefinition dejaVu(int size)
{
    FontDefinition definition;
    definition.fontName = "DejaVu Sans";
    definition.fontSize = size;
    return definition;
}

/// The advance sum and line height FreeType itself gives DejaVu Sans at `size` pixels.
struct Metrics
{
    float advance = 0.0f;
    float lineHeight = 0.0f;
};

Metrics freeTypeMetrics(const std::string& text, int size)
{
    Metrics metrics;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return metrics;
    if (FT_New_Face(library, test::kDejaVuSans.c_str(), 0, &face) == 0)
    {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
        // Each byte is loaded as a character code, which matches the ASCII text these tests
        // measure; a character that fails to load adds no advance.
        for (char ch : text)
            if (FT_Load_Char(face, FT_ULong(ch), FT_LOAD_NO_BITMAP) == 0)
                metrics.advance += float(face->glyph->advance.x) / 64.0f;
        // The line height is the face's scaled height metric, read once for the size rather than
        // per glyph.
        metrics.lineHeight = float(face->size->metrics.height) / 64.0f;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return metrics;
}

/// Search paths pointing at a folder for one test.
class SearchPaths
{
public:
    // Saves the current search paths, then replaces them with the single test folder. The
    // destructor puts the saved list back, so later tests see the old paths even when an assertion
    // ends this one early.
    explicit SearchPaths(const std::string& path) : m_previous(engine::FileUtils::getInstance()->getSearchPaths())
    {
        engine::FileUtils::getInstance()->setSearchPaths({path});
    }
    ~SearchPaths() { engine::FileUtils::getInstance()->setSearchPaths(m_previous); }

private:
    std::vector<std::string> m_previous;
};

} // namespace

TEST(SystemFontRasterizerTest, UnboxedTextGetsItsRoundedUpMeasuredSize)
{
    const Metrics metrics = freeTypeMetrics("Hello", 20);
    const Drawn drawn = draw("Hello", dejaVu(20));
    // With no box, the width is the summed advance and the height is one line height, each rounded
    // up with ceil.
    EXPECT_EQ(drawn.width, int(std::ceil(metrics.advance)));
    EXPECT_EQ(drawn.height, int(std::ceil(metrics.lineHeight)));
    EXPECT_EQ(drawn.pixels.size(), size_t(drawn.width) * size_t(drawn.height) * 4);
    EXPECT_TRUE(drawn.premultiplied);

    const Drawn twoLines = draw("Hello\nHe", dejaVu(20));
    EXPECT_EQ(twoLines.width, drawn.width);
    // The height is ceil of twice the line height, not twice the rounded height: a 23.3 px line
    // gives 47 rows, not 48. The width stays that of the wider line, "Hello".
    EXPECT_EQ(twoLines.height, int(std::ceil(2.0f * metrics.lineHeight)));
}

TEST(SystemFontRasterizerTest, AlignmentCodesPlaceEachLineInTheBox)
{
    const Metrics metrics = freeTypeMetrics("H", 20);
    const int lineHeight = int(std::ceil(metrics.lineHeight));
    FontDefinition definition = dejaVu(20);
    // A fixed 200 by 100 box, so placement inside it can be measured; the bitmap takes the box's
    // size whatever the alignment.
    definition.dimensions = engine::Size(200, 100);
    const Drawn reference = draw("HHHH\nH", definition, 0x11);
    ASSERT_EQ(reference.width, 200);
    ASSERT_EQ(reference.height, 100);
    const InkBox referenceInk = inkBox(reference);
    // down is how far the ink moves below the top-aligned drawing: 0 for vertical code 1, half the
    // spare rows for 3, all of them for 2. With a 23.3 px line, textHeight is 47, and centring
    // moves the text down (100 - 47) / 2 = 26 rows.
    const int textHeight = int(std::ceil(2.0f * metrics.lineHeight));
    struct Case
    {
        int code;
        int down; // rows below the top-aligned text
    };
    for (const Case& c :
         {Case{0x11, 0}, Case{0x13, 0}, Case{0x12, 0}, Case{0x31, (100 - textHeight) / 2},
          Case{0x33, (100 - textHeight) / 2}, Case{0x21, 100 - textHeight}, Case{0x22, 100 - textHeight}})
    {
        const Drawn drawn = draw("HHHH\nH", definition, c.code);
        ASSERT_EQ(drawn.width, 200) << std::hex << c.code;
        const InkBox ink = inkBox(drawn);
        EXPECT_EQ(ink.top, referenceInk.top + c.down) << std::hex << c.code;
        const int firstLineTop = ink.top;
        // Lines are lineHeight rows apart, so the second line's ink starts about lineHeight below
        // the first line's ink. Ending the first band two rows early keeps the second line's top
        // rows out of it.
        const InkBox first = inkBox(drawn, firstLineTop, firstLineTop + lineHeight - 2);
        const InkBox second = inkBox(drawn, firstLineTop + lineHeight - 2);
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        const int horizontal = c.code & 0xF;
        for (const InkBox& line : {first, second})
        {
            const int middle = (line.left + line.right) / 2;
            // Left codes keep the ink within 4 px of the left edge, centre codes keep each line's
            // midpoint within 3 px of column 100, and right codes bring the ink to column 195 or
            // beyond.
            if (horizontal == 1)
                EXPECT_LE(line.left, 4) << std::hex << c.code;
            else if (horizontal == 3)
                EXPECT_NEAR(middle, 100, 3) << std::hex << c.code;
            else
                EXPECT_GE(line.right, 195) << std::hex << c.code;
        }
        // "H" is narrower than "HHHH", so every code must place each line on its own rather than
        // shifting the block as a whole.
        EXPECT_LT(second.right - second.left, first.right - first.left);
    }
}

TEST(SystemFontRasterizerTest, FillColourIsPremultiplied)
{
    FontDefinition definition = dejaVu(40);
    definition.fontFillColor = engine::Color3B(255, 0, 0);
    definition.fontAlpha = 128;
    // Red at alpha 128, premultiplied, gives red 128 wherever coverage is full. Antialiased edge
    // pixels have lower alpha and red no higher than it, and green and blue stay 0 everywhere.
    const Drawn drawn = draw("I", definition);
    int solid = 0;
    for (size_t i = 0; i < drawn.pixels.size(); i += 4)
    {
        const uint8_t* p = &drawn.pixels[i];
        EXPECT_LE(p[3], 128);
        EXPECT_LE(p[0], p[3]);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
        if (p[3] == 128)
        {
            EXPECT_EQ(p[0], 128);
            ++solid;
        }
    }
    // More than 20 fully covered pixels are required, so the solid-pixel check cannot pass on an
    // empty bitmap.
    EXPECT_GT(solid, 20);
}

TEST(SystemFontRasterizerTest, StrokeLiesOutsideTheFillOnEverySide)
{
    FontDefinition plain = dejaVu(30);
    FontDefinition stroked = plain;
    stroked.stroke.strokeEnabled = true;
    stroked.stroke.strokeSize = 1.5f;
    stroked.stroke.strokeColor = engine::Color3B(255, 0, 0);
    const Drawn fill = draw("HI", plain);
    const Drawn withStroke = draw("HI", stroked);
    // ceil(1.5) = 2 more pixels on every side.
    EXPECT_EQ(withStroke.width, fill.width + 4);
    EXPECT_EQ(withStroke.height, fill.height + 4);

    stroked.stroke.strokeSize = 4.0f;
    // A 4 px stroke, thick enough that its ring around the fill is several pixels wide.
    const Drawn thick = draw("HI", stroked);
    const InkBox all = inkBox(thick);
    ASSERT_FALSE(all.empty());
    // Nothing cut at the bitmap's left or right edge.
    EXPECT_GT(all.left, 0);
    EXPECT_LT(all.right, thick.width - 1);
    // Pure stroke colour (no white) around the fill: the outermost ink on every side is red.
    InkBox white;
    for (int y = 0; y < thick.height; ++y)
        for (int x = 0; x < thick.width; ++x)
        {
            const uint8_t* p = thick.at(x, y);
            // Opaque pixels with full green can only come from the fill, since the stroke colour
            // has no green.
            if (p[3] == 255 && p[1] == 255)
            {
                white.left = std::min(white.left, x);
                white.right = std::max(white.right, x);
                white.top = std::min(white.top, y);
                white.bottom = std::max(white.bottom, y);
            }
        }
    ASSERT_FALSE(white.empty());
    // Each side of the fill's box must sit at least one pixel inside the whole ink box, so the
    // stroke reaches beyond the fill on all four sides.
    EXPECT_GE(white.left - all.left, 1);
    EXPECT_GE(all.right - white.right, 1);
    EXPECT_GE(white.top - all.top, 1);
    EXPECT_GE(all.bottom - white.bottom, 1);
    EXPECT_EQ(thick.at(all.left, (all.top + all.bottom) / 2)[1], 0); // red, not white
}

TEST(SystemFontRasterizerTest, FontNamesAreFoundByStemFolderFamilyOrDefault)
{
    // Two copies of the same font file under different names, so each lookup can be told apart by
    // the path it returns.
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("fonts"));
    std::filesystem::copy_file(test::kDejaVuSans, dir.file("fonts/DejaVuSans.ttf"));
    std::filesystem::copy_file(test::kDejaVuSans, dir.file("fonts/GameSans-Heavy.ttf"));
    SearchPaths paths(dir.path());

    // A name that includes a folder and an extension is resolved against the search paths as
    // written.
    EXPECT_EQ(SystemFontRasterizer::findFont("fonts/DejaVuSans.ttf").path, dir.file("fonts/DejaVuSans.ttf"));
    // A bare stem finds the file in the fonts folder with its .ttf extension.
    EXPECT_EQ(SystemFontRasterizer::findFont("GameSans-Heavy").path, dir.file("fonts/GameSans-Heavy.ttf"));
    // Family names are matched to faces. Only part of the path is checked, since the Bold face is
    // not in the test folder.
    EXPECT_NE(SystemFontRasterizer::findFont("DejaVu Sans").path.find("DejaVuSans"), std::string::npos);
    EXPECT_NE(SystemFontRasterizer::findFont("DejaVu Sans Bold").path.find("DejaVuSans-Bold"), std::string::npos);
    const std::string fallback = SystemFontRasterizer::defaultFont().path;
    EXPECT_FALSE(fallback.empty());
    // An unknown name or an empty one falls back to the same path that defaultFont() reports.
    EXPECT_EQ(SystemFontRasterizer::findFont("No Such Font").path, fallback);
    EXPECT_EQ(SystemFontRasterizer::findFont("").path, fallback);

    FontDefinition definition = dejaVu(20);
    definition.fontName = "fonts/GameSans-Heavy.ttf";
    // drawText accepts the same path form through fontName.
    EXPECT_GT(draw("Ab", definition).width, 0);
}

TEST(SystemFontRasterizerTest, CharactersTheFaceLacksComeFromTheDefault)
{
    // The face named here lacks this character, so visible ink shows that it was drawn from the
    // default font.
    const Drawn drawn = draw("猫", dejaVu(30));
    ASSERT_GT(drawn.width, 0);
    EXPECT_FALSE(inkBox(drawn).empty());
}

TEST(SystemFontRasterizerTest, WrapsToTheBoxWidth)
{
    FontDefinition definition = dejaVu(20);
    // Height 0 with a width set: lines wrap at 60 px, and the bitmap's height follows the line
    // count.
    definition.dimensions = engine::Size(60, 0);
    const Drawn drawn = draw("ab cd ef gh", definition);
    EXPECT_EQ(drawn.width, 60);
    const int lineHeight = int(std::ceil(freeTypeMetrics("a", 20).lineHeight));
    // The four words cannot share one 60 px line, so the height must cover at least two lines.
    EXPECT_GE(drawn.height, 2 * lineHeight);
}

TEST(SystemFontRasterizerTest, BadInputGivesEmptyDataAndLeavesTheOutValues)
{
    test::LogCapture log;
    struct Case
    {
        std::string name;
        std::string text;
        FontDefinition definition;
        std::string logged;
    };
    FontDefinition huge = dejaVu(20);
    // A box 100000 px wide, holding just one letter.
    huge.dimensions = engine::Size(100000, 10);
    FontDefinition zeroSize = dejaVu(0);
    const std::vector<Case> cases = {
        {"empty", "", dejaVu(20), ""},
        {"invalid UTF-8", "ab\xC3(", dejaVu(20), "not valid UTF-8"},
        {"100,000 letters", std::string(100000, 'x'), dejaVu(20), "maximum texture size"},
        {"box over the maximum", "x", huge, "maximum texture size"},
        {"font size 0", "x", zeroSize, "font size"},
    };
    for (const Case& c : cases)
    {
        log.clear();
        // The out values start at -7, so the checks can tell that a failed call left them
        // untouched.
        int width = -7;
        int height = -7;
        bool premultiplied = false;
        const engine::Data data =
            SystemFontRasterizer::drawText(c.text, c.definition, kTopLeft, width, height, premultiplied);
        EXPECT_TRUE(data.isNull()) << c.name;
        EXPECT_EQ(width, -7) << c.name;
        EXPECT_EQ(height, -7) << c.name;
        // Empty text returns null data without any warning, while each other case must log a
        // warning that names its cause.
        if (c.logged.empty())
        {
            EXPECT_TRUE(log.problems().empty()) << c.name;
        }
        else
        {
            EXPECT_TRUE(log.contains(c.logged, engine::LogLevel::Warning)) << c.name;
        }
    }
}
