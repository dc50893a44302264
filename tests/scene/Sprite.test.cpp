/*
 * Draws sprites made from a generated quadrant picture and from a small generated sprite sheet,
 * then samples window pixels to check placement, flipping, tinting, trimming and rotation.
 * quadrant() defines the picture once, so the file writers and the expected colours agree. show()
 * centres a sprite and draws a frame, and expectQuadrants() samples each quarter of a 32 x 16
 * sprite placed there. SpriteSheetTest writes the sheet and its plist in SetUp and loads them into
 * the sprite frame cache, which TearDown destroys between tests.
 */
#include "engine/scene/Sprite.h"

#include "engine/renderer/Animation.h"
#include "engine/renderer/AnimationCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include "RenderFixture.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/MathPrinters.h"
#include "support/SheetFixtures.h"

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Value;
using engine::ValueMap;
using engine::Vec2;

namespace
{

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kWhite(255, 255, 255, 255);
const Color4B kBlack(0, 0, 0, 255);
const Color4B kClear(0, 0, 0, 0);

// Quadrants of a picture, y counted from its top: red top-left, green
// top-right, blue bottom-left, white bottom-right.
Color4B quadrant(int x, int y, int width, int height)
{
    // Integer halves decide the quadrant: for 32 x 16, point (20, 3) is right and not bottom, so
    // it is green. x = 16 already counts as right.
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    if (!bottom)
        return right ? kGreen : kRed;
    return right ? kWhite : kBlue;
}

class SpriteTest : public test::RenderFixture
{
protected:
    void TearDown() override
    {
        // Destroying the cache keeps frames loaded by one test from staying cached for the next.
        engine::SpriteFrameCache::destroyInstance();
        test::RenderFixture::TearDown();
    }

    /// A 32 x 16 quadrant picture.
    std::string quadrantFile()
    {
        return test::writeRgbaPng(dir.file("quads.png"), 32, 16, [](int x, int y) { return quadrant(x, y, 32, 16); });
    }

    /// Draws `sprite` alone at the centre of the window.
    void show(Sprite* sprite)
    {
        ASSERT_NE(sprite, nullptr);
        engine::Scene* scene = runScene();
        // With the centred anchor, a 32 x 16 sprite at (32, 32) covers window x 16..48 and y
        // 24..40, which the sample points assume.
        sprite->setPosition(32, 32);
        scene->addChild(sprite);
        frame();
    }

    /// The colours at the centres of the quadrants of a 32 x 16 sprite at the
    /// window's centre: top-left, top-right, bottom-left, bottom-right.
    void expectQuadrants(const Color4B& topLeft, const Color4B& topRight, const Color4B& bottomLeft,
                         const Color4B& bottomRight)
    {
        // Window y counts upward, so y 36 lies in the upper half (32..40) and y 28 in the lower. x
        // 24 and x 40 are the centres of the left and right halves.
        EXPECT_TRUE(near(readPixel(24, 36), topLeft)) << "top left";
        EXPECT_TRUE(near(readPixel(40, 36), topRight)) << "top right";
        EXPECT_TRUE(near(readPixel(24, 28), bottomLeft)) << "bottom left";
        EXPECT_TRUE(near(readPixel(40, 28), bottomRight)) << "bottom right";
        // Outside the sprite the cleared window shows.
        EXPECT_TRUE(near(readPixel(10, 32), kBlack));
        EXPECT_TRUE(near(readPixel(32, 44), kBlack));
    }
};

TEST_F(SpriteTest, FromAFileShowsTheWholeImageAtItsPosition)
{
    Sprite* sprite = Sprite::create(quadrantFile());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(32, 16));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Positions are local, from the sprite's bottom-left corner. v runs from 1 at the bottom to 0
    // at the top because image rows count from the top.
    EXPECT_EQ(sprite->getQuad().bl.vertices, engine::Vec3(0, 0, 0));
    EXPECT_EQ(sprite->getQuad().tr.vertices, engine::Vec3(32, 16, 0));
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.texCoords.v, 1.0f);
    EXPECT_FLOAT_EQ(sprite->getQuad().tl.texCoords.v, 0.0f);
    show(sprite);
    expectQuadrants(kRed, kGreen, kBlue, kWhite);
}

TEST_F(SpriteTest, FlippingMirrorsWhatIsShown)
{
    struct Case
    {
        bool flipX;
        bool flipY;
        bool rectAfterFlip; // setTextureRect again: coordinates swap instead of positions
        Color4B tl, tr, bl, br;
    };
    // Each row gives the flip flags followed by the expected top-left, top-right, bottom-left and
    // bottom-right colours. A flip on both axes swaps diagonally, so red ends up bottom-right.
    const Case cases[] = {
        {true, false, false, kGreen, kRed, kWhite, kBlue}, {false, true, false, kBlue, kWhite, kRed, kGreen},
        {true, true, false, kWhite, kBlue, kGreen, kRed},  {true, false, true, kGreen, kRed, kWhite, kBlue},
        {false, true, true, kBlue, kWhite, kRed, kGreen},
    };
    const std::string file = quadrantFile();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "x " << c.flipX << " y " << c.flipY << " rect " << c.rectAfterFlip);
        Sprite* sprite = Sprite::create(file);
        ASSERT_NE(sprite, nullptr);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        if (c.rectAfterFlip)
        {
            sprite->setTextureRect(Rect(0, 0, 32, 16));
            // Positions are rebuilt unmirrored; the texture coordinates carry the flip.
            EXPECT_EQ(sprite->getQuad().bl.vertices, engine::Vec3(0, 0, 0));
        }
        else if (c.flipX && !c.flipY)
        {
            // Without a rect reset, flipping in x mirrors the positions themselves, moving the
            // bottom-left vertex to x 32.
            EXPECT_EQ(sprite->getQuad().bl.vertices, engine::Vec3(32, 0, 0));
        }
        show(sprite);
        expectQuadrants(c.tl, c.tr, c.bl, c.br);
    }
}

TEST_F(SpriteTest, ColourAndOpacityTintThePicture)
{
    Sprite* sprite = Sprite::create(quadrantFile());
    ASSERT_NE(sprite, nullptr);
    // The expected vertex colour below holds only for a premultiplied texture.
    ASSERT_TRUE(sprite->getTexture()->hasPremultipliedAlpha());
    sprite->setColor(Color3B(255, 128, 0));
    sprite->setOpacity(128);
    // Premultiplied: the vertex colour is scaled by the opacity.
    EXPECT_EQ(sprite->getQuad().tl.colors, Color4B(128, 64, 0, 128));
    show(sprite);
    // Over opaque black: white -> (128, 64, 0), red -> (128, 0, 0), green -> (0, 64, 0).
    expectQuadrants(Color4B(128, 0, 0, 255), Color4B(0, 64, 0, 255), Color4B(0, 0, 0, 255), Color4B(128, 64, 0, 255));
}

TEST_F(SpriteTest, StraightAlphaTexturesKeepTheirVertexColour)
{
    // With no file, the sprite has an empty rect and straight-alpha blending. Opacity therefore
    // changes alpha alone and leaves RGB at 255.
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTextureRect(), Rect::ZERO);
    EXPECT_EQ(sprite->getBlendFunc(), engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
    sprite->setOpacity(128);
    EXPECT_EQ(sprite->getQuad().tl.colors, Color4B(255, 255, 255, 128));

    // The shared white texture is made once.
    Sprite* other = Sprite::create();
    EXPECT_EQ(other->getTexture(), sprite->getTexture());
    // Both sprites get the texture the cache holds under WHITE_TEXTURE_KEY.
    EXPECT_EQ(director->getTextureCache()->getTextureForKey(Sprite::WHITE_TEXTURE_KEY), sprite->getTexture());
}

class SpriteSheetTest : public SpriteTest
{
protected:
    // A 64 x 64 sheet: a 16 x 16 red block at (0, 0), and at (16, 0) the
    // 16 x 8 quadrant picture stored turned clockwise (8 wide, 16 high).
    void SetUp() override
    {
        SpriteTest::SetUp();
        // After a fatal failure in the base SetUp there is no usable fixture, so the sheet is not
        // written.
        if (HasFatalFailure())
            return;
        test::writeRgbaPng(dir.file("sheet.png"), 64, 64,
                           [](int x, int y)
                           {
                               if (x < 16 && y < 16)
                                   return kRed;
                               // Worked case: stored (16, 0) maps to picture (0, 7), the
                               // bottom-left blue. Stored (23, 15) maps to picture (15, 0), the
                               // top-right green. That is where a clockwise turn puts them.
                               if (x >= 16 && x < 24 && y < 16)
                               {
                                   // Stored (sx, sy) holds the picture's (sy, 7 - sx).
                                   const int sx = x - 16;
                                   return quadrant(y, 7 - sx, 16, 8);
                               }
                               return kClear;
                           });
        ValueMap frames;
        frames["trimmed.png"] = Value(test::sheetFrame("{{0,0},{16,16}}", "{8,0}", "{48,16}"));
        frames["rotated.png"] = Value(test::sheetFrame("{{16,0},{16,8}}", "{0,0}", "{16,8}", true));
        test::writePlist(dir.file("sheet.plist"), test::sheet(frames, 2));
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    }
};

TEST_F(SpriteSheetTest, ATrimmedFrameSitsAtItsOffset)
{
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(48, 16));
    // (48 - 16) / 2 = 16 centres the 16-wide region in its 48-wide content, and the offset of 8
    // moves it to 24.
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(24, 0));
    show(sprite);
    // Content 8..56 in x; the red block is its 24..40, so window 32..48.
    EXPECT_TRUE(near(readPixel(40, 32), kRed));
    EXPECT_TRUE(near(readPixel(28, 32), kBlack));
    EXPECT_TRUE(near(readPixel(52, 32), kBlack));
}

TEST_F(SpriteSheetTest, ARotatedFrameIsShownUpright)
{
    Sprite* sprite = Sprite::createWithSpriteFrameName("rotated.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isTextureRectRotated());
    EXPECT_EQ(sprite->getContentSize(), Size(16, 8));
    // The region's width and height are swapped in the texture.
    EXPECT_FLOAT_EQ(sprite->getQuad().tl.texCoords.u, 24.0f / 64.0f);
    EXPECT_FLOAT_EQ(sprite->getQuad().br.texCoords.v, 16.0f / 64.0f);
    show(sprite);
    // 16 x 8 at the centre: window x 24..40, y 28..36.
    EXPECT_TRUE(near(readPixel(28, 34), kRed));
    EXPECT_TRUE(near(readPixel(36, 34), kGreen));
    EXPECT_TRUE(near(readPixel(28, 30), kBlue));
    EXPECT_TRUE(near(readPixel(36, 30), kWhite));
}

TEST_F(SpriteSheetTest, MissingFramesAndAnimationsKeepTheCurrentFrame)
{
    test::LogCapture log;
    EXPECT_EQ(Sprite::createWithSpriteFrameName("absent.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);

    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(sprite, nullptr);
    engine::SpriteFrame* trimmed = sprite->getSpriteFrame();
    // None of these bad requests clears or changes the displayed frame.
    sprite->setSpriteFrame("absent.png");
    sprite->setSpriteFrame(static_cast<engine::SpriteFrame*>(nullptr));
    sprite->setDisplayFrameWithAnimationName("absent", 0);
    EXPECT_EQ(sprite->getSpriteFrame(), trimmed);
    EXPECT_TRUE(sprite->isFrameDisplayed(trimmed));

    engine::Animation* walk = engine::Animation::create();
    walk->addSpriteFrame(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("rotated.png"));
    engine::AnimationCache::getInstance()->addAnimation(walk, "walk");
    // "walk" has a single frame, so index 1 is out of range and changes nothing, while index 0
    // switches to it.
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_EQ(sprite->getSpriteFrame(), trimmed);
    sprite->setDisplayFrameWithAnimationName("walk", 0);
    EXPECT_EQ(sprite->getSpriteFrame(), engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("rotated.png"));
    EXPECT_FALSE(sprite->isFrameDisplayed(trimmed));
    EXPECT_TRUE(log.contains("Sprite: no sprite frame named", engine::LogLevel::Warning));
}

TEST_F(SpriteTest, ASpriteOutsideTheViewSubmitsNothing)
{
    engine::Scene* scene = runScene();
    Sprite* outside = Sprite::create(quadrantFile());
    ASSERT_NE(outside, nullptr);
    // At (-200, -200) the sprite lies wholly outside the window, so the frame submits no batch;
    // once moved into view, it submits exactly one.
    outside->setPosition(-200, -200);
    scene->addChild(outside);
    frame();
    EXPECT_FALSE(outside->isInsideBounds());
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0);

    outside->setPosition(32, 32);
    frame();
    EXPECT_TRUE(outside->isInsideBounds());
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
}

TEST_F(SpriteTest, GetSpriteFrameOfAFileSpriteIsNewEachTime)
{
    Sprite* sprite = Sprite::create(quadrantFile());
    ASSERT_NE(sprite, nullptr);
    // Each call returns a distinct frame covering the whole 32 x 16 texture in pixels, and both
    // still count as displayed.
    engine::SpriteFrame* first = sprite->getSpriteFrame();
    engine::SpriteFrame* second = sprite->getSpriteFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getRectInPixels(), Rect(0, 0, 32, 16));
    EXPECT_TRUE(sprite->isFrameDisplayed(first));
    EXPECT_EQ(sprite->getDescription(),
              "<Sprite | Tag = -1, TextureID = " + std::to_string(sprite->getTexture()->getName()) + ">");
}

} // namespace

TEST_F(SpriteTest, MissingOrDamagedFilesAreLoggedOncePerPathWithTheReason)
{
    // A short file that starts like a PNG but cannot be decoded.
    test::writeFile(dir.file("damaged.png"), test::Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
    test::LogCapture log;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_EQ(Sprite::create("nowhere.png"), nullptr);
        EXPECT_EQ(Sprite::create("damaged.png"), nullptr);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("nowhere.plist");
    }
    // Each of the three paths fails twice, yet exactly one warning per path is logged.
    EXPECT_EQ(log.problems().size(), 3u);
    EXPECT_TRUE(log.contains("'nowhere.png': no such file", engine::LogLevel::Warning));
    // The damaged file is named by its full resolved path, while the missing files keep the names
    // as given.
    EXPECT_TRUE(log.contains(dir.file("damaged.png") + "': not a readable image", engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("'nowhere.plist': no such file", engine::LogLevel::Warning));
}
