/*
 * Checks that sprite sheets built by SpriteSheetPage draw back exactly like their source pictures.
 * The first test renders each Picture with PictureRenderer at scales 1 and 2 and stores the raster
 * as a reference PNG. It then packs all rasters into one page, writes the page and a format 3
 * plist into sd/ or hd/, loads the plist through SpriteFrameCache and compares each drawn frame
 * with its reference. The second test builds a page from synthetic rasters and checks trimming,
 * offsets, extrusion, padding and both plist formats.
 */
#include "game/content/PictureRenderer.h"
#include "game/content/ResourceTree.h"
#include "game/content/SpriteSheetPage.h"

#include "SheetDrawFixture.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstring>
#include <map>

using content::Picture;
using content::Raster;
using content::SpriteSheetPage;

namespace
{

/// A picture with a transparent margin of `margin` points around a diagonal gradient and a dot, so that
/// trimming, turning and sampling all show.
Picture picture(const std::string& name, double width, double height, double margin, bool trimmable = true)
{
    Picture p;
    p.name = name;
    p.width = width;
    p.height = height;
    p.trimmable = trimmable;
    p.draw = [width, height, margin](cairo_t* cr)
    {
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, width, height);
        cairo_pattern_add_color_stop_rgba(gradient, 0, 0.9, 0.2, 0.1, 1);
        cairo_pattern_add_color_stop_rgba(gradient, 1, 0.1, 0.3, 0.9, 0.6);
        // The filled rectangle starts margin from the left and 1.5 margin from the top, and ends
        // margin before the right and bottom edges, so the transparent border is uneven. A margin
        // of 0 leaves nothing to trim.
        cairo_rectangle(cr, margin, margin * 1.5, width - 2 * margin, height - 2.5 * margin);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
        // The dot sits 3 points inside the filled area's bottom-left corner, so a wrongly turned
        // frame shows it in another place.
        cairo_arc(cr, margin + 3, height - margin - 3, 2.5, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 0.2, 0.8);
        cairo_fill(cr);
    };
    return p;
}

std::vector<Picture> pictures()
{
    // Names without .png, tile.png that may not be trimmed, and plate.png and edge with no margin
    // cover the naming and trimming cases the sheet must handle.
    return {picture("long_bar.png", 120, 14, 2),   picture("tall", 14, 110, 3), picture("disc.png", 40, 40, 6),
            picture("tile.png", 32, 32, 4, false), picture("small", 10, 12, 1), picture("plate.png", 70, 30, 0),
            picture("badge.png", 26, 60, 5),       picture("edge", 50, 8, 0)};
}

class PackedFramesTest : public test::SheetDrawFixture
{
};

} // namespace

TEST_F(PackedFramesTest, DrawnFramesMatchTheirPicturesInBothFolders)
{
    test::TempDir dir;
    content::ResourceTree tree(dir.path());
    bool sawRotated = false;
    bool sawTrimmed = false;
    for (int scale : {1, 2})
    {
        const std::string folder = scale == 1 ? "sd/" : "hd/";
        std::vector<SpriteSheetPage::Input> inputs;
        for (const Picture& p : pictures())
        {
            std::string error;
            Raster pixels = content::PictureRenderer::render(p, scale, error);
            ASSERT_TRUE(error.empty()) << error;
            // Names without a dot get .png appended to form the reference file name. The same rule
            // is applied when the references are read back below.
            ASSERT_TRUE(tree.writePng(folder + "ref_" + p.name + (p.name.find('.') == std::string::npos ? ".png" : ""),
                                      pixels));
            inputs.push_back({p.name, std::move(pixels), p.trimmable,
                              p.name == "disc.png" ? std::vector<std::string>{"disc"} : std::vector<std::string>{}});
        }
        SpriteSheetPage page;
        std::string error;
        ASSERT_TRUE(page.build("Test.plist", std::move(inputs), error)) << error;
        ASSERT_TRUE(tree.writePng(folder + "TestSheet.png", page.getPage()));
        ASSERT_TRUE(tree.writePlist(folder + "Test.plist", page.toPlist(3, "TestSheet.png")));
        for (const SpriteSheetPage::Frame& frame : page.getFrames())
        {
            sawRotated = sawRotated || frame.rotated;
            // A frame counts as trimmed when its stored width is less than its source width.
            sawTrimmed = sawTrimmed || frame.trim.width < frame.sourceWidth;
            if (frame.name == "tile.png")
            {
                // tile.png was marked untrimmable, so it keeps its full width. The test also
                // expects it not to be turned.
                EXPECT_FALSE(frame.rotated);
                EXPECT_EQ(frame.trim.width, frame.sourceWidth);
            }
        }

        // The fixture's useScale gets the scale and this folder before the plist is loaded, so the
        // cache reads this scale's files.
        useScale(scale, tree.path(folder));
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Test.plist");
        std::vector<Placed> placed;
        int x = 0;
        int y = 0;
        int rowHeight = 0;
        std::vector<std::string> names;
        const std::vector<Picture> all = pictures();
        for (const Picture& p : all)
            names.push_back(p.name);
        names.push_back("disc");
        // Frames are laid out left to right with 4 pixels between them. A new row starts below the
        // tallest frame so far when the next frame would pass kSize.
        for (const std::string& name : names)
        {
            const Picture* p = nullptr;
            for (const Picture& candidate : all)
                p = candidate.name == name || (name == "disc" && candidate.name == "disc.png") ? &candidate : p;
            ASSERT_NE(p, nullptr);
            const int w = content::PictureRenderer::pixelWidth(*p, scale);
            const int h = content::PictureRenderer::pixelHeight(*p, scale);
            if (x + w > kSize)
            {
                x = 0;
                y += rowHeight + 4;
                rowHeight = 0;
            }
            placed.push_back({name, x, y});
            x += w + 4;
            rowHeight = std::max(rowHeight, h);
        }
        const std::vector<uint8_t> drawn = draw(placed);
        for (const Placed& item : placed)
        {
            const std::string file = item.frame == "disc" ? "disc.png" : item.frame;
            auto reference = engine::RefPtr<engine::Image>::adopt(new engine::Image());
            // Each drawn block must equal its reference pixel for pixel over the reference's full
            // size, so trimmed and turned frames must come back untrimmed and upright.
            ASSERT_TRUE(reference->initWithImageFile(
                tree.path(folder + "ref_" + file + (file.find('.') == std::string::npos ? ".png" : ""))));
            EXPECT_TRUE(
                sameBlock(drawn, item.x, item.y, *reference, 0, 0, reference->getWidth(), reference->getHeight()))
                << item.frame << " at scale " << scale;
        }
    }
    EXPECT_TRUE(sawRotated) << "no frame was turned: the test does not cover turned frames";
    EXPECT_TRUE(sawTrimmed);
}

TEST(SpriteSheetPageTest, OffsetsPaddingAndExtrusion)
{
    std::vector<SpriteSheetPage::Input> inputs;
    for (int i = 0; i < 6; ++i)
    {
        // Frame i is 20 + 3i by 10 + i pixels, so all six have different sizes.
        Raster r(20 + i * 3, 10 + i);
        // Opaque block away from the top-left corner: trim (3, 2) to the right and bottom edge.
        for (int y = 2; y < r.getHeight(); ++y)
        {
            for (int x = 3; x < r.getWidth(); ++x)
            {
                uint8_t* p = r.pixel(x, y);
                // The bytes depend on x, y and i, so a shifted, turned or swapped region would not
                // read back equal.
                p[0] = uint8_t(10 * i + x);
                p[1] = uint8_t(y);
                p[2] = 200;
                p[3] = 255;
            }
        }
        inputs.push_back({"f" + std::to_string(i), r, true, {}});
    }
    SpriteSheetPage page;
    std::string error;
    ASSERT_TRUE(page.build("T.plist", inputs, error)) << error;
    const auto& frames = page.getFrames();
    ASSERT_EQ(frames.size(), 6u);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const SpriteSheetPage::Frame& f = frames[i];
        EXPECT_EQ(f.trim.x, 3);
        EXPECT_EQ(f.trim.y, 2);
        // For f0 the source is 20 x 10 and the trim is 17 x 8 at (3, 2). The trim centre's x is 3
        // + 8.5 = 11.5 against 10, giving 1.5. Its y is 2 + 4 = 6 against 5, a difference of 1
        // that is negated to -1. Each larger frame grows its trim and source alike, so every frame
        // gets the same offsets.
        EXPECT_DOUBLE_EQ(f.offsetX(), 1.5);
        EXPECT_DOUBLE_EQ(f.offsetY(), -1.0);
        // The frame reads back as drawn.
        const Raster back = page.untrimmedFrame(f);
        // untrimmedFrame rebuilds the full source raster, transparent border included.
        EXPECT_EQ(back.getBytes(), inputs[i].pixels.getBytes()) << f.name;
        // The ring around the stored region repeats its edge.
        const int w = f.rotated ? f.trim.height : f.trim.width;
        const int h = f.rotated ? f.trim.width : f.trim.height;
        // The pixel diagonally outside the top-left corner must copy the corner pixel, and the
        // same holds at the bottom-right.
        EXPECT_EQ(0, std::memcmp(page.getPage().pixel(f.x - 1, f.y - 1), page.getPage().pixel(f.x, f.y), 4));
        EXPECT_EQ(
            0, std::memcmp(page.getPage().pixel(f.x + w, f.y + h), page.getPage().pixel(f.x + w - 1, f.y + h - 1), 4));
        // Two stored regions, rings included, keep the padding between them.
        for (size_t j = 0; j < i; ++j)
        {
            const SpriteSheetPage::Frame& g = frames[j];
            const int gw = g.rotated ? g.trim.height : g.trim.width;
            const int gh = g.rotated ? g.trim.width : g.trim.height;
            // Each region carries kExtrusion pixels on every side, so two regions need kPadding
            // plus both rings between them.
            const int gap = SpriteSheetPage::kPadding + 2 * SpriteSheetPage::kExtrusion;
            const bool apart =
                f.x + w + gap <= g.x || g.x + gw + gap <= f.x || f.y + h + gap <= g.y || g.y + gh + gap <= f.y;
            EXPECT_TRUE(apart) << f.name << " and " << g.name;
        }
    }
    const engine::ValueMap plist = page.toPlist(3, "T.png");
    const engine::ValueMap& f0 = plist.at("frames").asValueMap().at("f0").asValueMap();
    EXPECT_EQ(f0.at("spriteOffset").asString(), "{1.5,-1}");
    // spriteSize is the trimmed 17 x 8 and spriteSourceSize the full 20 x 10.
    EXPECT_EQ(f0.at("spriteSize").asString(), "{17,8}");
    EXPECT_EQ(f0.at("spriteSourceSize").asString(), "{20,10}");
    EXPECT_EQ(plist.at("metadata").asValueMap().at("format").asInt(), 3);
    EXPECT_EQ(plist.at("metadata").asValueMap().at("textureFileName").asString(), "T.png");
    // Format 2 with an empty texture name omits textureFileName and uses the key sourceSize.
    const engine::ValueMap two = page.toPlist(2, "");
    EXPECT_EQ(two.at("metadata").asValueMap().count("textureFileName"), 0u);
    EXPECT_EQ(two.at("frames").asValueMap().at("f0").asValueMap().at("sourceSize").asString(), "{20,10}");
}
