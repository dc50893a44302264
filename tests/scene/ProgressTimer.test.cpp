/*
 * Tests how the progress timer builds its vertices: each test wraps a sprite over a 16 x 8 white
 * texture, sets the type, midpoint, bar rate and percentage, and compares every vertex with an
 * alpha point mapped across the sprite's quad. Radial tables list the midpoint, the 12 o'clock
 * point, each corner passed and the hit on the edge; bar tables give the min and max of the lit
 * rectangle. Further tests cover rotated frames, clamping, when the buffer is rebuilt, and the
 * pixels a red bar actually draws.
 */
#include "engine/scene/ProgressTimer.h"

#include "engine/core/RefPtr.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Sprite.h"

#include "RenderFixture.h"

#include <string>
#include <vector>

namespace
{

using engine::Color4B;
using engine::ProgressTimer;
using engine::RefPtr;
using engine::Sprite;
using engine::Texture2D;
using engine::Vec2;

class ProgressTimerTest : public test::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        if (HasFatalFailure())
            return;
        texture = RefPtr<Texture2D>::adopt(new Texture2D());
        // 16 * 8 * 4 bytes is one RGBA8888 texel per pixel of the 16 x 8 texture, all 255, so the
        // sprite is opaque white and takes the timer's colour.
        const std::vector<uint8_t> white(16 * 8 * 4, 255);
        ASSERT_TRUE(
            texture->initWithData(white.data(), ssize_t(white.size()), Texture2D::PixelFormat::RGBA8888, 16, 8, {}));
    }

    /// A timer on a 16 x 8 sprite (a 4 x 8 sub-rectangle when rotated).
    ProgressTimer* makeTimer(bool rotated = false)
    {
        // The sub-rectangle at (4, 0) is 8 x 4 in the texture and flagged rotated, so the texture
        // axes run crosswise to the quad's.
        Sprite* sprite = rotated ? Sprite::createWithTexture(texture.get(), engine::Rect(4, 0, 8, 4), true)
                                 : Sprite::createWithTexture(texture.get());
        ProgressTimer* timer = ProgressTimer::create(sprite);
        EXPECT_NE(timer, nullptr);
        return timer;
    }

    /// Compares the timer's vertices with the alpha points expected, both
    /// position and texture coordinate, mapped through the sprite's quad.
    static void expectVertices(const ProgressTimer& timer, const std::vector<Vec2>& alphas, const std::string& name)
    {
        ASSERT_EQ(timer.getVertexCount(), int(alphas.size())) << name;
        const engine::V3F_C4B_T2F_Quad& quad = timer.getSprite()->getQuad();
        const bool rotated = timer.getSprite()->isTextureRectRotated();
        for (size_t i = 0; i < alphas.size(); ++i)
        {
            const Vec2 a = alphas[i];
            const engine::V2F_C4B_T2F& v = timer.getVertexData()[i];
            // Positions interpolate between the bottom-left and top-right quad corners: alpha (1,
            // 0.5) lands on the right edge, halfway up.
            const float x = quad.bl.vertices.x + (quad.tr.vertices.x - quad.bl.vertices.x) * a.x;
            const float y = quad.bl.vertices.y + (quad.tr.vertices.y - quad.bl.vertices.y) * a.y;
            // A rotated frame reads the texture with the alpha axes swapped, so alpha (1, 0.5)
            // samples the texture at (0.5, 1).
            const Vec2 t = rotated ? Vec2(a.y, a.x) : a;
            const float u = quad.bl.texCoords.u + (quad.tr.texCoords.u - quad.bl.texCoords.u) * t.x;
            const float w = quad.bl.texCoords.v + (quad.tr.texCoords.v - quad.bl.texCoords.v) * t.y;
            EXPECT_NEAR(v.vertices.x, x, 1e-4) << name << " vertex " << i;
            EXPECT_NEAR(v.vertices.y, y, 1e-4) << name << " vertex " << i;
            EXPECT_NEAR(v.texCoords.u, u, 1e-5) << name << " vertex " << i;
            EXPECT_NEAR(v.texCoords.v, w, 1e-5) << name << " vertex " << i;
        }
    }

    RefPtr<Texture2D> texture;
};

TEST_F(ProgressTimerTest, RadialSweepVertexTables)
{
    const Vec2 mid(0.5f, 0.5f);
    const Vec2 top(0.5f, 1);
    struct Case
    {
        const char* name;
        Vec2 midpoint;
        float percentage;
        std::vector<Vec2> alphas;
    };
    // Radial sweeps run clockwise from 12 o'clock: at 25 % the hand passes the top-right corner
    // (1, 1) and hits the right edge at (1, 0.5); at 100 % all four corners are passed and the hit
    // returns to the top, seven vertices.
    const Case cases[] = {
        {"0 %", mid, 0, {mid, top, top}},
        {"25 %", mid, 25, {mid, top, Vec2(1, 1), Vec2(1, 0.5f)}},
        {"50 %", mid, 50, {mid, top, Vec2(1, 1), Vec2(1, 0), Vec2(0.5f, 0)}},
        {"100 %", mid, 100, {mid, top, Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1), top}},
        // Off-centre: at 50 % the hand points straight down from (0.2, 0.5).
        {"50 % about (0.2, 0.5)",
         Vec2(0.2f, 0.5f),
         50,
         {Vec2(0.2f, 0.5f), Vec2(0.2f, 1), Vec2(1, 1), Vec2(1, 0), Vec2(0.2f, 0)}},
        // 12 o'clock on the midpoint itself: no ray, the hit stays on it.
        {"midpoint on the top edge", Vec2(0.5f, 1), 40, {Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0.5f, 1)}},
    };
    for (const Case& c : cases)
    {
        ProgressTimer* timer = makeTimer();
        timer->setMidpoint(c.midpoint);
        timer->setPercentage(c.percentage);
        // A fresh timer already stands at 0, so setting 0 is no change and builds nothing.
        if (c.percentage == 0)
        {
            // A new timer is already at 0: go there from elsewhere.
            timer->setPercentage(1);
            timer->setPercentage(0);
        }
        expectVertices(*timer, c.alphas, c.name);
    }
}

TEST_F(ProgressTimerTest, BarVertexTables)
{
    struct Case
    {
        const char* name;
        Vec2 midpoint;
        Vec2 rate;
        float percentage;
        Vec2 min;
        Vec2 max;
    };
    // "from the left" with rate (1, 0) at 30 % lights x from 0 to 0.3 and all of y; a midpoint x
    // of 1 anchors the bar at the right edge, giving 0.7 to 1; a zero rate leaves the whole quad
    // lit.
    const Case cases[] = {
        {"centred square", Vec2(0.5f, 0.5f), Vec2(1, 1), 50, Vec2(0.25f, 0.25f), Vec2(0.75f, 0.75f)},
        {"from the left", Vec2(0, 0.5f), Vec2(1, 0), 30, Vec2(0, 0), Vec2(0.3f, 1)},
        {"shifted in from the right", Vec2(1, 0), Vec2(1, 0), 30, Vec2(0.7f, 0), Vec2(1, 1)},
        {"from the bottom", Vec2(0.5f, 0), Vec2(0, 1), 60, Vec2(0, 0), Vec2(1, 0.6f)},
        {"always full without change", Vec2(0.5f, 0.5f), Vec2(0, 0), 10, Vec2(0, 0), Vec2(1, 1)},
    };
    for (const Case& c : cases)
    {
        ProgressTimer* timer = makeTimer();
        timer->setType(ProgressTimer::Type::BAR);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percentage);
        // Corners in the order top-left, bottom-left, top-right, bottom-right.
        expectVertices(*timer,
                       {Vec2(c.min.x, c.max.y), Vec2(c.min.x, c.min.y), Vec2(c.max.x, c.max.y), Vec2(c.max.x, c.min.y)},
                       c.name);
    }
}

TEST_F(ProgressTimerTest, RotatedFrameSwapsTheTextureAxes)
{
    ProgressTimer* timer = makeTimer(true);
    ASSERT_TRUE(timer->getSprite()->isTextureRectRotated());
    timer->setPercentage(25);
    expectVertices(*timer, {Vec2(0.5f, 0.5f), Vec2(0.5f, 1), Vec2(1, 1), Vec2(1, 0.5f)}, "rotated 25 %");
}

TEST_F(ProgressTimerTest, PercentageClampsAndRebuildsOnlyOnChange)
{
    ProgressTimer* timer = makeTimer();
    timer->setPercentage(0);
    EXPECT_EQ(timer->getVertexData(), nullptr) << "unchanged percentage builds nothing";

    // 150 clamps to 100, the full seven-vertex sweep; -20 then clamps to 0, three vertices.
    timer->setPercentage(150);
    EXPECT_EQ(timer->getPercentage(), 100);
    EXPECT_EQ(timer->getVertexCount(), 7);
    timer->setPercentage(-20);
    EXPECT_EQ(timer->getPercentage(), 0);
    EXPECT_EQ(timer->getVertexCount(), 3);

    // 26 % and 30 % both end on the right edge: only the hit moves.
    timer->setPercentage(26);
    // Clockwise, the right edge runs from 12.5 % at (1, 1) to 37.5 % at (1, 0), so 26 % and 30 %
    // keep the same vertex count; the buffer pointer and the corner at index 2 must stay the same.
    const engine::V2F_C4B_T2F* data = timer->getVertexData();
    const float cornerX = data[2].vertices.x;
    timer->setPercentage(30);
    EXPECT_EQ(timer->getVertexData(), data);
    EXPECT_EQ(data[2].vertices.x, cornerX);

    // The type and the midpoint wait for the next change of percentage.
    timer->setType(ProgressTimer::Type::BAR);
    // Changing the type drops the vertices until the next percentage change.
    EXPECT_EQ(timer->getVertexData(), nullptr);
    timer->setMidpoint(Vec2(-1, 2));
    // Each midpoint axis clamps into 0..1: (-1, 2) becomes (0, 1).
    EXPECT_EQ(timer->getMidpoint(), Vec2(0, 1));
    timer->setPercentage(40);
    EXPECT_EQ(timer->getVertexCount(), 4);
}

TEST_F(ProgressTimerTest, HorizontalBarColoursOnlyItsShare)
{
    engine::Scene* scene = runScene();
    ProgressTimer* timer = makeTimer();
    timer->setType(ProgressTimer::Type::BAR);
    timer->setMidpoint(Vec2(0, 0.5f));
    timer->setBarChangeRate(Vec2(1, 0));
    timer->setColor(engine::Color3B(255, 0, 0));
    timer->setPercentage(30);
    // The 16 x 8 sprite stretched over 60 x 40 from (0, 0): the bar ends at x 18.
    timer->setAnchorPoint(Vec2(0, 0));
    // The scale is 3.75 by 5, so 30 % of the 60-pixel width ends at x 18.
    timer->setScale(60.0f / 16.0f, 40.0f / 8.0f);
    scene->addChild(timer);
    frame();
    const Color4B red(255, 0, 0, 255);
    const Color4B black(0, 0, 0, 255);
    // Pixels at x 1, 9 and 16 fall inside the bar; x 20 and beyond, and y 45 above the 40-pixel
    // height, must stay black.
    for (int x : {1, 9, 16})
        EXPECT_TRUE(near(readPixel(x, 20), red)) << x;
    for (int x : {20, 30, 58, 62})
        EXPECT_TRUE(near(readPixel(x, 20), black)) << x;
    EXPECT_TRUE(near(readPixel(9, 45), black));
}

} // namespace
