/*
 * Tests for bitmap fonts built from text or binary BMFont description files, for the font atlases
 * built from them, and for fixed-cell character maps. Each test writes its own font files into the
 * fixture's directory through the bitmap font helpers, then checks the parsed configuration, the
 * atlas letter definitions, or the pixels and draw calls of rendered labels. The shared caches
 * (the autorelease pool and the FNT configuration cache) are emptied after every test, so each
 * test starts with nothing loaded.
 */
#include "engine/text/FontFNT.h"

#include "engine/core/PoolManager.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontAtlasCache.h"
#include "engine/text/FontCharMap.h"
#include "engine/text/Label.h"

#include "scene/RenderFixture.h"
#include "support/LogCapture.h"
#include "text/BitmapFontFixtures.h"

#include <gtest/gtest.h>

#include <string>

using engine::BMFontConfiguration;
using engine::FontAtlas;
using engine::FontAtlasCache;
using engine::FontLetterDefinition;
using engine::Label;
using engine::Vec2;

class FontFNTTest : public test::RenderFixture
{
protected:
    void TearDown() override
    {
        // Logging stops first so calls made while the fixture tears down are not recorded.
        engine::detail::GLCallLog::stop();
        RenderFixture::TearDown();
        // Clearing the pool releases the labels, configurations and atlases the test autoreleased
        // before the configuration cache is purged. Purging keeps the cached configuration count
        // at zero at the start of the next test, which PurgeEmptiesTheConfigurationCache relies
        // on.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::FontFNT::purgeCachedData();
    }

    /// Draws `labels` at (2, 2 + 20 i) and returns the frame's pixels, bottom row first.
    std::vector<uint8_t> render(const std::vector<Label*>& labels)
    {
        // The labels are added to a fresh scene; label i sits 20 pixels above label i - 1, so with
        // bottom-first rows, label 0 inks rows [0, 20), label 1 rows [20, 40) and so on.
        engine::Scene* scene = runScene();
        for (size_t i = 0; i < labels.size(); ++i)
        {
            labels[i]->setAnchorPoint(Vec2(0.0f, 0.0f));
            labels[i]->setPosition(Vec2(2.0f, 2.0f + 20.0f * float(i)));
            scene->addChild(labels[i]);
        }
        frame();
        return readPixels();
    }

    /// The columns [first, last] holding ink (red above 127) in the rows [y0, y1); (-1, -1) when none.
    static std::pair<int, int> inkColumns(const std::vector<uint8_t>& pixels, int y0, int y1)
    {
        // Starts at (-1, -1); the first inked pixel sets both ends, and later pixels can only
        // widen the range.
        std::pair<int, int> columns(-1, -1);
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (pixels[(size_t(y) * kWidth + x) * 4] > 127)
                {
                    if (columns.first < 0 || x < columns.first)
                        columns.first = x;
                    columns.second = std::max(columns.second, x);
                }
        return columns;
    }
};

TEST_F(FontFNTTest, TextAndBinaryFormsGiveTheSameConfiguration)
{
    // Both encodings of one spec must parse to the same values, so every check below runs once for
    // each.
    for (bool binary : {false, true})
    {
        SCOPED_TRACE(binary ? "binary" : "text");
        test::FntSpec spec;
        // Three pairs, including a letter kerned against itself (65, 65), so the kerning map keeps
        // ordered pairs apart.
        spec.kernings = {{65, 86, -2}, {86, 65, 1}, {65, 65, 3}};
        const std::string path = test::writeFnt(dir, binary ? "b.fnt" : "t.fnt", spec, binary);
        BMFontConfiguration* config = BMFontConfiguration::create(path);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->getPadding().top, 1);
        EXPECT_EQ(config->getPadding().right, 2);
        EXPECT_EQ(config->getPadding().bottom, 3);
        EXPECT_EQ(config->getPadding().left, 4);
        EXPECT_EQ(config->getCommonHeight(), 10);
        EXPECT_EQ(config->getAtlasName(), dir.file("page.png"));
        ASSERT_EQ(config->getCharacters().size(), 2u);
        // Characters keep file order; index 1 is 'V' (id 86).
        const engine::BMFontCharacter& v = config->getCharacters()[1];
        EXPECT_EQ(v.id, 86u);
        EXPECT_EQ(v.x, 8.0f);
        EXPECT_EQ(v.width, 4.0f);
        EXPECT_EQ(v.height, 8.0f);
        EXPECT_EQ(v.yOffset, 1);
        EXPECT_EQ(v.xAdvance, 6);
        EXPECT_EQ(config->getCharacterSet().size(), 2u);
        // Three pairs: a binary block of 30 bytes.
        EXPECT_EQ(config->getKerning().size(), 3u);
        EXPECT_EQ(config->getKerning().at(BMFontConfiguration::kerningKey(65, 86)), -2);
    }
}

TEST_F(FontFNTTest, TextLastLineWithoutLineFeedIsRead)
{
    test::FntSpec spec;
    // The file ends right after the last kerning line; that pair must still be parsed.
    spec.finalLineFeed = false;
    BMFontConfiguration* config = BMFontConfiguration::create(test::writeFnt(dir, "t.fnt", spec, false));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getKerning().count(BMFontConfiguration::kerningKey(65, 86)), 1u);
}

TEST_F(FontFNTTest, IdsOverSixteenBitsLandOnTheirLowBits)
{
    test::FntSpec spec;
    // Id 65536 + 65 keeps only its low 16 bits, so it becomes 'A' (65).
    spec.chars = {{65536 + 65, 0, 0, 4, 8, 0, 1, 6}, {86, 8, 0, 4, 8, 0, 1, 6}};
    // Both ids are cut the same way: the pair becomes (65, 86), so "AVA" kerns -2 only before V,
    // and the V-to-A pair has no entry.
    spec.kernings = {{65536 + 65, 65536 * 3 + 86, -2}};
    for (bool binary : {false, true})
    {
        SCOPED_TRACE(binary ? "binary" : "text");
        const std::string path = test::writeFnt(dir, binary ? "b.fnt" : "t.fnt", spec, binary);
        FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(path);
        ASSERT_NE(atlas, nullptr);
        FontLetterDefinition def;
        EXPECT_TRUE(atlas->getLetterDefinitionForChar(u'A', def));
        EXPECT_EQ(def.xAdvance, 6);
        const std::vector<int> kerning = atlas->getFont()->getHorizontalKerningForTextUTF16(u"AVA");
        EXPECT_EQ(kerning, (std::vector<int>{0, -2, 0}));
        FontAtlasCache::releaseFontAtlas(atlas);
    }
}

TEST_F(FontFNTTest, GlyphsOffThePageAndOtherPagesAreDroppedAndLogged)
{
    test::FntSpec spec;
    spec.secondPage = true;
    // 30 + 4 = 34 exceeds the page width of 32.
    spec.chars.push_back({66, 30, 0, 4, 8, 0, 1, 6});    // runs past the 32-pixel page
    spec.chars.push_back({67, 0, 0, 4, 8, 0, 1, 6, 1});  // on page 1
    // 10 + 8 = 18 exceeds the page height of 16; together with B these are the two glyphs counted
    // outside the page.
    spec.chars.push_back({68, 0, 10, 4, 8, 0, 1, 6, 0}); // runs past the 16-pixel page
    test::LogCapture log;
    const std::string path = test::writeFnt(dir, "t.fnt", spec, false);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(path);
    ASSERT_NE(atlas, nullptr);
    // The last page line names another image: page 0's is kept.
    EXPECT_EQ(BMFontConfiguration::load(path)->getAtlasName(), dir.file("page.png"));
    FontLetterDefinition def;
    EXPECT_TRUE(atlas->getLetterDefinitionForChar(u'A', def));
    for (char16_t dropped : {u'B', u'C', u'D'})
        EXPECT_FALSE(atlas->getLetterDefinitionForChar(dropped, def)) << char(dropped);
    EXPECT_TRUE(log.contains("page 1 ignored", engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("1 characters on pages other than 0 dropped", engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("2 glyphs outside", engine::LogLevel::Warning));
    FontAtlasCache::releaseFontAtlas(atlas);
}

TEST_F(FontFNTTest, BadFilesGiveNoFontAndNoLabel)
{
    test::FntSpec spec;
    const std::string binary = test::fntBinary(spec);
    // Dropping the last 10 bytes cuts the last block short; a configuration and a label still
    // result, from the blocks read before it.
    std::string pastTheEnd = binary.substr(0, binary.size() - 10); // the kerning block is cut short
    std::string unboundedName = "BMF\x03";
    test::putBlock(unboundedName, 3, "page.png"); // no NUL: the block ends the name
    std::string charsPastEnd = "BMF\x03";
    // A block whose two bytes give the line height field only.
    test::putBlock(charsPastEnd, 2, std::string("\x0a\x00", 2));
    // A fourth block whose declared length, written as four little-endian bytes, is far larger
    // than the 40 bytes that follow.
    charsPastEnd += char(4);
    test::putLe(charsPastEnd, 1000, 4);
    charsPastEnd += std::string(40, 'x');
    struct Case
    {
        const char* name;
        std::string bytes;
        // Whether BMFontConfiguration::create should return a configuration; a label additionally
        // needs characters, a line height, a page and a readable image.
        bool configuration;
        bool label;
    };
    const Case cases[] = {
        {"empty", "", false, false},
        {"nul first", std::string("\0info face", 10), false, false},
        {"no characters", "common lineHeight=10\npage id=0 file=\"page.png\"\n", true, false},
        {"no line height", "page id=0 file=\"page.png\"\nchar id=65 x=0 y=0 width=4 height=8\n", true, false},
        {"no page", "common lineHeight=10\nchar id=65 x=0 y=0 width=4 height=8\n", true, false},
        {"missing image", "common lineHeight=10\npage id=0 file=\"gone.png\"\nchar id=65 width=4\n", true, false},
        {"binary block past the end", pastTheEnd, true, true},
        {"binary unbounded name", unboundedName, true, false},
        {"binary characters past the end", charsPastEnd, true, false},
        {"binary header only", "BMF", true, false},
    };
    // The page image the text cases name; "gone.png" is never written, so that case has a
    // configuration but no label.
    test::writeBytes(dir.file("page.png"), test::whitePng(32, 16));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        const std::string path = dir.file(std::string(c.name) + ".fnt");
        test::writeBytes(path, c.bytes);
        BMFontConfiguration* config = BMFontConfiguration::create(path);
        EXPECT_EQ(config != nullptr, c.configuration);
        Label* label = Label::createWithBMFont(path, "AV");
        EXPECT_EQ(label != nullptr, c.label);
        if (!c.label)
        {
            // Every refused label must leave at least one logged problem.
            EXPECT_FALSE(log.problems().empty()) << "no warning";
        }
    }
    // The unbounded name is exactly the block's bytes.
    EXPECT_EQ(BMFontConfiguration::create(dir.file("binary unbounded name.fnt"))->getAtlasName(), dir.file("page.png"));
    // A missing file gives no label either.
    test::LogCapture log;
    EXPECT_EQ(Label::createWithBMFont(dir.file("missing.fnt"), "A"), nullptr);
    EXPECT_TRUE(log.contains("BMFont", engine::LogLevel::Warning));
}

TEST_F(FontFNTTest, KerningMovesTheSecondLetterLeft)
{
    test::FntSpec plain;
    plain.kernings.clear();
    // A different page name for the unkerned copy.
    plain.page = "plain.png";
    const std::string kerned = test::writeFnt(dir, "kerned.fnt", test::FntSpec(), false);
    const std::string unkerned = test::writeFnt(dir, "plain.fnt", plain, false);
    Label* av = Label::createWithBMFont(kerned, "AV");
    Label* avPlain = Label::createWithBMFont(unkerned, "AV");
    Label* va = Label::createWithBMFont(kerned, "VA");
    ASSERT_TRUE(av && avPlain && va);
    const std::vector<uint8_t> pixels = render({av, avPlain, va});
    // Each label's ink is searched in its own 20-row band.
    const auto kernedInk = inkColumns(pixels, 0, 20);
    const auto plainInk = inkColumns(pixels, 20, 40);
    const auto vaInk = inkColumns(pixels, 40, 60);
    // A at the pen (2), V one advance (6) later: its ink ends at 2 + 6 + 4 - 1.
    EXPECT_EQ(plainInk, std::make_pair(2, 11));
    // The A-V pair kerns -2, so V starts at 6 and its ink ends at 9.
    EXPECT_EQ(kernedInk, std::make_pair(2, 9));
    // The reverse order draws as wide as the unkerned AV: kerning is looked up by ordered pair,
    // and the expectation shows no kerning for V followed by A.
    EXPECT_EQ(vaInk, std::make_pair(2, 11));
}

TEST_F(FontFNTTest, LabelsOfOneFontDrawInOneBatch)
{
    const std::string path = test::writeFnt(dir, "t.fnt", test::FntSpec(), false);
    Label* first = Label::createWithBMFont(path, "AVA");
    Label* second = Label::createWithBMFont(path, "VV");
    ASSERT_TRUE(first && second);
    // Both labels come from one path and share one atlas, which is what lets them batch.
    EXPECT_EQ(first->getFontAtlas(), second->getFontAtlas());
    // The first frame builds the scene; drawing is logged only from the next frame on.
    render({first, second});
    engine::detail::GLCallLog::start();
    frame();
    EXPECT_EQ(engine::detail::GLCallLog::count("glDrawElements"), 1u);
    // A shadow takes the label out of the batch: its own draw, shadow pass and main pass.
    second->enableShadow();
    engine::detail::GLCallLog::start();
    frame();
    EXPECT_EQ(engine::detail::GLCallLog::count("glDrawElements"), 3u);
    // Removing the shadow brings the label back into the shared batch: one draw again.
    second->disableEffect(engine::LabelEffect::SHADOW);
    engine::detail::GLCallLog::start();
    frame();
    EXPECT_EQ(engine::detail::GLCallLog::count("glDrawElements"), 1u);
}

TEST_F(FontFNTTest, ImageOffsetJoinsTheKeyAndMovesTheRectangles)
{
    const std::string path = test::writeFnt(dir, "t.fnt", test::FntSpec(), false);
    FontAtlas* plain = FontAtlasCache::getFontAtlasFNT(path);
    // A non-zero image offset gives another cache key, so another atlas; the same path with no
    // offset returns the first atlas again.
    FontAtlas* shifted = FontAtlasCache::getFontAtlasFNT(path, Vec2(8.0f, 0.0f));
    FontAtlas* again = FontAtlasCache::getFontAtlasFNT(path);
    ASSERT_TRUE(plain && shifted);
    EXPECT_NE(plain, shifted);
    EXPECT_EQ(plain, again);
    // A zero offset adds "0" to the path to form the key.
    EXPECT_EQ(FontAtlasCache::makeFNTKey(path, Vec2::ZERO), path + "0");
    FontLetterDefinition a, b;
    plain->getLetterDefinitionForChar(u'A', a);
    shifted->getLetterDefinitionForChar(u'A', b);
    // The offset moves each letter's rectangle in the texture: U shifts by 8.
    EXPECT_EQ(b.U, a.U + 8.0f);
    for (FontAtlas* atlas : {plain, shifted, again})
        FontAtlasCache::releaseFontAtlas(atlas);
}

TEST_F(FontFNTTest, PurgeEmptiesTheConfigurationCache)
{
    const std::string path = test::writeFnt(dir, "t.fnt", test::FntSpec(), false);
    Label* label = Label::createWithBMFont(path, "A");
    ASSERT_NE(label, nullptr);
    // Creating the label loaded and cached one configuration.
    EXPECT_EQ(engine::FontFNT::getCachedConfigurationCount(), 1);
    engine::FontFNT::purgeCachedData();
    EXPECT_EQ(engine::FontFNT::getCachedConfigurationCount(), 0);
    // The label's font keeps its own reference.
    EXPECT_EQ(label->getContentSize().width, 4.0f);
}

// --- character maps -----------------------------------------------------------------------------------------

TEST_F(FontFNTTest, CharacterMapPlistCutsTheImageInCells)
{
    // 256 by 96 pixels in 16 by 24 cells: 16 columns and 4 rows, 64 cells, so the characters 32 to
    // 95 are mapped.
    test::writeBytes(dir.file("grid.png"), test::whitePng(256, 96));
    test::writeBytes(dir.file("grid.plist"),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>textureFilename</key><string>grid.png</string>"
                     "<key>itemWidth</key><integer>16</integer><key>itemHeight</key><integer>24</integer>"
                     "<key>firstChar</key><integer>32</integer></dict></plist>\n");
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(dir.file("grid.plist"));
    ASSERT_NE(atlas, nullptr);
    FontLetterDefinition def;
    // 31 is below the first character and 96 (32 + 64) is one past the last cell.
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(31, def));
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(32 + 64, def));
    // Cell 17 is row 17 / 16 = 1, column 17 % 16 = 1, so its rectangle starts at (16, 24).
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(32 + 17, def)); // row 1, column 1
    EXPECT_EQ(def.U, 16.0f);
    EXPECT_EQ(def.V, 24.0f);
    EXPECT_EQ(def.width, 16.0f);
    EXPECT_EQ(def.xAdvance, 16);
    EXPECT_EQ(atlas->getLineHeight(), 24.0f);
    FontAtlasCache::releaseFontAtlas(atlas);

    Label* label = Label::create();
    ASSERT_TRUE(label->setCharMap(dir.file("grid.plist")));
    label->setString("!!!");
    EXPECT_EQ(label->getLabelType(), Label::LabelType::CHARMAP);
    // Three cells of 16 by 24: 48 by 24.
    EXPECT_EQ(label->getContentSize(), engine::Size(48.0f, 24.0f));
}

TEST_F(FontFNTTest, CharacterMapItemSizesBelowOneGiveNothing)
{
    test::writeBytes(dir.file("grid.png"), test::whitePng(64, 32));
    engine::Texture2D* texture = director->getTextureCache()->addImage(dir.file("grid.png"));
    ASSERT_NE(texture, nullptr);
    test::LogCapture log;
    // A zero width, a zero height and a negative width, each refused through the texture, the
    // image path and the label.
    for (auto size : {std::make_pair(0, 8), std::make_pair(8, 0), std::make_pair(-4, 8)})
    {
        EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(texture, size.first, size.second, 48), nullptr);
        EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(dir.file("grid.png"), size.first, size.second, 48), nullptr);
        Label* label = Label::create();
        EXPECT_FALSE(label->setCharMap(texture, size.first, size.second, 48));
        // A refused character map leaves the label at its default type.
        EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    }
    EXPECT_TRUE(log.contains("refused", engine::LogLevel::Warning));
    Label* label = Label::create();
    // 64 by 32 in 8 by 16 cells gives 16 characters starting at '0'.
    ASSERT_TRUE(label->setCharMap(texture, 8, 16, '0'));
    label->setString("0123456789");
    // Ten cells 8 pixels wide: 80 by 16.
    EXPECT_EQ(label->getContentSize(), engine::Size(80.0f, 16.0f));
}
