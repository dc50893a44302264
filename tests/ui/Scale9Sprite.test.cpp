/*
 * Checks that a nine-slice sprite draws its source picture correctly by rendering it and reading
 * screen pixels back. Each test builds a sprite from a written PNG, a sprite-sheet frame or a
 * .9.png. It places the sprite with show(), which pins its bottom-left corner to a screen point
 * and runs one frame. It then compares screen regions with the picture through drawnAs(). Corners
 * must match the picture pixel for pixel at any preferred size, while slices, colour, shader state
 * and degenerate sizes are checked through the sprite's accessors.
 */
#include "engine/ui/Scale9Sprite.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"

#include "UiFixture.h"
#include "support/LogCapture.h"
#include "support/SheetFixtures.h"

#include <cmath>
#include <string>

using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::ui::Scale9Sprite;

namespace
{

// A 30 x 30 picture of nine 10 x 10 cells, every pixel different: (x, y)
// counted from the top row.
Color4B cellPixel(int x, int y)
{
    // The cell index runs 0..8 row by row, so red alone tells the cells apart (10, 38, ... 234)
    // while green and blue give the column and row; for pixel (25, 27): cell 2 * 3 + 2 = 8, colour
    // (234, 200, 216). No channel exceeds 234, so none wraps in uint8_t.
    const int cell = (y / 10) * 3 + x / 10;
    return Color4B(static_cast<uint8_t>(cell * 28 + 10), static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), 255);
}

class Scale9SpriteTest : public test::UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // Orthographic, so that every pixel maps to exactly one texel.
        director->setProjection(engine::Director::Projection::_2D);
    }

    // Writes the 30 x 30 cell picture into the fixture's directory and returns what create() is
    // given as the file; a test can write it once and reuse the result.
    std::string writeCells(const std::string& name = "cells.png")
    {
        return test::writeRgbaPng(dir.file(name), 30, 30, cellPixel);
    }

    Scale9Sprite* show(Scale9Sprite* sprite, float x, float y)
    {
        // Anchor (0, 0) makes the position the sprite's bottom-left corner, which is what
        // drawnAs() regions are measured from.
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(Vec2(x, y));
        // A sprite already in the scene is only moved, so one sprite can be shown at several
        // places in turn.
        if (!sprite->getParent())
            scene->addChild(sprite);
        // One frame brings the new position and any size change to the screen before readPixel.
        frame();
        return sprite;
    }

    // Whether the drawn picture at screen (left, bottom) of size w x h equals
    // the picture's pixels from (fromX, fromY) (top-row counting).
    ::testing::AssertionResult drawnAs(int left, int bottom, int w, int h, int fromX, int fromY,
                                       Color4B (*expected)(int, int) = cellPixel)
    {
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                // Picture rows count down and screen rows count up, so picture row y is screen row
                // bottom + h - 1 - y; with bottom 17 and h 30, row 0 is read at screen y 46.
                const Color4B got = readPixel(left + x, bottom + h - 1 - y);
                Color4B want = expected(fromX + x, fromY + y);
                if (want.a == 0)
                    want = Color4B(0, 0, 0, 255); // the cleared surface shows through
                // Each channel may differ by 1 to allow for rounding; alpha is not compared. The
                // first wrong pixel fails with its picture coordinates.
                if (std::abs(got.r - want.r) > 1 || std::abs(got.g - want.g) > 1 || std::abs(got.b - want.b) > 1)
                    return ::testing::AssertionFailure()
                           << "picture pixel (" << fromX + x << ", " << fromY + y << ") drawn as (" << int(got.r)
                           << ", " << int(got.g) << ", " << int(got.b) << ", " << int(got.a) << "), expected ("
                           << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Scale9SpriteTest, ZeroInsetsCutThirdsAndTheNaturalSizeIsExact)
{
    // Zero insets split the 30 x 30 picture into thirds, so at its natural size every pixel is
    // drawn once, unscaled.
    Scale9Sprite* sprite = Scale9Sprite::create(writeCells(), Rect::ZERO, Rect::ZERO);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(30, 30));
    EXPECT_EQ(sprite->getSlices().size(), 9);
    for (engine::Sprite* slice : sprite->getSlices())
        EXPECT_EQ(slice->getContentSize(), Size(10, 10));
    show(sprite, 17, 17);
    EXPECT_TRUE(drawnAs(17, 17, 30, 30, 0, 0));
    // The pixels just outside the 17..46 square stay the cleared black, so nothing is drawn past
    // the edges.
    EXPECT_EQ(readPixel(16, 16), Color4B(0, 0, 0, 255));
    EXPECT_EQ(readPixel(47, 47), Color4B(0, 0, 0, 255));
}

TEST_F(Scale9SpriteTest, CornersStayUnscaledAtAnySize)
{
    const std::string file = writeCells();
    // A height of 30 leaves the centre row at its natural 10 points, and a width of 31 stretches
    // the centre column to only 11.
    const Size sizes[] = {{90, 60}, {200, 30}, {31, 100}};
    for (const Size& size : sizes)
    {
        // A new sprite per size, with insets that make the middle cell (10..19) the centre, so
        // each corner is 10 x 10.
        Scale9Sprite* sprite = Scale9Sprite::create(file, Rect::ZERO, Rect(10, 10, 10, 10));
        ASSERT_NE(sprite, nullptr);
        sprite->setPreferredSize(size);
        const float w = size.width;
        const float h = size.height;
        struct Corner
        {
            float x, y; // where the sprite goes so that the corner lands on (20..29, 20..29)
            int fromX, fromY;
        };
        // Each position puts one corner onto screen (20..29, 20..29): the top-left corner needs
        // the sprite's top edge at 30, so its bottom goes to 30 - h; for 90 x 60 that is (20,
        // -30). The right-hand corners need the right edge at 30, so the left edge goes to 30 - w.
        const Corner corners[] = {{20, 30 - h, 0, 0}, {30 - w, 30 - h, 20, 0}, {20, 20, 0, 20}, {30 - w, 20, 20, 20}};
        for (const Corner& corner : corners)
        {
            show(sprite, corner.x, corner.y);
            EXPECT_TRUE(drawnAs(20, 20, 10, 10, corner.fromX, corner.fromY))
                << w << " x " << h << ", corner at " << corner.fromX << ", " << corner.fromY;
        }
        // Removed so that it does not cover the next size's corners.
        sprite->removeFromParent();
    }
}

TEST_F(Scale9SpriteTest, PlainModeStretchesTheWholeImage)
{
    Scale9Sprite* sprite = Scale9Sprite::create(writeCells(), Rect::ZERO, Rect::ZERO);
    // Turning nine-slice off drops all the slices, and the image is stretched to the content size
    // set next.
    sprite->setScale9Enabled(false);
    EXPECT_EQ(sprite->getSlices().size(), 0);
    sprite->setContentSize(Size(30, 30));
    show(sprite, 17, 17);
    EXPECT_TRUE(drawnAs(17, 17, 30, 30, 0, 0));
    // Turning it back on rebuilds nine slices and keeps the 30 x 30 size, and the next frame draws
    // the same picture.
    sprite->setScale9Enabled(true);
    EXPECT_EQ(sprite->getSlices().size(), 9);
    EXPECT_EQ(sprite->getContentSize(), Size(30, 30));
    frame();
    EXPECT_TRUE(drawnAs(17, 17, 30, 30, 0, 0));
}

// The cell picture with the top 2 rows and left 3 columns transparent, as
// a packer would trim it: a 27 x 28 region.
Color4B trimmedPixel(int x, int y)
{
    if (x < 3 || y < 2)
        return Color4B(0, 0, 0, 0);
    return cellPixel(x, y);
}

TEST_F(Scale9SpriteTest, TrimmedAndRotatedFramesMatchTheirPicture)
{
    // Sheet: the trimmed region at (5, 7) as stored; the whole picture turned
    // clockwise at (34, 2): sheet pixel (34 + 29 - y, 2 + x) = picture (x, y).
    test::writeRgbaPng(dir.file("sheet.png"), 64, 64,
                       [](int x, int y)
                       {
                           // The trimmed region occupies sheet x 5..31 and y 7..34; sheet (5, 7)
                           // holds picture (3, 2), its first non-empty pixel.
                           if (x >= 5 && x < 32 && y >= 7 && y < 35)
                               return trimmedPixel(x - 5 + 3, y - 7 + 2);
                           // Inverse of the turn: sheet (sx, sy) holds picture (sy - 2, 29 - (sx -
                           // 34)); sheet (63, 2) holds picture (0, 0).
                           if (x >= 34 && x < 64 && y >= 2 && y < 32)
                               return cellPixel(y - 2, 29 - (x - 34));
                           // All other sheet pixels are opaque white, so sampling outside a
                           // frame's rectangle shows up as a wrong colour.
                           return Color4B(255, 255, 255, 255);
                       });
    engine::ValueMap frames;
    // The offset {1.5,-1} is the trimmed region's centre, (3 + 13.5, 2 + 14) = (16.5, 16) from the
    // top, less the picture's centre (15, 15), with y counted upward; {30,30} is the untrimmed
    // size.
    frames["trimmed.png"] = engine::Value(test::sheetFrame("{{5,7},{27,28}}", "{1.5,-1}", "{30,30}"));
    // The rotated frame holds the whole 30 x 30 picture; the trailing true marks it as stored
    // turned.
    frames["rotated.png"] = engine::Value(test::sheetFrame("{{34,2},{30,30}}", "{0,0}", "{30,30}", true));
    test::writePlist(dir.file("sheet.plist"), test::sheet(frames, 2, "sheet.png"));
    // Both frames are then looked up by name from the shared frame cache.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");

    Scale9Sprite* trimmed = Scale9Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    // The content size is the untrimmed 30 x 30, and the trimmed-away band is expected as the
    // cleared black.
    EXPECT_EQ(trimmed->getContentSize(), Size(30, 30));
    show(trimmed, 17, 17);
    EXPECT_TRUE(drawnAs(17, 17, 30, 30, 0, 0, trimmedPixel));
    trimmed->setPreferredSize(Size(50, 40));
    // At 50 x 40 from (5, 5) the sprite spans x 5..54, y 5..44, so the top-left corner lands on
    // (5..14, 35..44) and the bottom-right on (45..54, 5..14).
    show(trimmed, 5, 5);
    EXPECT_TRUE(drawnAs(5, 35, 10, 10, 0, 0, trimmedPixel));   // top-left corner
    EXPECT_TRUE(drawnAs(45, 5, 10, 10, 20, 20, trimmedPixel)); // bottom-right corner
    // Removed so the rotated sprite is read alone.
    trimmed->removeFromParent();

    Scale9Sprite* rotated = Scale9Sprite::createWithSpriteFrameName("rotated.png");
    ASSERT_NE(rotated, nullptr);
    show(rotated, 17, 17);
    EXPECT_TRUE(drawnAs(17, 17, 30, 30, 0, 0));
    rotated->setPreferredSize(Size(50, 40));
    show(rotated, 5, 5);
    EXPECT_TRUE(drawnAs(5, 35, 10, 10, 0, 0));
    EXPECT_TRUE(drawnAs(45, 5, 10, 10, 20, 20));
    // The rotated frame is also checked at its top-right corner, picture (20..29, 0..9).
    EXPECT_TRUE(drawnAs(45, 35, 10, 10, 20, 0));
}

TEST_F(Scale9SpriteTest, NinePatchBorderIsCutAway)
{
    // A 32 x 32 ".9.png": the cell picture inside a one-pixel border whose top
    // row and left column mark the centre (pixels 11..20).
    test::writeRgbaPng(dir.file("patch.9.png"), 32, 32,
                       [](int x, int y)
                       {
                           // Only the top row and left column carry marks; the right column and
                           // bottom row stay transparent.
                           if (x == 0 || y == 0 || x == 31 || y == 31)
                           {
                               // On the left column the position along the edge is y, elsewhere x.
                               const int along = x == 0 ? y : x;
                               // Marked pixels 11..20 are picture pixels 10..19 once the border is
                               // removed: the middle cell.
                               const bool mark = (y == 0 || x == 0) && along >= 11 && along <= 20;
                               return mark ? Color4B(0, 0, 0, 255) : Color4B(0, 0, 0, 0);
                           }
                           return cellPixel(x - 1, y - 1);
                       });
    Scale9Sprite* sprite = Scale9Sprite::create("patch.9.png");
    ASSERT_NE(sprite, nullptr);
    // The border is not drawn: the content size is 30 x 30, not 32 x 32.
    EXPECT_EQ(sprite->getContentSize(), Size(30, 30));
    show(sprite, 17, 17);
    EXPECT_TRUE(drawnAs(17, 17, 30, 30, 0, 0));
    sprite->setPreferredSize(Size(50, 50));
    // At 50 x 50 from (7, 7) the top-left corner lands on (7..16, 47..56) and the bottom-right on
    // (47..56, 7..16).
    show(sprite, 7, 7);
    EXPECT_TRUE(drawnAs(7, 47, 10, 10, 0, 0));
    EXPECT_TRUE(drawnAs(47, 7, 10, 10, 20, 20));
}

TEST_F(Scale9SpriteTest, GreyStateDrawsGreyAndNormalStateBack)
{
    Scale9Sprite* sprite = Scale9Sprite::create(writeCells(), Rect::ZERO, Rect::ZERO);
    // The grey state puts the image sprite and each slice on the one program state returned for
    // the grayscale shader name.
    sprite->setState(Scale9Sprite::State::GRAY);
    engine::GLProgramState* grey =
        engine::GLProgramState::getOrCreateWithGLProgramName(engine::GLProgram::SHADER_NAME_POSITION_GRAYSCALE);
    EXPECT_EQ(sprite->getImageSprite()->getGLProgramState(), grey);
    for (engine::Sprite* slice : sprite->getSlices())
        EXPECT_EQ(slice->getGLProgramState(), grey);
    show(sprite, 17, 17);
    // Screen (42, 19) is picture row 17 + 29 - 19 = 27, column 25, a bright pixel, so equal
    // channels above 150 show it was greyed rather than blacked out.
    const Color4B drawn = readPixel(17 + 25, 17 + 2); // picture pixel (25, 27): (234, 200, 216)
    EXPECT_EQ(drawn.r, drawn.g);
    EXPECT_EQ(drawn.g, drawn.b);
    EXPECT_GT(drawn.r, 150);

    // A value outside the enum leaves the state and the program state as they were.
    sprite->setState(static_cast<Scale9Sprite::State>(7));
    EXPECT_EQ(sprite->getState(), Scale9Sprite::State::GRAY);
    EXPECT_EQ(sprite->getImageSprite()->getGLProgramState(), grey);

    // NORMAL brings back the exact colours, checked after one frame.
    sprite->setState(Scale9Sprite::State::NORMAL);
    frame();
    EXPECT_TRUE(drawnAs(17, 17, 30, 30, 0, 0));
}

TEST_F(Scale9SpriteTest, ColourCascadesIntoTheSlicesTruncated)
{
    Scale9Sprite* sprite = Scale9Sprite::create(writeCells(), Rect::ZERO, Rect::ZERO);
    engine::Node* parent = engine::Node::create();
    parent->setCascadeColorEnabled(true);
    parent->setColor(engine::Color3B(128, 255, 3));
    parent->addChild(sprite);
    // The sprite's own colour is multiplied into the parent's channel by channel, and the same
    // result must reach every slice and the image sprite.
    sprite->setColor(engine::Color3B(200, 100, 255));
    // 200 * 128 / 255 = 100.4, 100 * 255 / 255 = 100, 255 * 3 / 255 = 3
    EXPECT_EQ(sprite->getDisplayedColor(), engine::Color3B(100, 100, 3));
    for (engine::Sprite* slice : sprite->getSlices())
        EXPECT_EQ(slice->getDisplayedColor(), engine::Color3B(100, 100, 3));
    EXPECT_EQ(sprite->getImageSprite()->getDisplayedColor(), engine::Color3B(100, 100, 3));
}

TEST_F(Scale9SpriteTest, HostileSizesAndInsetsGiveFinitePositions)
{
    const std::string file = writeCells();
    // A 10 x 20 image whose insets, x 4 plus width 12, reach past its width.
    test::writeRgbaPng(dir.file("bar.png"), 10, 20, [](int, int) { return Color4B(255, 0, 0, 255); });
    struct Case
    {
        std::string file;
        Rect insets;
        Size size;
    };
    // Zero and negative sizes, a zero-sized centre, a size smaller than the two corners together,
    // and insets beyond the image at a normal and at a zero size.
    const Case cases[] = {
        {file, Rect(10, 10, 10, 10), Size(0, 0)},     {file, Rect(10, 10, 10, 10), Size(-40, -5)},
        {file, Rect(10, 10, 0, 0), Size(60, 60)},     {file, Rect(10, 10, 10, 10), Size(5, 5)},
        {"bar.png", Rect(4, 1, 12, 8), Size(40, 20)}, {"bar.png", Rect(4, 1, 12, 8), Size(0, 0)},
    };
    for (const Case& c : cases)
    {
        Scale9Sprite* sprite = Scale9Sprite::create(c.file, Rect::ZERO, c.insets);
        ASSERT_NE(sprite, nullptr);
        sprite->setPreferredSize(c.size);
        show(sprite, 10, 10);
        // Only finite positions and finite, non-negative scales are checked; what these sizes draw
        // is not.
        for (engine::Sprite* slice : sprite->getSlices())
        {
            EXPECT_TRUE(std::isfinite(slice->getPosition().x) && std::isfinite(slice->getPosition().y));
            EXPECT_TRUE(std::isfinite(slice->getScaleX()) && slice->getScaleX() >= 0.0f);
            EXPECT_TRUE(std::isfinite(slice->getScaleY()) && slice->getScaleY() >= 0.0f);
        }
        sprite->removeFromParent();
    }
}

TEST_F(Scale9SpriteTest, MissingFileOrFrameIsNullWithALogLine)
{
    test::LogCapture log;
    // A missing file gives null and a warning naming the file; a missing frame name does the same.
    EXPECT_EQ(Scale9Sprite::create("missing.png", Rect::ZERO, Rect::ZERO), nullptr);
    EXPECT_TRUE(log.contains("missing.png", engine::LogLevel::Warning));
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no-frame.png"), nullptr);
    EXPECT_TRUE(log.contains("no-frame.png", engine::LogLevel::Warning));

    // A sprite created with no image has no image sprite, yet it can still be sized and shown, and
    // it draws nothing: a pixel inside its area stays black.
    Scale9Sprite* empty = Scale9Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getImageSprite(), nullptr);
    empty->setContentSize(Size(30, 30));
    show(empty, 17, 17);
    EXPECT_EQ(readPixel(30, 30), Color4B(0, 0, 0, 255));
}

} // namespace
