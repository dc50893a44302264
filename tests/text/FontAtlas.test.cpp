/*
 * Tests FontAtlas and FontAtlasCache on a live GL context. It covers where letters land in rows
 * and pages, which rows are uploaded, GB2312 lookups, cache keys and reference counts, failing
 * fonts, distance-field and outline cells, oversize glyphs and preset collections. Atlases come
 * from the cache through AtlasHandle, which hands each one back at scope end. That happens before
 * TearDown, which then requires that no font data is left cached. readPage renders a page into an
 * offscreen target and reads it back, so tests can check texels against letter U and V.
 */
#include "engine/text/FontAtlas.h"

#include "engine/core/RefPtr.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/text/FontAtlasCache.h"
#include "engine/text/FontFreeType.h"

#include "support/GlTest.h"
#include "support/LogCapture.h"
#include "text/FontFixtures.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>

using engine::FontAtlas;
using engine::FontAtlasCache;
using engine::FontLetterDefinition;
using engine::TTFConfig;

namespace
{

// Side of a square atlas page in pixels; readPage and at() size and index their buffers by it.
constexpr int kPage = FontAtlas::PageWidth;

struct AtlasReleaser
{
    // Expects the release to succeed, so every handle also checks that the cache still held its
    // atlas.
    void operator()(FontAtlas* atlas) const { EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas)); }
};
using AtlasHandle = std::unique_ptr<FontAtlas, AtlasReleaser>;

AtlasHandle getAtlas(const TTFConfig& config)
{
    // A null result gives an empty handle: ASSERT_TRUE(atlas) then fails cleanly, and unique_ptr
    // calls no deleter on null.
    return AtlasHandle(FontAtlasCache::getFontAtlasTTF(config));
}

FontLetterDefinition letter(const FontAtlas& atlas, char16_t c)
{
    // On a miss the test is marked failed, but a default definition is still returned so the
    // caller can go on.
    FontLetterDefinition def;
    EXPECT_TRUE(atlas.getLetterDefinitionForChar(c, def)) << "no valid letter " << int(c);
    return def;
}

std::u16string extraCodes(int count, int from = 0)
{
    // Consecutive code units from U+4E00 + from; the tests use them as a supply of distinct
    // letters beyond A and B.
    std::u16string text;
    for (int i = from; i < from + count; ++i)
        text += char16_t(0x4E00 + i);
    return text;
}

// The expected brace lists give the fields in this order: U, V, width, height, offsetX, offsetY,
// textureID, validDefinition, xAdvance.
void expectLetter(const FontLetterDefinition& def, const FontLetterDefinition& expected)
{
    EXPECT_FLOAT_EQ(def.U, expected.U);
    EXPECT_FLOAT_EQ(def.V, expected.V);
    EXPECT_FLOAT_EQ(def.width, expected.width);
    EXPECT_FLOAT_EQ(def.height, expected.height);
    EXPECT_FLOAT_EQ(def.offsetX, expected.offsetX);
    EXPECT_FLOAT_EQ(def.offsetY, expected.offsetY);
    EXPECT_EQ(def.textureID, expected.textureID);
    EXPECT_EQ(def.validDefinition, expected.validDefinition);
    EXPECT_EQ(def.xAdvance, expected.xAdvance);
}

} // namespace

class FontAtlasTest : public test::GlTest
{
protected:
    // Stops the call log in case an ASSERT left a test between start and stop. The cache check
    // holds because each test's handles are locals, released when the test body ends.
    void TearDown() override
    {
        engine::detail::GLCallLog::stop();
        EXPECT_EQ(engine::FontFreeType::getFontDataCacheSize(), 0u) << "a font outlived its test";
        GlTest::TearDown();
    }

    /// A page's pixels as the GPU holds them, top row first, two channels a pixel: for A8 pages (0, alpha),
    /// for AI88 pages (intensity, alpha).
    static std::vector<uint8_t> readPage(engine::Texture2D* page)
    {
        // The quad's clip coordinates -1..1 become uv 0..1. The fragment shader writes the texel's
        // red into red and its alpha into green, so a single RGBA readback holds both channels.
        static const char* vertex = "attribute vec2 a_position; varying vec2 v_uv;\n"
                                    "void main() { v_uv = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, "
                                    "1.0); }";
        static const char* fragment = "precision mediump float; uniform sampler2D u_page; varying vec2 v_uv;\n"
                                      "void main() { vec4 t = texture2D(u_page, v_uv); gl_FragColor = vec4(t.r, t.a, "
                                      "0.0, 1.0); }";
        // No compile or link status is read: a broken shader shows up only as wrong pixels.
        auto compile = [](GLenum type, const char* source)
        {
            GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            return shader;
        };
        GLuint program = glCreateProgram();
        GLuint vs = compile(GL_VERTEX_SHADER, vertex);
        GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Must come before glLinkProgram; the attribute pointer below uses location 0.
        glBindAttribLocation(program, 0, "a_position");
        glLinkProgram(program);

        GLuint target = 0;
        GLuint framebuffer = 0;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        // An RGBA target of page size, so each fragment covers exactly one page texel.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPage, kPage, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

        glViewport(0, 0, kPage, kPage);
        // Blending off so the draw replaces the target's contents rather than mixing with them.
        glDisable(GL_BLEND);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, page->getName());
        // Exact texels: no filtering between neighbours.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glUniform1i(glGetUniformLocation(program, "u_page"), 0);
        static const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        // With no buffer bound, the attribute pointer reads the client-side quad array.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);

        std::vector<uint8_t> rgba(size_t(kPage) * kPage * 4);
        // Framebuffer row 0 receives uv v = 0, which is texture row 0, so buffer row y lines up
        // with page row y as used by V.
        glReadPixels(0, 0, kPage, kPage, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint8_t> pixels(size_t(kPage) * kPage * 2);
        // Keeps red and green from each RGBA texel: intensity (or 0) and alpha.
        for (size_t i = 0; i < size_t(kPage) * kPage; ++i)
        {
            pixels[i * 2] = rgba[i * 4];
            pixels[i * 2 + 1] = rgba[i * 4 + 1];
        }

        // Restores what the draw changed (framebuffer, blend, viewport). The state cache is
        // invalidated because these raw GL calls bypassed it.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        glDeleteProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        glEnable(GL_BLEND);
        glViewport(0, 0, kWidth, kHeight);
        engine::GL::invalidateStateCache();
        return pixels;
    }

    // Channel 1 is alpha and channel 0 is intensity, as packed by readPage.
    static int at(const std::vector<uint8_t>& pixels, int x, int y, int channel = 1)
    {
        return pixels[(size_t(y) * kPage + x) * 2 + channel];
    }

    test::TempDir m_dir;
};

TEST_F(FontAtlasTest, CellsGoInRowsOnePixelApart)
{
    const std::string path = test::SquareFont::write(m_dir, false, 60);
    // The font size is divided by the content scale, so the pixel size stays the same. Values in
    // points (U, V, width, height) then divide by s, while pixel values do not.
    for (float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        test::ContentScale contentScale(scale);
        AtlasHandle atlas = getAtlas(TTFConfig(path, int(test::SquareFont::kSize / scale)));
        ASSERT_TRUE(atlas);
        EXPECT_FLOAT_EQ(atlas->getLineHeight(), 20.0f);
        ASSERT_TRUE(atlas->prepareLetterDefinitions(u"AB A"));
        // prepareLetterDefinitions returns true only when a new letter was added.
        EXPECT_FALSE(atlas->prepareLetterDefinitions(u"BA")); // nothing new
        const float s = scale;
        // U, V, width, height in points; offsets and advance in pixels.
        expectLetter(letter(*atlas, 'A'), {0, 0, 12 / s, 12 / s, 1, 5, 0, true, 12});
        expectLetter(letter(*atlas, 'B'), {13 / s, 0, 8 / s, 16 / s, 3, 3, 0, true, 10});
        expectLetter(letter(*atlas, ' '), {0, 0, 0, 0, 0, 0, 0, true, 5});

        // The space took one pixel; squares of 12 follow 13 apart until the row is full.
        ASSERT_TRUE(atlas->prepareLetterDefinitions(extraCodes(60)));
        // A takes 0..12 plus a gap (13), B takes 13..21 plus a gap (22), and the space's one pixel
        // brings the next cell to 23.
        EXPECT_FLOAT_EQ(letter(*atlas, 0x4E00).U, 23 / s);
        // Letter 36 starts at 491. Letter 37 would start at 504 and, 12 wide, overrun a 512-pixel
        // row, so it wraps to the next row.
        EXPECT_FLOAT_EQ(letter(*atlas, 0x4E00 + 36).U, (23 + 36 * 13) / s);
        // The next row starts below the tallest cell of the first (B: 16 + 1).
        expectLetter(letter(*atlas, 0x4E00 + 37), {0, 17 / s, 12 / s, 12 / s, 1, 5, 0, true, 12});
        EXPECT_FLOAT_EQ(letter(*atlas, 0x4E00 + 38).U, 13 / s);
        EXPECT_FLOAT_EQ(letter(*atlas, 0x4E00 + 38).V, 17 / s);
    }
}

TEST_F(FontAtlasTest, FullPagesOpenTheNextAndReadBackAtTheirLetters)
{
    // 40 px squares at size 80: cells of 42, 11 a row, 11 rows a page.
    const std::string path = test::SquareFont::write(m_dir, false, 150);
    AtlasHandle atlas = getAtlas(TTFConfig(path, 80));
    ASSERT_TRUE(atlas);
    // The log records only between start and stop, so the counts below cover just this prepare
    // call.
    engine::detail::GLCallLog::start();
    ASSERT_TRUE(atlas->prepareLetterDefinitions(extraCodes(150)));
    engine::detail::GLCallLog::stop();
    ASSERT_EQ(atlas->getTextures().size(), 2u);
    // Cells pitch 43 (42 plus a 1 px gap), so 11 fit a row (473 px) and 11 rows fit a page. That
    // makes 121 letters (0..120) on page 0, and letter 121 opens page 1 at (0, 0).
    EXPECT_EQ(letter(*atlas, 0x4E00 + 120).textureID, 0);
    expectLetter(letter(*atlas, 0x4E00 + 121), {0, 0, 42, 42, 1, 23, 1, true, 48});
    // Each page uploads the rows it got, once.
    EXPECT_EQ(engine::detail::GLCallLog::count("glTexSubImage2D"), 2u);
    // Page 0 uploads its 11 rows of 43 (473 px); page 1 uploads the remaining 29 letters as 3 rows
    // (129 px).
    EXPECT_EQ(engine::detail::GLCallLog::count("glTexSubImage2D(0, 0, 512, 473)"), 1u);
    EXPECT_EQ(engine::detail::GLCallLog::count("glTexSubImage2D(0, 0, 512, 129)"), 1u);

    const std::vector<uint8_t> pages[2] = {readPage(atlas->getTexture(0)), readPage(atlas->getTexture(1))};
    long expectedSum[2] = {0, 0};
    for (int i = 0; i < 150; ++i)
    {
        const FontLetterDefinition def = letter(*atlas, char16_t(0x4E00 + i));
        const std::vector<uint8_t>& page = pages[def.textureID];
        // The 40 px square sits one pixel inside its 42 px cell. The checks cover its diagonal,
        // the column just right of it and the row just above it.
        const int u = int(def.U) + 1;
        const int v = int(def.V) + 1;
        ASSERT_LE(u + 41, kPage);
        ASSERT_LE(v + 41, kPage);
        for (int k = 0; k < 40; ++k)
        {
            EXPECT_EQ(at(page, u + k, v + k), 255) << "letter " << i;
            EXPECT_EQ(at(page, u + 40, v + k), 0) << "letter " << i;
            EXPECT_EQ(at(page, u + k, v - 1), 0) << "letter " << i;
        }
        expectedSum[def.textureID] += 40 * 40 * 255;
    }
    // The alpha sum must equal exactly 150 full 40 x 40 squares, split by page, so nothing else
    // was drawn on either page.
    for (int p = 0; p < 2; ++p)
    {
        long sum = 0;
        for (size_t i = 1; i < pages[p].size(); i += 2)
            sum += pages[p][i];
        EXPECT_EQ(sum, expectedSum[p]) << "page " << p << " holds only the letters";
    }
}

TEST_F(FontAtlasTest, UploadsOnlyTheRowsTouched)
{
    const std::string path = test::SquareFont::write(m_dir, false, 80);
    AtlasHandle atlas = getAtlas(TTFConfig(path, 20));
    ASSERT_TRUE(atlas);
    struct Step
    {
        std::u16string text;
        const char* upload;
    };
    // Row 0 is first 13 tall (A) and then 17 (B). A and B leave the next cell at 22, and 13 px
    // cells fit up to letter 37 of this batch, so letter 38 begins row 1 at V 17. That is why the
    // third upload spans 17 + 13 = 30 rows, and the fourth updates only row 1.
    const Step steps[] = {
        {u"A", "glTexSubImage2D(0, 0, 512, 13)"},
        {u"B", "glTexSubImage2D(0, 0, 512, 17)"},           // the row grows
        {extraCodes(38), "glTexSubImage2D(0, 0, 512, 30)"}, // the row is full and the next begun
        {extraCodes(1, 38), "glTexSubImage2D(0, 17, 512, 13)"},
        {u" ", nullptr}, // nothing drawn, nothing sent
    };
    for (const Step& step : steps)
    {
        engine::detail::GLCallLog::start();
        // The space returns true as a new letter but draws no cell, so no upload follows.
        ASSERT_TRUE(atlas->prepareLetterDefinitions(step.text));
        engine::detail::GLCallLog::stop();
        EXPECT_EQ(engine::detail::GLCallLog::count("glTexSubImage2D"), step.upload ? 1u : 0u);
        if (step.upload)
        {
            EXPECT_EQ(engine::detail::GLCallLog::count(step.upload), 1u) << step.upload;
        }
    }
}

TEST_F(FontAtlasTest, Gb2312FontsAreAskedForGb2312Codes)
{
    const std::string path = test::SquareFont::write(m_dir, true);
    AtlasHandle atlas = getAtlas(TTFConfig(path, 20));
    ASSERT_TRUE(atlas);
    // U+AC00 has no GB2312 code: it must not shift the codes after it.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"A\uAC00\u554AB"));
    EXPECT_FLOAT_EQ(letter(*atlas, 'A').width, 12); // code 65: the square
    EXPECT_FLOAT_EQ(letter(*atlas, 'B').width, 8);  // code 66: the tall glyph
    const FontLetterDefinition ah = letter(*atlas, u'\u554A');
    EXPECT_FLOAT_EQ(ah.width, 8); // code 0xB0A1: the tall glyph
    EXPECT_FLOAT_EQ(ah.height, 16);
    FontLetterDefinition none;
    // A letter with an invalid definition is reported as absent.
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'\uAC00', none));
    EXPECT_FALSE(atlas->prepareLetterDefinitions(u"\uAC00")); // known, if invalid
}

TEST_F(FontAtlasTest, CacheSharesAtlasesByKey)
{
    const std::string path = test::SquareFont::write(m_dir);
    struct KeyCase
    {
        TTFConfig config;
        std::string key;
    };
    const KeyCase keys[] = {
        {TTFConfig(path, 20), path + "20_outline_0"},
        {TTFConfig(path, 20, engine::GlyphCollection::DYNAMIC, nullptr, true), path + "df20_outline_0"},
        {TTFConfig(path, 20, engine::GlyphCollection::DYNAMIC, nullptr, true, 1), path + "20_outline_1"},
    };
    for (const KeyCase& k : keys)
        EXPECT_EQ(FontAtlasCache::makeTTFKey(k.config), k.key);

    FontAtlas* first = FontAtlasCache::getFontAtlasTTF(TTFConfig(path, 20));
    FontAtlas* second = FontAtlasCache::getFontAtlasTTF(TTFConfig(path, 20));
    ASSERT_TRUE(first);
    // The same key returns the same atlas, and each get adds one reference.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    AtlasHandle other = getAtlas(TTFConfig(path, 21));
    AtlasHandle outlined = getAtlas(TTFConfig(path, 20, engine::GlyphCollection::DYNAMIC, nullptr, false, 1));
    AtlasHandle field = getAtlas(TTFConfig(path, 20, engine::GlyphCollection::DYNAMIC, nullptr, true));
    ASSERT_TRUE(other && outlined && field);
    EXPECT_NE(other.get(), first);
    EXPECT_NE(outlined.get(), first);
    EXPECT_NE(field.get(), first);
    EXPECT_EQ(first->getTexture(0)->getPixelFormat(), engine::Texture2D::PixelFormat::A8);
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), engine::Texture2D::PixelFormat::AI88);
    // With outline 1 the line height grows by 2, one pixel above and one below. Outline pages use
    // AI88 to hold two channels.
    EXPECT_FLOAT_EQ(outlined->getLineHeight(), first->getLineHeight() + 2);
    // All four atlases come from one file and share a single font-data entry.
    EXPECT_EQ(engine::FontFreeType::getFontDataCacheSize(), 1u);

    const uint32_t firstId = first->getObjectId();
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(first));
    // After the last release the cache drops the atlas, so the next request builds a new object
    // with a new id.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(second)); // the last one: gone
    AtlasHandle fresh = getAtlas(TTFConfig(path, 20));
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh->getObjectId(), firstId);
    EXPECT_EQ(fresh->getReferenceCount(), 1u);

    // Atlases the cache does not hold.
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
    engine::FontFreeType* font =
        engine::FontFreeType::create(path, 20, engine::GlyphCollection::DYNAMIC, nullptr, false, 0);
    ASSERT_TRUE(font);
    engine::RefPtr<FontAtlas> uncached = engine::RefPtr<FontAtlas>::adopt(font->createFontAtlas());
    // An atlas built straight from the font was never in the cache: releasing it returns false and
    // leaves its count alone.
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(uncached.get()));
    EXPECT_EQ(uncached->getReferenceCount(), 1u);
}

TEST_F(FontAtlasTest, BadFontsCacheNothing)
{
    for (const std::string& path : test::writeBadFonts(m_dir))
    {
        SCOPED_TRACE(path);
        test::LogCapture log;
        EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(TTFConfig(path, 20)), nullptr);
        // Each bad font must log exactly one problem and leave no font data behind.
        EXPECT_EQ(log.problems().size(), 1u);
        EXPECT_EQ(engine::FontFreeType::getFontDataCacheSize(), 0u);
    }
    // Nothing was stored: the same requests fail (and log) again.
    test::LogCapture log;
    // A second request for the same failing file logs again, which shows failures are not cached.
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(TTFConfig(m_dir.file("noise.ttf"), 20)), nullptr);
    EXPECT_EQ(log.problems().size(), 1u);
}

TEST_F(FontAtlasTest, DistanceFieldGlyphsTakeTheirSpread)
{
    const std::string path = test::SquareFont::write(m_dir);
    AtlasHandle atlas = getAtlas(TTFConfig(path, 20, engine::GlyphCollection::DYNAMIC, nullptr, true));
    ASSERT_TRUE(atlas);
    // The repeated A adds no second cell.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"AA"));
    // Padding 6 and edge 2 around the 10 px square.
    expectLetter(letter(*atlas, 'A'), {0, 0, 18, 18, 4, 2, 0, true, 12});
    const std::vector<uint8_t> page = readPage(atlas->getTexture(0));
    // The 16 x 16 field is copied one pixel in; the square sits 3 pixels inside it, the field around it.
    for (int y = 0; y < 20; ++y)
    {
        for (int x = 0; x < 20; ++x)
        {
            const int value = at(page, x, y);
            // The field fills pixels 1..16, and the 10 px square covers 4..13. Outside the field
            // the page is empty. Inside the square the field reads at least 128, and in the ring
            // between them it falls strictly between 0 and 128.
            const bool inField = x >= 1 && x < 17 && y >= 1 && y < 17;
            const bool inGlyph = x >= 4 && x < 14 && y >= 4 && y < 14;
            if (!inField)
            {
                EXPECT_EQ(value, 0) << x << ", " << y;
            }
            else if (inGlyph)
            {
                EXPECT_GE(value, 128) << x << ", " << y;
            }
            else
            {
                EXPECT_GT(value, 0) << x << ", " << y;
                EXPECT_LT(value, 128) << x << ", " << y;
            }
        }
    }
}

TEST_F(FontAtlasTest, OutlinePagesCarryOutlineAndGlyph)
{
    const std::string path = test::SquareFont::write(m_dir);
    AtlasHandle atlas = getAtlas(TTFConfig(path, 20, engine::GlyphCollection::DYNAMIC, nullptr, false, 2));
    ASSERT_TRUE(atlas);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"A"));
    const FontLetterDefinition def = letter(*atlas, 'A');
    expectLetter(def, {0, 0, 16, 16, -1, 5, 0, true, 12});
    const std::vector<uint8_t> page = readPage(atlas->getTexture(0));
    // The 14 px outline box one pixel in, the square two further.
    EXPECT_EQ(at(page, 8, 8, 0), 255);
    EXPECT_EQ(at(page, 8, 8, 1), 255);
    EXPECT_EQ(at(page, 1, 8, 0), 255);
    EXPECT_EQ(at(page, 1, 8, 1), 0);
    EXPECT_EQ(at(page, 0, 8, 0), 0);
}

TEST_F(FontAtlasTest, GlyphsLargerThanAPageKeepOnlyTheirAdvance)
{
    struct Case
    {
        const char* name;
        bool distanceField;
        int outline;
    };
    for (const Case& c : {Case{"plain", false, 0}, Case{"outline 2", false, 2}, Case{"distance field", true, 0}})
    {
        SCOPED_TRACE(c.name);
        // Resetting the log-once state lets each case log afresh. A count of 1 with both A and W
        // oversize shows the message is logged once.
        engine::resetLogOnce();
        test::LogCapture log;
        AtlasHandle atlas = getAtlas(
            TTFConfig(test::kDejaVuSans, 1000, engine::GlyphCollection::DYNAMIC, nullptr, c.distanceField, c.outline));
        ASSERT_TRUE(atlas);
        ASSERT_TRUE(atlas->prepareLetterDefinitions(u"AW."));
        for (char16_t ch : {u'A', u'W'})
        {
            const FontLetterDefinition def = letter(*atlas, ch);
            EXPECT_FLOAT_EQ(def.width, 0);
            EXPECT_FLOAT_EQ(def.height, 0);
            // Oversize letters keep a valid definition with an empty cell, so text still advances
            // past them.
            EXPECT_GT(def.xAdvance, 500);
        }
        // A small glyph of the same size still fits.
        const FontLetterDefinition dot = letter(*atlas, '.');
        EXPECT_GT(dot.width, 0);
        EXPECT_LE(dot.U + dot.width, kPage);
        EXPECT_LE(dot.V + dot.height, kPage);
        EXPECT_EQ(atlas->getTextures().size(), 1u);
        EXPECT_EQ(log.count("larger than a 512x512 page"), 1u);
    }
}

TEST_F(FontAtlasTest, ThousandsOfCjkCharactersStayInsideTheirPages)
{
    struct Case
    {
        const char* name;
        int count;
        bool distanceField;
        int outline;
    };
    // Distance fields and outlines copy more than the glyph's box: they must still stay on their page.
    const Case cases[] = {{"plain", 20000, false, 0}, {"distance field", 500, true, 0}, {"outline 2", 1500, false, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Distance fields and outlines write beyond the glyph's box, so bounds are checked for
        // those modes too, not just plain glyphs.
        AtlasHandle atlas = getAtlas(
            TTFConfig(test::kMicroHei, 32, engine::GlyphCollection::DYNAMIC, nullptr, c.distanceField, c.outline));
        ASSERT_TRUE(atlas);
        const std::u16string text = extraCodes(c.count);
        ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
        const int pages = int(atlas->getTextures().size());
        EXPECT_GT(pages, 1);
        int drawn = 0;
        for (char16_t ch : text)
        {
            FontLetterDefinition def;
            ASSERT_TRUE(atlas->getLetterDefinitionForChar(ch, def)) << int(ch);
            ASSERT_LT(def.textureID, pages);
            ASSERT_LE(def.U + def.width, kPage);
            ASSERT_LE(def.V + def.height, kPage);
            drawn += def.width > 0;
        }
        // Up to a tenth of the letters may end up with no drawn cell.
        EXPECT_GT(drawn, c.count * 9 / 10);
    }
}

TEST_F(FontAtlasTest, CollectionsArePreparedWhenTheAtlasIsMade)
{
    struct Case
    {
        engine::GlyphCollection glyphs;
        const char* custom;
        std::u16string present;
        std::u16string absent;
    };
    // Each collection's letters are prepared when the atlas is made. DYNAMIC prepares none, NEHE
    // stops short of U+00E9, ASCII stops short of U+00FF, and CUSTOM holds only its custom text.
    const Case cases[] = {
        {engine::GlyphCollection::DYNAMIC, nullptr, u"", u"A "},
        {engine::GlyphCollection::NEHE, nullptr, u" A~", u"\u00E9"},
        {engine::GlyphCollection::ASCII, nullptr, u" A~\u00A1\u00E9\u00FE", u"\u00FF"},
        {engine::GlyphCollection::CUSTOM, "\xE4\xBD\xA0\xE5\xA5\xBD", u"\u4F60\u597D", u"A"},
    };
    for (const Case& c : cases)
    {
        AtlasHandle atlas = getAtlas(TTFConfig(test::kMicroHei, 16, c.glyphs, c.custom));
        ASSERT_TRUE(atlas);
        FontLetterDefinition def;
        for (char16_t ch : c.present)
            EXPECT_TRUE(atlas->getLetterDefinitionForChar(ch, def)) << int(ch);
        for (char16_t ch : c.absent)
            EXPECT_FALSE(atlas->getLetterDefinitionForChar(ch, def)) << int(ch);
    }
}
