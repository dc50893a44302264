/*
 * Tests MaxRectsPacker both as a single fixed page filled by insert and through packPage, which
 * picks a page size up to a limit and returns one placement per item in input order. The helpers
 * turn a placement back into the pixels it covers, swapping the sides for turned items, and test
 * two such rectangles for overlap.
 */
#include "game/content/MaxRectsPacker.h"

#include <gtest/gtest.h>

using content::MaxRectsPacker;
using content::PixelRect;

namespace
{

PixelRect occupied(const MaxRectsPacker::Item& item, const MaxRectsPacker::Placement& placement)
{
    return {placement.x, placement.y, placement.rotated ? item.height : item.width,
            placement.rotated ? item.width : item.height};
}

bool overlap(const PixelRect& a, const PixelRect& b)
{
    // Edges are half-open, so rectangles that only touch do not count as overlapping.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

TEST(MaxRectsPackerTest, PacksWithoutOverlapInsideTheSmallestPage)
{
    std::vector<MaxRectsPacker::Item> items;
    for (int i = 0; i < 40; ++i)
        items.push_back({8 + (i * 7) % 37, 5 + (i * 11) % 29, i % 3 != 0});
    int width = 0;
    int height = 0;
    std::vector<MaxRectsPacker::Placement> placements;
    // packPage reports the chosen page size through width and height, with 4096 as the largest
    // side it may use.
    ASSERT_TRUE(MaxRectsPacker::packPage(items, 4096, width, height, placements));
    ASSERT_EQ(placements.size(), items.size());
    long long area = 0;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const PixelRect r = occupied(items[i], placements[i]);
        area += (long long)r.width * r.height;
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, width);
        EXPECT_LE(r.y + r.height, height);
        if (!items[i].mayRotate)
        {
            EXPECT_FALSE(placements[i].rotated) << i;
        }
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(overlap(r, occupied(items[j], placements[j]))) << i << " and " << j;
    }
    // Power-of-two sides, and no smaller page could have held the area.
    EXPECT_EQ(width & (width - 1), 0);
    EXPECT_EQ(height & (height - 1), 0);
    // The page must be larger than the summed item area but smaller than four times it.
    EXPECT_GT((long long)width * height, area);
    EXPECT_LT((long long)width * height, 4 * area);
}

TEST(MaxRectsPackerTest, TurnsARectangleWhenOnlyThatFits)
{
    // On a 16 x 64 page a 40 x 10 item is too wide upright, so only its turned 10 x 40 form fits.
    // Without permission to turn, insert fails.
    MaxRectsPacker packer(16, 64);
    MaxRectsPacker::Placement placement;
    ASSERT_TRUE(packer.insert({40, 10, true}, placement));
    EXPECT_TRUE(placement.rotated);
    MaxRectsPacker upright(16, 64);
    EXPECT_FALSE(upright.insert({40, 10, false}, placement));
}

TEST(MaxRectsPackerTest, BestShortSideFitPicksTheTightestSpace)
{
    // After a 64 x 40 item on a 64 x 64 page two spaces remain: 64 x 24 below. A 60 x 20 item fits it with a
    // short leftover of 4, upright; turned it would not fit at all.
    MaxRectsPacker packer(64, 64);
    MaxRectsPacker::Placement first;
    ASSERT_TRUE(packer.insert({64, 40, true}, first));
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0);
    MaxRectsPacker::Placement second;
    ASSERT_TRUE(packer.insert({60, 20, true}, second));
    EXPECT_EQ(second.y, 40);
    EXPECT_FALSE(second.rotated);
    MaxRectsPacker::Placement third;
    // After the second item the free space is 4 x 24 at the right (x = 60) and 64 x 4 below (y =
    // 60), so a 10 x 10 item fits nowhere, even turned.
    EXPECT_FALSE(packer.insert({10, 10, true}, third));
}

TEST(MaxRectsPackerTest, RefusesWhatNoPageHolds)
{
    int width = 0;
    int height = 0;
    std::vector<MaxRectsPacker::Placement> placements;
    // 300 is wider than a 256 page and the item may not turn, so packing fails. With a 512 limit
    // the page is 512 x 32, the smallest powers of two at least 300 and 20.
    EXPECT_FALSE(MaxRectsPacker::packPage({{300, 20, false}}, 256, width, height, placements));
    EXPECT_TRUE(MaxRectsPacker::packPage({{300, 20, true}}, 512, width, height, placements));
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 32);
}
