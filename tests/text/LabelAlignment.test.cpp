/*
 * Checks where a TrueType label's two lines of text land inside a 200 x 100 box for all nine
 * pairings of horizontal and vertical alignment. The box is larger than the fixture's surface, so
 * renderBox moves the label under the surface one tile at a time and stitches the read-back pixels
 * into one box-sized buffer. inkOf then shrinks any band of rows to the bounding rectangle of its
 * bright pixels. The test derives each line's expected row band from the label's line height and
 * compares the rectangles with the alignment's rules.
 */
#include "engine/core/PoolManager.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/Label.h"

#include "scene/RenderFixture.h"
#include "text/FontFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using engine::Label;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;
using engine::Vec2;

namespace
{

// The label's dimensions and the size of the stitched buffer; every row and column index below is
// in this box's space.
constexpr int kBoxWidth = 200;
constexpr int kBoxHeight = 100;

// Bounding rectangle of ink pixels, started inverted (left past the box, right below zero) so that
// the first ink pixel sets all four edges.
struct Ink
{
    int left = kBoxWidth;
    int right = -1;
    int bottom = kBoxHeight;
    int top = -1;
    // Only right is tested, because any ink pixel raises it to at least 0.
    bool empty() const { return right < 0; }
};

} // namespace

/// Renders a label's whole box (larger than the surface) tile by tile and checks where its ink lands.
class LabelAlignmentTest : public test::RenderFixture
{
protected:
    // The pool is cleared before the font-data check so that labels still waiting in it cannot
    // keep font data counted.
    void TearDown() override
    {
        RenderFixture::TearDown();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(engine::FontFreeType::getFontDataCacheSize(), 0u);
    }

    /// Alpha of every box pixel (label space, bottom row first): the label is moved under the surface
    /// one 64 x 64 tile at a time.
    std::vector<uint8_t> renderBox(Label* label)
    {
        engine::Scene* scene = runScene();
        label->setAnchorPoint(Vec2(0.0f, 0.0f));
        scene->addChild(label);
        // Pixels the tiles never cover stay 0, which inkOf never counts as ink.
        std::vector<uint8_t> box(size_t(kBoxWidth) * kBoxHeight, 0);
        // With 64-pixel tiles this visits rows 0 and 64 and columns 0, 64, 128 and 192, which is 2
        // x 4 frames for the 200 x 100 box.
        for (int tileY = 0; tileY * kHeight < kBoxHeight; ++tileY)
        {
            for (int tileX = 0; tileX * kWidth < kBoxWidth; ++tileX)
            {
                // A negative offset slides the tile at (tileX, tileY) onto the surface's origin,
                // because the anchor is at the bottom-left corner.
                label->setPosition(Vec2(float(-tileX * kWidth), float(-tileY * kHeight)));
                frame();
                const std::vector<uint8_t> pixels = readPixels();
                // Both bounds stop at the box's edge, so the last column of tiles copies only 8 of
                // its 64 columns. Only the first byte of each pixel is kept.
                for (int y = 0; y < kHeight && tileY * kHeight + y < kBoxHeight; ++y)
                    for (int x = 0; x < kWidth && tileX * kWidth + x < kBoxWidth; ++x)
                        box[size_t(tileY * kHeight + y) * kBoxWidth + size_t(tileX * kWidth + x)] =
                            pixels[(size_t(y) * kWidth + size_t(x)) * 4];
            }
        }
        return box;
    }

    /// Ink (red above 64) of rows [rowFrom, rowTo).
    static Ink inkOf(const std::vector<uint8_t>& box, int rowFrom, int rowTo)
    {
        Ink ink;
        // The row range is clamped to the box, so callers may pass bands that reach past either
        // edge.
        for (int y = std::max(rowFrom, 0); y < std::min(rowTo, kBoxHeight); ++y)
            for (int x = 0; x < kBoxWidth; ++x)
                if (box[size_t(y) * kBoxWidth + size_t(x)] > 64)
                {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.bottom = std::min(ink.bottom, y);
                    ink.top = std::max(ink.top, y);
                }
        return ink;
    }
};

TEST_F(LabelAlignmentTest, EveryLinesInkLiesWhereItsAlignmentPutsIt)
{
    for (TextHAlignment h : {TextHAlignment::LEFT, TextHAlignment::CENTER, TextHAlignment::RIGHT})
    {
        for (TextVAlignment v : {TextVAlignment::TOP, TextVAlignment::CENTER, TextVAlignment::BOTTOM})
        {
            SCOPED_TRACE(testing::Message() << "h " << int(h) << " v " << int(v));
            Label* label = Label::createWithTTF("Hello\nWide world", test::kDejaVuSans, 20.0f,
                                                Size(float(kBoxWidth), float(kBoxHeight)), h, v);
            ASSERT_NE(label, nullptr);
            ASSERT_EQ(label->getStringNumLines(), 2);
            const std::vector<uint8_t> box = renderBox(label);
            // Both lines are taken as exactly one line height tall, truncated to whole pixels.
            const int lineHeight = int(label->getLineHeight());
            const int textHeight = 2 * lineHeight;
            // Row just above the first line. For a line height of 23, TOP gives 100, CENTER gives
            // (100 + 46) / 2 = 73 and BOTTOM gives 46.
            const int firstTop = v == TextVAlignment::TOP      ? kBoxHeight
                                 : v == TextVAlignment::CENTER ? (kBoxHeight + textHeight) / 2
                                                               : textHeight;
            // Nothing outside the two bands.
            EXPECT_TRUE(inkOf(box, firstTop + 2, kBoxHeight).empty());
            // Rows below the second line, with 2 px of slack for descenders.
            EXPECT_TRUE(inkOf(box, 0, firstTop - textHeight - 2).empty());
            // Boundary between the two lines. For CENTER with a line height of 23 the first line
            // is read from rows [50, 75) and the second from rows [25, 50).
            const int split = firstTop - lineHeight;
            const Ink lines[2] = {inkOf(box, split, firstTop + 2), inkOf(box, firstTop - textHeight - 2, split)};
            for (const Ink& ink : lines)
            {
                ASSERT_FALSE(ink.empty());
                // Midpoint rounded up, so ink spanning columns 90..109 gives 100.
                const int middle = (ink.left + ink.right + 1) / 2;
                // Ink starts a glyph bearing (about 2 px for "H") inside the line's box.
                if (h == TextHAlignment::LEFT)
                {
                    EXPECT_GE(ink.left, 0);
                    EXPECT_LE(ink.left, 4);
                }
                else if (h == TextHAlignment::CENTER)
                {
                    // Centred ink may sit up to 2 px off the box's middle, allowing for uneven
                    // side bearings.
                    EXPECT_NEAR(middle, kBoxWidth / 2, 2);
                }
                else
                {
                    EXPECT_GE(ink.right, kBoxWidth - 4);
                    EXPECT_LT(ink.right, kBoxWidth);
                }
            }
            // "Hello" must come out narrower than "Wide world", which also shows the two bands
            // were not swapped.
            EXPECT_LT(lines[0].right - lines[0].left, lines[1].right - lines[1].left);
            // The label is detached before the next alignment pair is rendered.
            label->removeFromParent();
        }
    }
}
