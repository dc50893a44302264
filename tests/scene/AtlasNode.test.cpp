/*
 * Exercises AtlasNode through TileRow, a subclass that lays chosen tiles of a texture grid left to
 * right. It checks how whole items are counted from the texture size, with and without the content
 * scale. It also checks that a zero or negative item size fails initialisation, that colour is
 * premultiplied by opacity only for premultiplied textures, and that all tiles draw as one batch.
 * TileRow stores its tiles before initialisation because the tile count sets the atlas capacity.
 * The quads are written only when updateAtlasValues is called.
 */
#include "engine/scene/AtlasNode.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"

#include "RenderFixture.h"
#include "support/LogCapture.h"
#include "support/SheetFixtures.h"

#include <new>
#include <vector>

using engine::AtlasNode;
using engine::BlendFunc;
using engine::Color3B;
using engine::Color4B;
using engine::RefPtr;
using engine::Texture2D;
using engine::V3F_C4B_T2F_Quad;
using engine::Vec3;

namespace
{

/// Shows the given tiles side by side, left to right, as a character-grid
/// label would.
class TileRow : public AtlasNode
{
public:
    // The node is adopted before initialisation, so returning nullptr on failure releases it.
    static RefPtr<TileRow> make(Texture2D* texture, int width, int height, std::vector<int> tiles)
    {
        auto row = RefPtr<TileRow>::adopt(new TileRow());
        row->m_tiles = std::move(tiles);
        if (!row->initWithTexture(texture, width, height, static_cast<int>(row->m_tiles.size())))
            return nullptr;
        return row;
    }

    // Each tile index is split into a grid row (tile / itemsPerRow) and column (tile %
    // itemsPerRow), and the cell's pixel edges are divided by the texture size to get texture
    // coordinates. Quad i sits at x = i × itemWidth. For example, with a 48 x 16 texture, 16 x 16
    // items and tile 2: column 2, u from 32/48 to 1.0, v from 0 to 1.
    void updateAtlasValues() override
    {
        Texture2D* texture = getTexture();
        const float w = static_cast<float>(texture->getPixelsWide());
        const float h = static_cast<float>(texture->getPixelsHigh());
        // Uses the displayed colour and opacity, so premultiplication shows up in the vertex
        // colours.
        const Color4B color(getDisplayedColor().r, getDisplayedColor().g, getDisplayedColor().b, getDisplayedOpacity());
        for (size_t i = 0; i < m_tiles.size(); ++i)
        {
            const int row = m_tiles[i] / m_itemsPerRow;
            const int column = m_tiles[i] % m_itemsPerRow;
            const float left = static_cast<float>(column * m_itemWidth) / w;
            const float right = left + static_cast<float>(m_itemWidth) / w;
            const float top = static_cast<float>(row * m_itemHeight) / h;
            const float bottom = top + static_cast<float>(m_itemHeight) / h;
            const float x0 = static_cast<float>(i) * static_cast<float>(m_itemWidth);
            const float x1 = x0 + static_cast<float>(m_itemWidth);
            const auto y1 = static_cast<float>(m_itemHeight);
            V3F_C4B_T2F_Quad quad;
            // The texture's top edge (v = top) goes to the quad's upper edge, y1.
            quad.tl = {Vec3(x0, y1, 0), color, {left, top}};
            quad.bl = {Vec3(x0, 0, 0), color, {left, bottom}};
            quad.tr = {Vec3(x1, y1, 0), color, {right, top}};
            quad.br = {Vec3(x1, 0, 0), color, {right, bottom}};
            // Index i stays below the atlas capacity because make initialised the atlas with one
            // quad per tile.
            m_textureAtlas->updateQuad(quad, static_cast<ssize_t>(i));
        }
    }

private:
    std::vector<int> m_tiles;
};

class AtlasNodeTest : public test::RenderFixture
{
protected:
    /// A texture of the given pixel size without premultiplied alpha.
    static RefPtr<Texture2D> blank(int width, int height)
    {
        auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
        // Zero-filled RGBA8888 data, four bytes per pixel.
        const std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 0);
        EXPECT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                          Texture2D::PixelFormat::RGBA8888, width, height, {}));
        return texture;
    }

    /// Three 16 x 16 cells side by side: red, green, blue.
    Texture2D* cells()
    {
        // A 48 x 16 PNG whose columns x < 16 are red, x < 32 green, and the rest blue. The texture
        // comes back from the texture cache as a raw pointer that is never adopted.
        const std::string file =
            test::writeRgbaPng(dir.file("cells.png"), 48, 16,
                               [](int x, int)
                               {
                                   if (x < 16)
                                       return Color4B(255, 0, 0, 255);
                                   return x < 32 ? Color4B(0, 255, 0, 255) : Color4B(0, 0, 255, 255);
                               });
        return director->getTextureCache()->addImage(file);
    }
};

TEST_F(AtlasNodeTest, GridCountsWholeItems)
{
    struct Case
    {
        int textureWidth, textureHeight, itemWidth, itemHeight;
        int perRow, perColumn;
    };
    // Only whole items count. 256 / 20 = 12 and 64 / 20 = 3 drop the remainders, and a 10 x 10
    // texture holds no 16 x 16 item at all, yet initialisation still succeeds.
    const Case cases[] = {{256, 64, 16, 16, 16, 4}, {256, 64, 20, 20, 12, 3}, {10, 10, 16, 16, 0, 0}};
    for (const Case& c : cases)
    {
        auto texture = blank(c.textureWidth, c.textureHeight);
        auto node = TileRow::make(texture.get(), c.itemWidth, c.itemHeight, {0});
        ASSERT_NE(node.get(), nullptr);
        EXPECT_EQ(node->getItemsPerRow(), c.perRow) << c.itemWidth;
        EXPECT_EQ(node->getItemsPerColumn(), c.perColumn) << c.itemWidth;
        // One quad to draw, matching the single tile passed to make.
        EXPECT_EQ(node->getQuadsToDraw(), 1);
    }
}

TEST_F(AtlasNodeTest, IgnoringTheContentScaleCountsPixels)
{
    // With scale 2 the 256 x 64 pixel texture is 128 x 32 points, so there are 128 / 16 = 8 items
    // per row and 32 / 16 = 2 per column.
    director->setContentScaleFactor(2.0f);
    auto texture = blank(256, 64); // 128 x 32 points
    auto inPoints = TileRow::make(texture.get(), 16, 16, {0});
    EXPECT_EQ(inPoints->getItemsPerRow(), 8);
    EXPECT_EQ(inPoints->getItemsPerColumn(), 2);

    // Built without make so that the flag is set before initWithTexture, which computes the grid.
    // In pixels that gives 256 / 16 = 16 by 64 / 16 = 4.
    auto inPixels = RefPtr<TileRow>::adopt(new TileRow());
    inPixels->setIgnoreContentScaleFactor(true);
    ASSERT_TRUE(inPixels->initWithTexture(texture.get(), 16, 16, 1));
    EXPECT_EQ(inPixels->getItemsPerRow(), 16);
    EXPECT_EQ(inPixels->getItemsPerColumn(), 4);
    director->setContentScaleFactor(1.0f);
}

// A zero tile size used to divide by zero when the grid was computed.
TEST_F(AtlasNodeTest, ATileSizeOfZeroFailsInitialisation)
{
    auto texture = blank(16, 16);
    // A fresh log capture on each pass, so each bad size must log its own error.
    for (const auto& size : {std::pair<int, int>{0, 16}, {16, 0}, {-4, 4}})
    {
        test::LogCapture log;
        EXPECT_EQ(TileRow::make(texture.get(), size.first, size.second, {0}).get(), nullptr);
        EXPECT_TRUE(log.contains("AtlasNode: item size", engine::LogLevel::Error));
    }
}

TEST_F(AtlasNodeTest, ColourIsPremultipliedOnlyForPremultipliedTextures)
{
    auto straight = TileRow::make(blank(16, 16).get(), 16, 16, {0});
    EXPECT_FALSE(straight->isOpacityModifyRGB());
    EXPECT_EQ(straight->getBlendFunc().src, BlendFunc::ALPHA_NON_PREMULTIPLIED.src);
    EXPECT_EQ(straight->getBlendFunc().dst, BlendFunc::ALPHA_NON_PREMULTIPLIED.dst);
    // The texture has straight alpha, so opacity 128 leaves the displayed colour as set.
    straight->setOpacity(128);
    straight->setColor(Color3B(255, 128, 0));
    EXPECT_EQ(straight->getColor(), Color3B(255, 128, 0));
    EXPECT_EQ(straight->getDisplayedColor(), Color3B(255, 128, 0));

    Texture2D* texture = cells();
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->hasPremultipliedAlpha());
    auto premultiplied = TileRow::make(texture, 16, 16, {0});
    EXPECT_TRUE(premultiplied->isOpacityModifyRGB());
    EXPECT_EQ(premultiplied->getBlendFunc().src, BlendFunc::ALPHA_PREMULTIPLIED.src);
    EXPECT_EQ(premultiplied->getColor(), Color3B::WHITE);
    premultiplied->setColor(Color3B(255, 128, 0));
    premultiplied->setOpacity(128);
    // Displayed colour is the colour scaled by opacity / 255: 255 × 128 / 255 = 128, and 128 × 128
    // / 255 ≈ 64.
    EXPECT_EQ(premultiplied->getDisplayedColor(), Color3B(128, 64, 0));
    EXPECT_EQ(premultiplied->getColor(), Color3B(255, 128, 0));
    // Turning the rule off shows the colour as set.
    premultiplied->setOpacityModifyRGB(false);
    EXPECT_EQ(premultiplied->getDisplayedColor(), Color3B(255, 128, 0));
}

TEST_F(AtlasNodeTest, DrawsTheChosenCellsWithOneCommand)
{
    Texture2D* texture = cells();
    ASSERT_NE(texture, nullptr);
    // Tiles {2, 0, 1} make quad 0 blue, quad 1 red and quad 2 green, since 48 / 16 gives 3 items
    // per row.
    auto node = TileRow::make(texture, 16, 16, {2, 0, 1});
    ASSERT_NE(node.get(), nullptr);
    EXPECT_EQ(node->getItemsPerRow(), 3);
    node->updateAtlasValues();
    // At position (8, 8) quads 0, 1 and 2 cover x 8-24, 24-40 and 40-56, so the probes at x 16, 32
    // and 48 land in each in turn. y 30 lies above the 16-pixel row.
    node->setPosition(8, 8);

    engine::Scene* scene = runScene();
    frame();
    // The empty scene's batch count is the baseline, so three quads adding exactly one batch shows
    // they share a single command.
    const int64_t emptyDraws = director->getRenderer()->getDrawnBatches();
    scene->addChild(node.get());
    frame();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), emptyDraws + 1);
    EXPECT_TRUE(near(readPixel(16, 16), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(readPixel(32, 16), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(readPixel(48, 16), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(readPixel(16, 30), Color4B(0, 0, 0, 255)));

    // No quads to draw: the command is still submitted, and draws nothing.
    node->setQuadsToDraw(0);
    // A standalone renderer only queues the command, so the queue can be counted without drawing.
    engine::Renderer renderer;
    node->draw(&renderer, engine::Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer.getQueuedCommandCount(), 1u);
    node->removeFromParent();
}

} // namespace
