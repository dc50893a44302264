/*
 * Checks that DistanceMap::make turns an 8-bit coverage bitmap into a byte field that is padded by
 * Spread pixels on every side. The first test rasterizes analytic shapes and compares each output
 * pixel with its exact signed distance, mapped through expectedByte. It allows 4 levels of error
 * and skips pixels near the corners it lists. The second test pins the centre byte for empty,
 * full, one-pixel and half-covered bitmaps. It also checks that a null 0 x 0 input gives an empty
 * result.
 */
#include "engine/text/DistanceMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using engine::DistanceMap;

namespace
{

constexpr int S = DistanceMap::Spread;

int expectedByte(double signedDistance)
{
    return int(std::clamp(128.0 - 16.0 * signedDistance, 0.0, 255.0));
}

struct Shape
{
    const char* name;
    int width;
    int height;
    // Coverage 0..1 of a pixel, and the signed distance (positive outside) from a point, bitmap coordinates.
    std::function<double(int x, int y)> coverage;
    std::function<double(double x, double y)> distance;
    // Points near which the transform is known to be rough.
    std::vector<std::pair<double, double>> corners;
};

// Row-major, one byte a pixel, with coverage rounded to 0..255.
std::vector<unsigned char> rasterize(const Shape& shape)
{
    std::vector<unsigned char> bitmap(size_t(shape.width) * shape.height);
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x)
            bitmap[size_t(y) * shape.width + x] = (unsigned char)std::lround(255.0 * shape.coverage(x, y));
    return bitmap;
}

} // namespace

TEST(DistanceMap, MatchesABruteForceEuclideanReference)
{
    // A radius of 6 about (8, 8) leaves a 2 px margin inside the 16 x 16 bitmap.
    const double radius = 6.0;
    const double cx = 8.0;
    const double cy = 8.0;
    const Shape shapes[] = {
        {"filled square",
         12,
         12,
         [](int, int) { return 1.0; },
         [](double x, double y)
         {
             // Signed distance to the box 0..12 centred at (6, 6): q is each axis's distance past
             // the half-size. Outside, only the positive parts count; inside, the nearer side
             // gives a negative value. At (3, 6): qx = -3, qy = -6, so the result is -3.
             const double qx = std::fabs(x - 6.0) - 6.0;
             const double qy = std::fabs(y - 6.0) - 6.0;
             const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
             return outside + std::min(std::max(qx, qy), 0.0);
         },
         {{0, 0}, {12, 0}, {0, 12}, {12, 12}}},
        {"anti-aliased disc",
         16,
         16,
         [&](int x, int y)
         {
             // 16 x 16 samples a pixel: coverage is the fraction of the 256 sample centres that
             // fall inside the circle.
             int inside = 0;
             for (int sy = 0; sy < 16; ++sy)
                 for (int sx = 0; sx < 16; ++sx)
                     inside += std::hypot(x + (sx + 0.5) / 16 - cx, y + (sy + 0.5) / 16 - cy) < radius;
             return inside / 256.0;
         },
         [&](double x, double y) { return std::hypot(x - cx, y - cy) - radius; },
         {}},
    };
    for (const Shape& shape : shapes)
    {
        SCOPED_TRACE(shape.name);
        const std::vector<unsigned char> bitmap = rasterize(shape);
        const std::vector<unsigned char> map = DistanceMap::make(bitmap.data(), shape.width, shape.height);
        // Each side of the field is the bitmap side plus Spread on both ends.
        const int w = shape.width + 2 * S;
        const int h = shape.height + 2 * S;
        ASSERT_EQ(map.size(), size_t(w) * h);
        int compared = 0;
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                // Pixel centre in bitmap coordinates: the glyph sits Spread pixels in from each side.
                const double px = x - S + 0.5;
                const double py = y - S + 0.5;
                // Pixels within 2.5 px of a listed corner on both axes are left out.
                const bool nearCorner = std::any_of(
                    shape.corners.begin(), shape.corners.end(),
                    [&](auto c) { return std::fabs(px - c.first) < 2.5 && std::fabs(py - c.second) < 2.5; });
                if (nearCorner)
                    continue;
                ++compared;
                EXPECT_NEAR(map[size_t(y) * w + x], expectedByte(shape.distance(px, py)), 4) << "at " << x << ", " << y;
            }
        }
        // Keeps the corner skipping from hollowing out the test: more than half of the field must
        // still be compared.
        EXPECT_GT(compared, w * h / 2);
    }
}

TEST(DistanceMap, DegenerateBitmapsGiveDefinedFields)
{
    struct Case
    {
        const char* name;
        int size;
        unsigned char value;
        int centre; // the byte at the bitmap's centre pixel
    };
    const Case cases[] = {
        {"empty: no edge anywhere", 4, 0, 0},
        {"full: 1.5 px inside", 4, 255, 152},
        {"one pixel: 0.5 px inside", 1, 255, 136},
        {"half covered: on the edge", 4, 128, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bitmap(size_t(c.size) * c.size, c.value);
        const std::vector<unsigned char> map = DistanceMap::make(bitmap.data(), c.size, c.size);
        const int w = c.size + 2 * S;
        ASSERT_EQ(map.size(), size_t(w) * w);
        // Row and column S + size / 2 is the centre pixel: for size 4 the centre lies 1.5 px from
        // the edge (152); for size 1 it is the only pixel, 0.5 px in (136).
        EXPECT_NEAR(map[size_t(S + c.size / 2) * w + S + c.size / 2], c.centre, 1);
        // Index 0 lies Spread pixels outside the bitmap in both axes, so it must read as outside
        // in every case, the empty one included.
        EXPECT_LT(map[0], 128); // the field's corner is outside
    }
    EXPECT_TRUE(DistanceMap::make(nullptr, 0, 0).empty());
}
