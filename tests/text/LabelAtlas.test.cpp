/*
 * Tests a LabelAtlas, which maps each byte of its string to a fixed-size cell of a grid texture,
 * and the Director's statistics overlay, which is drawn with such atlas nodes. The LabelAtlas
 * tests inspect the quads directly: texture coordinates, vertex positions, and zero-area quads for
 * codes whose cell lies outside the image. StatsOverlayTest renders into its own 640 x 1136
 * renderbuffer through a fake view on a stepped clock, so each frame() is exactly 1/60 s. Its
 * tests read the overlay's three lines back as text, positions and pixel bands.
 */
#include "engine/text/LabelAtlas.h"

#include "engine/core/Clock.h"
#include "engine/core/PoolManager.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextServices.h"

#include "scene/RenderFixture.h"
#include "support/FakeView.h"
#include "support/GlTest.h"
#include "text/BitmapFontFixtures.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using engine::LabelAtlas;
using engine::Size;
using engine::V3F_C4B_T2F_Quad;
using engine::Vec2;

namespace
{
// Bottom-edge width times left-edge height. It is 8 x 16 = 128 for a drawn cell and 0 for a quad
// collapsed to nothing.
float quadArea(const V3F_C4B_T2F_Quad& quad)
{
    return (quad.br.vertices.x - quad.bl.vertices.x) * (quad.tl.vertices.y - quad.bl.vertices.y);
}
} // namespace

class LabelAtlasTest : public test::RenderFixture
{
protected:
    // The image is written into the test directory and then loaded through the Director's texture
    // cache. Each call rewrites the same file.
    engine::Texture2D* grid()
    {
        // 10 cells of 8 x 16 on one row, then an empty second row: a 80 x 32 image.
        test::writeBytes(dir.file("grid.png"), test::whitePng(80, 32));
        return director->getTextureCache()->addImage(dir.file("grid.png"));
    }
};

TEST_F(LabelAtlasTest, EachByteTakesTheCellOfItsCode)
{
    engine::Texture2D* texture = grid();
    ASSERT_NE(texture, nullptr);
    LabelAtlas* label = LabelAtlas::create();
    // The map start '0' makes '1' cell 1 and '2' cell 2 of the 8 x 16 grid.
    ASSERT_TRUE(label->initWithString("12", texture, 8, 16, '0'));
    // Two characters of 8 points each, one cell high.
    EXPECT_EQ(label->getContentSize(), Size(16.0f, 16.0f));
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = '12'>");
    const V3F_C4B_T2F_Quad* quads = label->getTextureAtlas()->getQuads();
    ASSERT_EQ(label->getTextureAtlas()->getTotalQuads(), 2);
    for (int i = 0; i < 2; ++i)
    {
        // Cell c starts at u = c x 8 / 80, so '1' spans u 0.1 to 0.2 and '2' spans u 0.2 to 0.3.
        const float left = (1.0f + float(i)) * 8.0f / 80.0f;
        EXPECT_FLOAT_EQ(quads[i].bl.texCoords.u, left);
        EXPECT_FLOAT_EQ(quads[i].br.texCoords.u, left + 0.1f);
        EXPECT_FLOAT_EQ(quads[i].tl.texCoords.v, 0.0f);
        // The first of the two 16-pixel rows runs from v 0 at its top to v 0.5 at its bottom.
        EXPECT_FLOAT_EQ(quads[i].bl.texCoords.v, 0.5f);
        // Quads are laid side by side, each 8 points wide from x = 0, and 16 points tall.
        EXPECT_EQ(quads[i].bl.vertices.x, 8.0f * float(i));
        EXPECT_EQ(quads[i].tr.vertices.x, 8.0f * float(i + 1));
        EXPECT_EQ(quads[i].tr.vertices.y, 16.0f);
    }
}

TEST_F(LabelAtlasTest, LongerTextGrowsTheAtlasAndCellsOffTheGridStayEmpty)
{
    engine::Texture2D* texture = grid();
    ASSERT_NE(texture, nullptr);
    LabelAtlas* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("0", texture, 8, 16, '0'));
    // The atlas starts sized to the one-character string and must grow for the longer one.
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 1);
    // "/" wraps to cell 255 and "Z" is cell 42: both rows below the one-row grid.
    label->setString("9 /Z0");
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), 5);
    EXPECT_EQ(label->getQuadsToDraw(), 5);
    // Five bytes of 8 points give 40, whether or not their cells are drawable.
    EXPECT_EQ(label->getContentSize(), Size(40.0f, 16.0f));
    const V3F_C4B_T2F_Quad* quads = label->getTextureAtlas()->getQuads();
    // Full 8 x 16 quads for the two digits and collapsed quads for the three codes off the grid.
    const float areas[] = {128.0f, 0.0f, 0.0f, 0.0f, 128.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(quadArea(quads[i]), areas[i]) << "byte " << i;
    // Drawn (white on the black frame): only the two digits leave ink.
    engine::Scene* scene = runScene();
    label->setPosition(Vec2(0.0f, 0.0f));
    scene->addChild(label);
    frame();
    const std::vector<uint8_t> pixels = readPixels();
    std::set<int> inkColumns;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (pixels[(size_t(y) * kWidth + x) * 4] > 0)
                inkColumns.insert(x / 8);
    EXPECT_EQ(inkColumns, (std::set<int>{0, 4}));
}

// The Director's statistics overlay on a 320 x 568 design at content scale 2 (640 x 1136 pixels).
class StatsOverlayTest : public test::GlTest
{
protected:
    // 2 x the 320 x 568 design size, matching the content scale set in SetUp.
    static constexpr int kPixelsWide = 640;
    static constexpr int kPixelsHigh = 1136;

    void SetUp() override
    {
        GlTest::SetUp();
        // Without a GL context from the base fixture, nothing below can run.
        if (HasFatalFailure())
            return;
        glGenRenderbuffers(1, &m_colour);
        glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kPixelsWide, kPixelsHigh);
        glGenFramebuffers(1, &m_frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
        // The test stops here if the renderbuffer format is not renderable as a colour attachment.
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

        // Stepped time makes frame-rate values depend only on the number of frame() calls.
        engine::Clock::setStepped(true);
        engine::installTextServices();
        director = engine::Director::getInstance();
        // Installed while the frame buffer is bound: it becomes the view's.
        auto* view = test::FakeView::install(director, kPixelsWide, kPixelsHigh);
        view->setDesignResolutionSize(320, 568, engine::ResolutionPolicy::EXACT_FIT);
        director->setContentScaleFactor(2.0f);
        director->setDisplayStats(true);
        director->runWithScene(engine::Scene::create());
    }

    // The Director is shut down and given one more main-loop pass before the frame buffer and
    // renderbuffer it drew into are deleted. director stays null if SetUp returned early.
    void TearDown() override
    {
        if (director)
        {
            director->end();
            director->mainLoop();
        }
        engine::Clock::setStepped(false);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_frameBuffer);
        glDeleteRenderbuffers(1, &m_colour);
        GlTest::TearDown();
    }

    void frame()
    {
        // Moves the stepped clock by exactly one 60 Hz frame before the loop runs.
        engine::Clock::advance(1.0 / 60.0);
        director->mainLoop();
    }

    std::vector<uint8_t> framePixels()
    {
        std::vector<uint8_t> pixels(size_t(kPixelsWide) * kPixelsHigh * 4);
        // glReadPixels reads from the bound frame buffer, so the test's own buffer is bound again
        // before reading.
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
        glReadPixels(0, 0, kPixelsWide, kPixelsHigh, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // The overlay lines are exposed as AtlasNode; their text is reached through LabelProtocol,
    // which each of them is expected to implement.
    static std::string text(const engine::AtlasNode* label)
    {
        return dynamic_cast<const engine::LabelProtocol*>(label)->getString();
    }

    engine::Director* director = nullptr;
    GLuint m_frameBuffer = 0;
    GLuint m_colour = 0;
};

TEST_F(StatsOverlayTest, ThreeRowsOfGlyphsInTheBottomLeftCorner)
{
    // Seven frames of 1/60 s pass the 0.1 s after which the frame-rate line is rewritten.
    for (int i = 0; i < 8; ++i)
        frame();
    // Bottom to top: frame rate, draw calls and vertices.
    const engine::AtlasNode* labels[] = {director->getFPSLabel(), director->getDrawnBatchesLabel(),
                                         director->getDrawnVerticesLabel()};
    for (const engine::AtlasNode* label : labels)
    {
        ASSERT_NE(label, nullptr);
        // Half scale at content scale 2.
        EXPECT_EQ(label->getScale(), 0.5f);
    }
    // Lines 11 points apart, the frame-rate line lowest.
    EXPECT_EQ(labels[0]->getPosition(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(labels[1]->getPosition(), Vec2(0.0f, 11.0f));
    EXPECT_EQ(labels[2]->getPosition(), Vec2(0.0f, 22.0f));
    const std::string fps = text(labels[0]);
    // The string's length is fixed by its format, so each of its 12 characters can be matched to a
    // 12-pixel cell below.
    ASSERT_EQ(fps.size(), 12u) << fps; // "NN.N / N.NNN"

    const std::vector<uint8_t> pixels = framePixels();
    std::vector<int> inkRows(kPixelsHigh, 0);
    int right = -1;
    for (int y = 0; y < kPixelsHigh; ++y)
        for (int x = 0; x < kPixelsWide; ++x)
            if (pixels[(size_t(y) * kPixelsWide + x) * 4] > 0)
            {
                ++inkRows[y];
                right = std::max(right, x);
            }
    // Only the corner: no line is longer than 15 cells of 12 pixels, the top line ends below 22 + 16 points.
    EXPECT_GE(right, 0);
    // 15 cells of 12 pixels is 180 columns.
    EXPECT_LT(right, 15 * 12);
    // 2 x 38: the top line starts at 22 points and is 16 points tall, so at scale 2 no ink may
    // appear from row 76 up.
    for (int y = 2 * 38; y < kPixelsHigh; ++y)
        ASSERT_EQ(inkRows[y], 0) << "ink at row " << y;
    // Three separate bands of ink rows.
    std::vector<std::pair<int, int>> bands;
    // Merges consecutive inked rows into [first, last] bands; any empty row starts a new band.
    for (int y = 0; y < kPixelsHigh; ++y)
    {
        if (inkRows[y] == 0)
            continue;
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    ASSERT_EQ(bands.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        // Band i must lie within [22i, 22i + 32) pixels, which is its line's 11-point step and
        // 16-point height doubled.
        EXPECT_GE(bands[i].first, int(i) * 22) << "band " << i;
        EXPECT_LT(bands[i].second, int(i) * 22 + 32) << "band " << i;
    }
    // The frame-rate line draws nothing where its text has spaces.
    for (size_t cell = 0; cell < fps.size(); ++cell)
    {
        int ink = 0;
        // Counts ink in character cell `cell` of the bottom band, 12 pixels per character.
        for (int y = bands[0].first; y <= bands[0].second; ++y)
            for (int x = int(cell) * 12; x < int(cell + 1) * 12; ++x)
                ink += pixels[(size_t(y) * kPixelsWide + x) * 4] > 0;
        // Spaces must be blank and every other character must leave some ink.
        EXPECT_EQ(ink == 0, fps[cell] == ' ') << "cell " << cell << " of \"" << fps << "\"";
    }
}

TEST_F(StatsOverlayTest, LinesAreRewrittenOnlyWhenTheirValuesMove)
{
    frame();
    const engine::AtlasNode* fpsLabel = director->getFPSLabel();
    ASSERT_NE(fpsLabel, nullptr);
    // The frame-rate line at most once per 0.1 s of frames.
    std::string last = text(fpsLabel);
    int lastChange = 0;
    // 30 frames are half a second, long enough for several rewrites.
    for (int i = 1; i <= 30; ++i)
    {
        frame();
        if (text(fpsLabel) != last)
        {
            // 6 frames of 1/60 s are the 0.1 s minimum between rewrites.
            EXPECT_GE(i - lastChange, 6) << "rewritten after " << i - lastChange << " frames";
            last = text(fpsLabel);
            lastChange = i;
        }
    }
    EXPECT_GT(lastChange, 0);
    // The draw-call line follows the count: a sprite drawn, a new text.
    const std::string calls = text(director->getDrawnBatchesLabel());
    engine::Scene* scene = director->getRunningScene();
    // adopt takes over the reference from new. Setting it to nullptr later drops only the test's
    // hold, while the sprite stays in the scene.
    auto texture = engine::RefPtr<engine::Texture2D>::adopt(new engine::Texture2D());
    const uint8_t white[4] = {255, 255, 255, 255};
    // A 1 x 1 white RGBA texture, enough to add one extra draw to the frame.
    ASSERT_TRUE(texture->initWithData(white, 4, engine::Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1.0f, 1.0f)));
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture.get());
    sprite->setPosition(Vec2(100.0f, 100.0f));
    scene->addChild(sprite);
    texture = nullptr;
    frame();
    frame();
    const std::string after = text(director->getDrawnBatchesLabel());
    EXPECT_NE(after, calls);
    // rfind with position 0 only matches at the start, so this checks the text begins with "GL
    // calls:".
    EXPECT_EQ(after.rfind("GL calls:", 0), 0u) << after;
}

TEST_F(StatsOverlayTest, ContentScaleChangeRebuildsTheLinesWithTheirTexts)
{
    frame();
    auto texture = engine::RefPtr<engine::Texture2D>::adopt(new engine::Texture2D());
    const uint8_t white[4] = {255, 255, 255, 255};
    ASSERT_TRUE(texture->initWithData(white, 4, engine::Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1.0f, 1.0f)));
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture.get());
    texture = nullptr;
    sprite->setPosition(Vec2(100.0f, 100.0f));
    director->getRunningScene()->addChild(sprite);
    frame();
    frame();
    const engine::AtlasNode* before = director->getDrawnVerticesLabel();
    ASSERT_NE(before, nullptr);
    const std::string verts = text(before);
    EXPECT_EQ(verts.rfind("GL verts:", 0), 0u) << verts;

    // Lowering the content scale makes the overlay lines be built again; the checks below expect
    // the previous texts on the new nodes.
    director->setContentScaleFactor(1.0f);
    frame();
    const engine::AtlasNode* after = director->getDrawnVerticesLabel();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(text(after), verts);
    EXPECT_EQ(after->getScale(), 1.0f);
    // At scale 1 the line steps double to 22 points, so the vertex line, third from the bottom,
    // sits at 44 and the draw-call line at 22.
    EXPECT_EQ(after->getPosition(), Vec2(0.0f, 44.0f));
    EXPECT_EQ(director->getDrawnBatchesLabel()->getPosition(), Vec2(0.0f, 22.0f));
}
