/*
 * Tests how SpriteFrameCache turns plist sprite sheets into frames: per-format rects, offsets,
 * rotation and original sizes, point conversion, aliases, load-once behaviour, texture path
 * lookup, failures and nine-patch insets, plus direct tests of NinePatchImageParser and
 * AnimationCache. The fixture points FileUtils at a temporary directory and installs its own
 * TextureCache in a render context that stays current while the fixture lives. Each test writes
 * its PNG and plist files into that directory before calling addSpriteFramesWithFile, because the
 * cache reads them during that call. TearDown destroys the caches before releasing the texture
 * cache and restoring the search paths.
 */
#include "engine/renderer/SpriteFrameCache.h"

#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Animation.h"
#include "engine/renderer/AnimationCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/NinePatchImageParser.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include "RendererTest.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/MathPrinters.h"
#include "support/SheetFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Value;
using engine::ValueMap;
using engine::Vec2;

namespace
{

// Fixture whose sheets and textures live only in its own temporary directory, so bare names such
// as "sheet.plist" resolve there and nothing leaks between tests.
class SpriteFrameCacheTest : public test::RendererTest
{
protected:
    void SetUp() override
    {
        test::RendererTest::SetUp();
        m_files = engine::FileUtils::getInstance();
        m_savedSearchPaths = m_files->getSearchPaths();
        // The saved paths are put back in TearDown; only the temporary directory is searched while
        // the test runs.
        m_files->setSearchPaths({m_dir.path()});
        m_textures = engine::RefPtr<engine::TextureCache>::adopt(new engine::TextureCache());
        // The frames' textures come through this context, so they land in a TextureCache the
        // fixture owns and drops in TearDown.
        m_context.textureCache = m_textures.get();
    }
    void TearDown() override
    {
        // Singletons go first so no cached frame or animation outlives the texture cache released
        // below.
        SpriteFrameCache::destroyInstance();
        engine::AnimationCache::destroyInstance();
        // waitForQuit runs before the last reference is dropped.
        m_textures->waitForQuit();
        m_textures = nullptr;
        m_files->setSearchPaths(m_savedSearchPaths);
        test::RendererTest::TearDown();
    }

    // Writes a PNG (64 x 64 by default) with red = x and green = y and returns its path; tests
    // check only the size, so 16 and 32 wide files show which texture a sheet picked.
    std::string png(const std::string& name, int width = 64, int height = 64)
    {
        return test::writeRgbaPng(m_dir.file(name), width, height,
                                  [](int x, int y) { return Color4B(uint8_t(x), uint8_t(y), 0, 255); });
    }

    // After destroyInstance this returns a fresh, empty cache, which the looping tests use to
    // start each case clean.
    static SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }

    test::TempDir m_dir;
    engine::FileUtils* m_files = nullptr;
    std::vector<std::string> m_savedSearchPaths;
    engine::RefPtr<engine::TextureCache> m_textures;
    // Declared after m_textures, so the context is torn down before the texture cache it points
    // at.
    test::ScopedRenderContext m_context;
};

// One sheet dictionary with the values, in pixels, expected for its "hero.png" frame.
struct FormatCase
{
    const char* name;
    ValueMap sheet;
    Rect rectInPixels;
    bool rotated;
    Vec2 offset;
    Size originalSize;
};

// A format 0 sheet: plain numeric fields and no metadata. The negative "originalWidth" of -40 is
// expected back as 40 in Size(40, 24).
ValueMap format0Sheet()
{
    ValueMap frame;
    frame["x"] = Value(2.0f);
    frame["y"] = Value(4.0f);
    frame["width"] = Value(30.0f);
    frame["height"] = Value(20.0f);
    frame["offsetX"] = Value(1.5f);
    frame["offsetY"] = Value(-2.0f);
    frame["originalWidth"] = Value(-40);
    frame["originalHeight"] = Value(24);
    ValueMap frames;
    frames["hero.png"] = Value(frame);
    ValueMap dictionary;
    dictionary["frames"] = Value(frames); // no metadata: format 0
    return dictionary;
}

// A format 3 sheet whose "textureRect" size (99 x 99) must be ignored and whose aliases "a" and
// "b" must reach the frame.
ValueMap format3Sheet()
{
    ValueMap frame;
    frame["spriteSize"] = Value("{30,20}");
    frame["spriteOffset"] = Value("{3,-1}");
    frame["spriteSourceSize"] = Value("{36,22}");
    frame["textureRect"] = Value("{{5,6},{99,99}}");
    frame["textureRotated"] = Value(true);
    frame["aliases"] = Value(engine::ValueVector{Value("a"), Value("b")});
    ValueMap frames;
    frames["hero.png"] = Value(frame);
    return test::sheet(frames, 3);
}

// Every format reads the same "hero.png" entry; the cases differ in which fields count and whether
// rotation is honoured.
TEST_F(SpriteFrameCacheTest, SheetFormatsGiveTheirRectsOffsetsRotationAndSizes)
{
    ValueMap format1Frames;
    format1Frames["hero.png"] = Value(test::sheetFrame("{{2,4},{30,60}}", "{1,2}", "{32,64}", true));
    ValueMap format2Frames;
    format2Frames["hero.png"] = Value(test::sheetFrame("{{2,4},{30,60}}", "{1,2}", "{32,64}", true));

    const FormatCase cases[] = {
        {"format 0", format0Sheet(), Rect(2, 4, 30, 20), false, Vec2(1.5f, -2.0f), Size(40, 24)},
        // Format 1 is never rotated, whatever the entry says.
        {"format 1", test::sheet(format1Frames, 1), Rect(2, 4, 30, 60), false, Vec2(1, 2), Size(32, 64)},
        {"format 2", test::sheet(format2Frames, 2), Rect(2, 4, 30, 60), true, Vec2(1, 2), Size(32, 64)},
        // Only the origin of "textureRect" counts; the size is "spriteSize".
        {"format 3", format3Sheet(), Rect(5, 6, 30, 20), true, Vec2(3, -1), Size(36, 22)},
    };
    for (const FormatCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without a fresh cache the first case's "hero.png" would be kept, since the first sheet
        // loaded keeps a name.
        SpriteFrameCache::destroyInstance();
        // c.name[7] is the digit after "format ", e.g. "format 2" gives sheet2.plist and
        // sheet2.png, so each case reads its own file.
        const std::string name = std::string("sheet") + c.name[7] + ".plist";
        png(std::string("sheet") + c.name[7] + ".png");
        test::writePlist(m_dir.file(name), c.sheet);
        cache()->addSpriteFramesWithFile(name);
        SpriteFrame* frame = cache()->getSpriteFrameByName("hero.png");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getRectInPixels(), c.rectInPixels);
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_EQ(frame->getOffsetInPixels(), c.offset);
        EXPECT_EQ(frame->getOriginalSizeInPixels(), c.originalSize);
        ASSERT_NE(frame->getTexture(), nullptr);
        // All four sheets use the default 64 x 64 PNG.
        EXPECT_EQ(frame->getTexture()->getPixelsWide(), 64);
    }
}

// Point values are the pixel values divided by 2: rect (2,4,30,60) gives (1,2,15,30), offset (4,2)
// gives (2,1) and size 32 x 64 gives 16 x 32.
TEST_F(SpriteFrameCacheTest, PointsDivideByTheContentScaleFactor)
{
    m_context.contentScaleFactor = 2.0f;
    ValueMap frames;
    frames["hero.png"] = Value(test::sheetFrame("{{2,4},{30,60}}", "{4,2}", "{32,64}", true));
    png("sheet.png");
    test::writePlist(m_dir.file("sheet.plist"), test::sheet(frames, 2));
    cache()->addSpriteFramesWithFile("sheet.plist");
    SpriteFrame* frame = cache()->getSpriteFrameByName("hero.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getRectInPixels(), Rect(2, 4, 30, 60));
    EXPECT_EQ(frame->getRect(), Rect(1, 2, 15, 30));
    EXPECT_EQ(frame->getOffset(), Vec2(2, 1));
    EXPECT_EQ(frame->getOriginalSize(), Size(16, 32));
}

TEST_F(SpriteFrameCacheTest, AliasesReachTheirFrame)
{
    png("heroes.png");
    test::writePlist(m_dir.file("heroes.plist"), format3Sheet());
    cache()->addSpriteFramesWithFile("heroes.plist");
    SpriteFrame* hero = cache()->getSpriteFrameByName("hero.png");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("a"), hero);
    EXPECT_EQ(cache()->getSpriteFrameByName("b"), hero);
    // An unknown alias and a name differing only in case both miss: lookup is by exact string.
    EXPECT_EQ(cache()->getSpriteFrameByName("c"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("HERO.png"), nullptr);
}

// A name already in the cache is not replaced by a later sheet, and a plist that loaded once is
// skipped even after its file changes.
TEST_F(SpriteFrameCacheTest, FirstSheetKeepsANameAndASheetIsReadOnce)
{
    png("one.png");
    png("two.png");
    ValueMap first;
    first["hero.png"] = Value(test::sheetFrame("{{0,0},{8,8}}", "{0,0}", "{8,8}"));
    ValueMap second;
    second["hero.png"] = Value(test::sheetFrame("{{8,8},{4,4}}", "{0,0}", "{4,4}"));
    second["other.png"] = Value(test::sheetFrame("{{0,0},{4,4}}", "{0,0}", "{4,4}"));
    test::writePlist(m_dir.file("one.plist"), test::sheet(first, 1));
    test::writePlist(m_dir.file("two.plist"), test::sheet(second, 1));

    cache()->addSpriteFramesWithFile("one.plist");
    SpriteFrame* hero = cache()->getSpriteFrameByName("hero.png");
    ASSERT_NE(hero, nullptr);

    // Rewriting the first sheet changes nothing: it is not read again.
    first["late.png"] = Value(test::sheetFrame("{{0,0},{1,1}}", "{0,0}", "{1,1}"));
    test::writePlist(m_dir.file("one.plist"), test::sheet(first, 1));
    cache()->addSpriteFramesWithFile("one.plist");
    EXPECT_EQ(cache()->getSpriteFrameByName("late.png"), nullptr);

    // two.plist still adds other.png, but its 4 x 4 "hero.png" is dropped in favour of the first
    // sheet's 8 x 8 frame.
    cache()->addSpriteFramesWithFile("two.plist");
    EXPECT_EQ(cache()->getSpriteFrameByName("hero.png"), hero);
    EXPECT_EQ(hero->getRectInPixels(), Rect(0, 0, 8, 8));
    EXPECT_NE(cache()->getSpriteFrameByName("other.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, TexturePathComesFromMetadataOrThePlistName)
{
    ValueMap frames;
    frames["f.png"] = Value(test::sheetFrame("{{0,0},{4,4}}", "{0,0}", "{4,4}"));

    // No metadata: the plist's own name with ".png".
    png("plain.png", 16, 16);
    ValueMap withoutMetadata;
    withoutMetadata["frames"] = Value(frames);
    test::writePlist(m_dir.file("plain.plist"), withoutMetadata);
    cache()->addSpriteFramesWithFile("plain.plist");
    ASSERT_NE(cache()->getSpriteFrameByName("f.png"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("f.png")->getTexture()->getPixelsWide(), 16);

    // "textureFileName" is relative to the plist's directory.
    SpriteFrameCache::destroyInstance();
    // Both directories are needed before the PNG can be written at ui/tex/atlas.png.
    ASSERT_EQ(::mkdir(m_dir.file("ui").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(m_dir.file("ui/tex").c_str(), 0700), 0);
    png("ui/tex/atlas.png", 32, 32);
    // "tex/atlas.png" resolves against ui/, the plist's folder, not the search path; the 32-wide
    // result tells it apart from plain.png.
    test::writePlist(m_dir.file("ui/sheet.plist"), test::sheet(frames, 1, "tex/atlas.png"));
    cache()->addSpriteFramesWithFile("ui/sheet.plist");
    ASSERT_NE(cache()->getSpriteFrameByName("f.png"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("f.png")->getTexture()->getPixelsWide(), 32);
}

// A sheet whose texture is missing is not marked loaded, so once the PNG exists the same call
// succeeds.
TEST_F(SpriteFrameCacheTest, AMissingTextureAddsNothingAndIsTriedAgain)
{
    ValueMap frames;
    frames["f.png"] = Value(test::sheetFrame("{{0,0},{4,4}}", "{0,0}", "{4,4}"));
    test::writePlist(m_dir.file("late.plist"), test::sheet(frames, 1));

    test::LogCapture log;
    cache()->addSpriteFramesWithFile("late.plist");
    EXPECT_EQ(cache()->getSpriteFrameByName("f.png"), nullptr);
    EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded("late.plist"));

    png("late.png");
    cache()->addSpriteFramesWithFile("late.plist");
    EXPECT_NE(cache()->getSpriteFrameByName("f.png"), nullptr);

    cache()->addSpriteFramesWithFile("absent.plist");
    EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded("absent.plist"));
    // Exactly two problems: the missing texture on the first attempt and the missing plist; the
    // successful retry logs none.
    EXPECT_EQ(log.problems().size(), 2u);
    EXPECT_TRUE(log.contains("'late.png': no such file", engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("'absent.plist': no such file", engine::LogLevel::Warning));
}

// An unsupported format, an empty dictionary and a null texture each leave the cache empty; only
// the format warning is checked by text.
TEST_F(SpriteFrameCacheTest, BadSheetsAddNothing)
{
    test::LogCapture log;
    png("bad.png");
    ValueMap frames;
    frames["f.png"] = Value(test::sheetFrame("{{0,0},{4,4}}", "{0,0}", "{4,4}"));
    engine::Texture2D* texture = m_textures->addImage(m_dir.file("bad.png"));
    ASSERT_NE(texture, nullptr);

    cache()->addSpriteFramesWithDictionary(test::sheet(frames, 7), texture);
    cache()->addSpriteFramesWithDictionary(ValueMap(), texture);
    cache()->addSpriteFramesWithDictionary(test::sheet(frames, 1), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameCount(), 0u);
    EXPECT_TRUE(log.contains("SpriteFrameCache: sheet format 7 is not supported", engine::LogLevel::Warning));
}

// Alpha of the border pixels of a nine-patch frame at (1, 1) in a 12 x 8 sheet:
// top row 0, 0, 255, 255, 255, 0 and left column 0, 255, 255, 0.
Color4B ninePatchPixel(int x, int y, bool rotated)
{
    static const uint8_t top[] = {0, 0, 255, 255, 255, 0};
    static const uint8_t left[] = {0, 255, 255, 0};
    // Frame 6 x 4 at (1, 1); rotated it is stored 4 x 6, turned clockwise.
    int fx = x - 1;
    int fy = y - 1;
    if (rotated)
    {
        if (fx < 0 || fy < 0 || fx >= 4 || fy >= 6)
            return Color4B(0, 0, 0, 0);
        // Maps a stored pixel back to the unrotated frame: stored (3, 0) becomes frame (0, 0), the
        // top-left corner.
        const int ox = fy;
        const int oy = 3 - fx;
        fx = ox;
        fy = oy;
    }
    if (fx < 0 || fy < 0 || fx >= 6 || fy >= 4)
        return Color4B(0, 0, 0, 0);
    // The top row marks the stretchable columns with opaque pixels at 2..4.
    if (fy == 0)
        return Color4B(0, 0, 0, top[fx]);
    if (fx == 0)
        return Color4B(0, 0, 0, left[fy]);
    // Interior pixels are opaque but off the border rows, so they must not count as markers.
    return Color4B(200, 100, 50, 255);
}

TEST_F(SpriteFrameCacheTest, NinePatchFramesGetTheirInsets)
{
    for (bool rotated : {false, true})
    {
        SCOPED_TRACE(rotated ? "rotated" : "not rotated");
        SpriteFrameCache::destroyInstance();
        const std::string stem = rotated ? "rot" : "flat";
        test::writeRgbaPng(m_dir.file(stem + ".png"), 12, 8,
                           [&](int x, int y) { return ninePatchPixel(x, y, rotated); });
        ValueMap frames;
        frames["button.9.png"] = Value(test::sheetFrame("{{1,1},{6,4}}", "{0,0}", "{6,4}", rotated));
        // Same rect without the ".9.png" suffix; only the name decides whether the frame is
        // scanned.
        frames["plain.png"] = Value(test::sheetFrame("{{1,1},{6,4}}", "{0,0}", "{6,4}", rotated));
        test::writePlist(m_dir.file(stem + ".plist"), test::sheet(frames, 2));
        cache()->addSpriteFramesWithFile(stem + ".plist");

        SpriteFrame* frame = cache()->getSpriteFrameByName("button.9.png");
        ASSERT_NE(frame, nullptr);
        engine::Texture2D* texture = frame->getTexture();
        ASSERT_TRUE(texture->isContain9PatchInfo());
        // x and width come from the opaque run 2..4 of the top row, y and height from the run 1..2
        // of the left column: Rect(2, 1, 3, 2) in both orientations.
        EXPECT_EQ(texture->getSpriteFrameCapInset(frame), Rect(2, 1, 3, 2));
    }
}

TEST(NinePatchImageParser, RecognisesNamesCaseSensitively)
{
    EXPECT_TRUE(engine::NinePatchImageParser::isNinePatchImage("a.9.png"));
    // A bare ".9.png" has no stem and is rejected; an upper-case extension is rejected too.
    EXPECT_FALSE(engine::NinePatchImageParser::isNinePatchImage(".9.png"));
    EXPECT_FALSE(engine::NinePatchImageParser::isNinePatchImage("a.9.PNG"));
    EXPECT_FALSE(engine::NinePatchImageParser::isNinePatchImage("a.png"));
}

TEST(NinePatchImageParser, ScansGreyImagesAndNeverReadsPastTheImage)
{
    // Grey with alpha (AI88): converted before the scan.
    const unsigned char greyAlpha[] = {0, 0,   0, 255, 0, 255, 0, 0, //
                                       0, 255, 9, 9,   9, 9,   9, 9, //
                                       0, 0,   9, 9,   9, 9,   9, 9};
    test::PngSpec spec;
    spec.width = 4;
    spec.height = 3;
    // PNG colour type 4 gives a 4 x 3 image of two bytes per pixel, which the parser must handle
    // after conversion.
    spec.colorType = 4; // grey + alpha
    spec.rows.assign(std::begin(greyAlpha), std::end(greyAlpha));
    const test::Bytes data = test::makePng(spec);
    auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    ASSERT_TRUE(image->initWithImageData(data.data(), static_cast<ssize_t>(data.size())));

    engine::NinePatchImageParser parser(image.get(), Rect(0, 0, 4, 3), false);
    EXPECT_EQ(parser.parseCapInset(), Rect(1, 1, 2, 1));

    // A frame hanging over the image's edges: the scan stops at the edge.
    parser.setSpriteFrameInfo(image.get(), Rect(2, 1, 400, 300), false);
    EXPECT_EQ(parser.parseCapInset(), Rect(0, 0, 0, 0));
    parser.setSpriteFrameInfo(image.get(), Rect(100, 100, 4, 4), true);
    EXPECT_EQ(parser.parseCapInset(), Rect(0, 4, 0, 0)); // empty lines; y counts from the frame's far side
    // With no image there is nothing to scan and the result is Rect::ZERO.
    parser.setSpriteFrameInfo(nullptr, Rect(0, 0, 4, 3), false);
    EXPECT_EQ(parser.parseCapInset(), Rect::ZERO);
}

TEST(NinePatchImageParser, HugeFrameRectsAreRefusedBeforeAnyArithmetic)
{
    // A 2 x 2 all-zero image; only the frame rects matter here.
    const unsigned char pixels[2 * 2 * 4] = {};
    auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    ASSERT_TRUE(image->initWithRawData(pixels, sizeof pixels, 2, 2, 8, false));
    // Each rect has a coordinate or size far beyond the image, is NaN or is hugely negative; all
    // must be refused before coordinates are combined.
    const Rect frames[] = {Rect(1.0e9f, 0, 4, 2.0e9f), Rect(0, 1.5e9f, 2.0e9f, 4), Rect(0, 0, NAN, 2),
                           Rect(-3.0e9f, 0, 2, 2)};
    test::LogCapture log;
    for (const Rect& frame : frames)
    {
        for (bool rotated : {false, true})
        {
            engine::NinePatchImageParser parser(image.get(), frame, rotated);
            EXPECT_EQ(parser.parseCapInset(), Rect::ZERO);
        }
    }
    // Four rects times two orientations gives eight parser runs, each logging one refusal.
    EXPECT_EQ(log.count("NinePatch: frame rect"), 8u);
}

// Runs without the fixture, so the test destroys the singleton itself at the end.
TEST(AnimationCache, LooksUpByExactNameAndStartsAfreshAfterDestroy)
{
    engine::AnimationCache* cache = engine::AnimationCache::getInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);

    engine::Animation* walk = engine::Animation::create();
    cache->addAnimation(walk, "walk");
    EXPECT_EQ(cache->getAnimation("walk"), walk);
    // Lookup is by exact name; "Walk" misses.
    EXPECT_EQ(cache->getAnimation("Walk"), nullptr);

    engine::AnimationCache::destroyInstance();
    engine::AnimationCache::destroyInstance(); // a second time does nothing
    engine::AnimationCache* fresh = engine::AnimationCache::getInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getAnimation("walk"), nullptr);
    // Leaves no AnimationCache behind for later tests.
    engine::AnimationCache::destroyInstance();
}

} // namespace
