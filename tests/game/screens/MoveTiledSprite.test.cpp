#include "game/screens/MoveTiledSprite.h"

#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Sprite.h"

#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace
{

// A tile whose every pixel tells its own place: red grows to the right, green upwards (image rows run
// downwards), blue is constant and alpha opaque.
test::Bytes tilePixels(int width, int height)
{
    test::Bytes rows;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            rows.push_back(static_cast<uint8_t>(20 + x * 200 / width));
            rows.push_back(static_cast<uint8_t>(20 + (height - 1 - y) * 200 / height));
            rows.push_back(90);
            rows.push_back(255);
        }
    return rows;
}

void writeTilePng(const std::string& path, int width, int height, const test::Bytes& rows)
{
    test::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.rows = rows;
    const test::Bytes bytes = test::makePng(spec);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

class MoveTiledSpriteTest : public test::UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        writeTilePng(dir.file("patern.png"), kTileW, kTileH, tilePixels(kTileW, kTileH));
    }

    MoveTiledSprite* addPattern(float speed, float angle)
    {
        MoveTiledSprite* node = MoveTiledSprite::create("patern.png", speed, angle);
        if (node)
            scene->addChild(node);
        return node;
    }

    /// Whether every pixel shows the pattern (its blue is constant; the cleared surface is black).
    static bool everyPixelCovered(int* firstX, int* firstY)
    {
        const std::vector<uint8_t> pixels = readPixels();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (std::abs(pixels[static_cast<size_t>((y * kWidth + x) * 4 + 2)] - 90) > 2)
                {
                    *firstX = x;
                    *firstY = y;
                    return false;
                }
        return true;
    }

    // Sizes that divide the 64-point area: the first grid then reaches its right edge.
    static constexpr int kTileW = 16;
    static constexpr int kTileH = 8;
};

TEST_F(MoveTiledSpriteTest, FirstGridStartsOneColumnLeftOfTheOriginAndCoversTheArea)
{
    MoveTiledSprite* node = addPattern(0.25f, 315.0f);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTileSize(), engine::Size(kTileW, kTileH));
    EXPECT_EQ(node->getTileArea(), engine::Size(kWidth, kHeight));
    // Tile (c, r) is centred at ((c - 1) w + w / 2, (r - 1) h + h / 2).
    engine::Node* first = node->getChildByTag(node->getTileTag(0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPosition(), engine::Vec2(-kTileW / 2.0f, -kTileH / 2.0f));
    engine::Node* laterRow = node->getChildByTag(node->getTileTag(-1, 1));
    ASSERT_NE(laterRow, nullptr);
    EXPECT_EQ(laterRow->getPosition(), engine::Vec2(-1.5f * kTileW, kTileH / 2.0f));
    EXPECT_EQ(node->getChildByTag(node->getTileTag(-1, 0)), nullptr);

    frame();
    int x = 0;
    int y = 0;
    EXPECT_TRUE(everyPixelCovered(&x, &y)) << "hole at " << x << "," << y;
}

TEST_F(MoveTiledSpriteTest, TagsEncodeColumnAndRowAndNeighboursDifferByOneOrAThousand)
{
    MoveTiledSprite* node = addPattern(0.25f, 315.0f);
    ASSERT_NE(node, nullptr);
    const struct
    {
        int column;
        int row;
        int tag;
    } cases[] = {{0, 0, 1000000}, {3, 2, 1002003}, {-1, 1, 1000999}, {-1, 0, 999999}, {0, -1, 999000}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        EXPECT_EQ(node->getTileTag(c.column, c.row), c.tag);
        int column = 0;
        int row = 0;
        node->getTilePos(c.tag, &column, &row);
        // A negative column reads back as another pair, yet re-encoding its neighbours gives tag +- 1 / +- 1000.
        EXPECT_EQ(node->getTileTag(column + 1, row), c.tag + 1);
        EXPECT_EQ(node->getTileTag(column - 1, row), c.tag - 1);
        EXPECT_EQ(node->getTileTag(column, row + 1), c.tag + 1000);
        EXPECT_EQ(node->getTileTag(column, row - 1), c.tag - 1000);
    }
}

TEST_F(MoveTiledSpriteTest, DriftsAQuarterPointPerFrameToTheLowerRight)
{
    MoveTiledSprite* node = addPattern(0.25f, 315.0f);
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->getMoveX(), 0.1768f, 1e-4f);
    EXPECT_NEAR(node->getMoveY(), -0.1768f, 1e-4f);
    engine::Node* tile = node->getChildByTag(node->getTileTag(1, 1));
    ASSERT_NE(tile, nullptr);
    const engine::Vec2 start = tile->getPosition();
    for (int i = 0; i < 10; ++i)
        frame();
    // The time step is not used: the drift is per frame.
    EXPECT_NEAR(tile->getPosition().x - start.x, 1.768f, 1e-3f);
    EXPECT_NEAR(tile->getPosition().y - start.y, -1.768f, 1e-3f);
}

TEST_F(MoveTiledSpriteTest, PictureMovesByTheStepEachFrame)
{
    const struct
    {
        float speed;
        float angle;
        int dx;
        int dy;
    } cases[] = {{2.0f, 0.0f, 2, 0}, {2.0f, 90.0f, 0, 2}, {2.0f * std::sqrt(2.0f), 315.0f, 2, -2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle);
        scene->removeAllChildren();
        ASSERT_NE(addPattern(c.speed, c.angle), nullptr);
        frame();
        const std::vector<uint8_t> before = readPixels();
        const int frames = 3;
        for (int i = 0; i < frames; ++i)
            frame();
        const std::vector<uint8_t> after = readPixels();
        const int dx = c.dx * frames;
        const int dy = c.dy * frames;
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const int fromX = x - dx;
                const int fromY = y - dy;
                if (fromX < 0 || fromY < 0 || fromX >= kWidth || fromY >= kHeight)
                    continue;
                for (int channel = 0; channel < 4; ++channel)
                {
                    const int now = after[static_cast<size_t>((y * kWidth + x) * 4 + channel)];
                    const int then = before[static_cast<size_t>((fromY * kWidth + fromX) * 4 + channel)];
                    if (std::abs(now - then) > 3)
                        ++differing;
                }
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(MoveTiledSpriteTest, AreaStaysCoveredWhileTilesComeAndGo)
{
    MoveTiledSprite* node = addPattern(0.25f, 315.0f);
    ASSERT_NE(node, nullptr);
    ssize_t most = 0;
    // 400 frames drift 70 points: more than a tile in both directions.
    for (int i = 0; i < 400; ++i)
    {
        frame();
        most = std::max(most, node->getChildrenCount());
        int x = 0;
        int y = 0;
        ASSERT_TRUE(everyPixelCovered(&x, &y)) << "frame " << i << ": hole at " << x << "," << y;
    }
    // Covering 64 x 64 with 16 x 8 tiles takes 4 x 8, plus a ring.
    EXPECT_LE(most, 6 * 10 + 8);
    EXPECT_GE(most, 4 * 8);
}

// Hours of drift: every tile still stands exactly on one grid, so no hairline of what lies behind opens between
// two neighbours (a gap a hundredth of a point wide shows as a line of pixels where a pixel centre falls in it).
TEST_F(MoveTiledSpriteTest, TilesStayExactlyATileApartAfterLongDrift)
{
    MoveTiledSprite* node = addPattern(0.25f, 315.0f);
    ASSERT_NE(node, nullptr);
    for (int i = 0; i < 20000; ++i)
        node->update(0.0f);
    const engine::Vec2 first = node->getChildren().at(0)->getPosition();
    for (engine::Node* tile : node->getChildren())
    {
        const engine::Vec2 at = tile->getPosition();
        EXPECT_EQ(std::fmod(at.x - first.x, static_cast<float>(kTileW)), 0.0f) << at.x << " against " << first.x;
        EXPECT_EQ(std::fmod(at.y - first.y, static_cast<float>(kTileH)), 0.0f) << at.y << " against " << first.y;
    }
}

TEST_F(MoveTiledSpriteTest, EdgeStateOfATile)
{
    MoveTiledSprite* node = addPattern(0.25f, 315.0f);
    ASSERT_NE(node, nullptr);
    engine::Sprite* tile = engine::Sprite::create("patern.png");
    ASSERT_NE(tile, nullptr);
    const struct
    {
        engine::Vec2 at;
        int state;
    } cases[] = {
        {{32, 32}, 0},        // wholly inside
        {{8, 32}, 2},         // left edge exactly on 0 is not inside
        {{5, 32}, 2},         // partly outside on the left
        {{64 + 5, 32}, 2},    // partly outside on the right
        {{-8, 32}, 2},        // right edge exactly on 0 still touches
        {{-8.5f, 32}, 1},     // wholly outside on the left
        {{32, 64 + 4.5f}, 1}, // wholly outside above
        {{32, -4}, 2},        // top edge on 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        tile->setPosition(c.at);
        EXPECT_EQ(node->checkTile(tile), c.state);
    }
}

TEST_F(MoveTiledSpriteTest, PartlyOutsideTileStaysAndSpawnsTheNeighbourBehindIt)
{
    MoveTiledSprite* node = addPattern(0.25f, 315.0f);
    ASSERT_NE(node, nullptr);
    // Moving right: a tile whose left edge is on the area's edge brings its left neighbour.
    engine::Node* edge = node->getChildByTag(node->getTileTag(1, 3));
    ASSERT_NE(edge, nullptr);
    ASSERT_EQ(node->checkTile(edge), 2);
    const engine::Vec2 at = edge->getPosition();
    node->removeChild(node->getChildByTag(node->getTileTag(0, 3)));
    node->addNeighbours(edge);
    engine::Node* left = node->getChildByTag(node->getTileTag(0, 3));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->getPosition(), engine::Vec2(at.x - kTileW, at.y));
    // One tile per cell: adding again changes nothing.
    const ssize_t count = node->getChildrenCount();
    node->addNeighbours(edge);
    EXPECT_EQ(node->getChildrenCount(), count);
    // The new tile lies across the left edge from the first frame on, and stays.
    for (int i = 0; i < 10; ++i)
    {
        frame();
        ASSERT_EQ(node->getChildByTag(node->getTileTag(0, 3)), left) << "frame " << i;
        EXPECT_EQ(node->checkTile(left), 2);
    }
}

TEST_F(MoveTiledSpriteTest, FirstGridStopsAtAThousandAndOneTiles)
{
    writeTilePng(dir.file("dot.png"), 1, 1, {200, 10, 10, 255});
    MoveTiledSprite* node = MoveTiledSprite::create("dot.png", 0.25f, 315.0f);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getChildrenCount(), MoveTiledSprite::kMaxInitialTiles);
}

TEST_F(MoveTiledSpriteTest, MissingTextureGivesNull)
{
    test::LogCapture log;
    EXPECT_EQ(MoveTiledSprite::create("absent.png", 0.25f, 315.0f), nullptr);
    EXPECT_EQ(MoveTiledSprite::createWithFrame("absent.png", "bg_voice.png", 0.25f, 315.0f), nullptr);
    EXPECT_TRUE(log.contains("absent.png", engine::LogLevel::Warning));
}

TEST_F(MoveTiledSpriteTest, FrameBasedPatternDrawsLikeTheFileBasedOne)
{
    // A sheet holding the tile at (8, 4), surrounded by another colour.
    const int sheetW = 40;
    const int sheetH = 24;
    test::Bytes sheet(static_cast<size_t>(sheetW * sheetH * 4), 0);
    for (size_t i = 0; i < sheet.size(); i += 4)
    {
        sheet[i + 2] = 255;
        sheet[i + 3] = 255;
    }
    // The tile, with a one-pixel gutter repeating its edges so that filtering at the frame's border reads what
    // it reads at the border of the tile's own image.
    const test::Bytes tile = tilePixels(kTileW, kTileH);
    for (int y = -1; y <= kTileH; ++y)
        for (int x = -1; x <= kTileW; ++x)
        {
            const int fromX = std::min(std::max(x, 0), kTileW - 1);
            const int fromY = std::min(std::max(y, 0), kTileH - 1);
            for (int ch = 0; ch < 4; ++ch)
                sheet[static_cast<size_t>(((y + 4) * sheetW + x + 8) * 4 + ch)] =
                    tile[static_cast<size_t>((fromY * kTileW + fromX) * 4 + ch)];
        }
    writeTilePng(dir.file("UI.png"), sheetW, sheetH, sheet);
    engine::Texture2D* texture = director->getTextureCache()->addImage("UI.png");
    ASSERT_NE(texture, nullptr);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::createWithTexture(texture, engine::Rect(8, 4, kTileW, kTileH)), "bg_voice.png");

    std::vector<std::vector<uint8_t>> shots[2];
    for (int kind = 0; kind < 2; ++kind)
    {
        scene->removeAllChildren();
        MoveTiledSprite* node = kind == 0 ? MoveTiledSprite::create("patern.png", 0.25f, 315.0f)
                                          : MoveTiledSprite::createWithFrame("UI.png", "bg_voice.png", 0.25f, 315.0f);
        ASSERT_NE(node, nullptr);
        scene->addChild(node);
        for (int i = 0; i < 90; ++i)
        {
            frame();
            if (i % 30 == 29)
                shots[kind].push_back(readPixels());
        }
    }
    ASSERT_EQ(shots[0].size(), shots[1].size());
    for (size_t i = 0; i < shots[0].size(); ++i)
        EXPECT_EQ(shots[0][i], shots[1][i]) << "shot " << i;
    engine::SpriteFrameCache::destroyInstance();
}
