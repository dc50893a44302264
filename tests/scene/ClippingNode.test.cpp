/*
 * Drives ClippingNode through real frames and reads back pixels. A red full-screen layer under a
 * clipper should appear only where the stencil allows, or only outside it when inverted. The tests
 * cover nesting, which keeps the intersection, sprite stencils cut by an alpha threshold, a
 * missing stencil, and nesting deeper than the stencil buffer's bits. They also check that stencil
 * and depth GL state come back unchanged after a frame, and that the stencil node joins and leaves
 * the running tree with its clipper.
 */
#include "engine/scene/ClippingNode.h"

#include "engine/core/RefPtr.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"

#include "RenderFixture.h"
#include "support/LogCapture.h"

#include <vector>

namespace
{

using engine::ClippingNode;
using engine::Color4B;
using engine::Color4F;
using engine::DrawNode;
using engine::LayerColor;
using engine::Node;
using engine::Vec2;

// Red marks clipped content; black is the cleared background wherever nothing draws.
const Color4B kClipRed(255, 0, 0, 255);
const Color4B kClipBlack(0, 0, 0, 255);

class ClippingNodeTest : public test::RenderFixture
{
protected:
    /// A draw node filling the rectangle (x0, y0)-(x1, y1).
    static DrawNode* box(float x0, float y0, float x1, float y1)
    {
        // The fill colour never shows: the probes expect only red or black, so the polygon only
        // marks the stencil.
        DrawNode* node = DrawNode::create();
        const Vec2 points[] = {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
        node->drawPolygon(points, 4, Color4F(0, 0, 1, 1), 0, Color4F(0, 0, 0, 0));
        return node;
    }
    /// A clipping node over a full-screen red layer.
    static ClippingNode* clipRed(Node* stencil)
    {
        ClippingNode* clipper = ClippingNode::create();
        clipper->setStencil(stencil);
        clipper->addChild(LayerColor::create(kClipRed, kWidth, kHeight));
        return clipper;
    }
    /// Whether each probe shows red exactly where `inside` says.
    void expectRedWhere(const std::vector<Vec2>& probes, const std::vector<bool>& red)
    {
        // Probes and expected flags are parallel vectors; coordinates are truncated to whole
        // pixels.
        for (size_t i = 0; i < probes.size(); ++i)
        {
            const Color4B pixel = readPixel(int(probes[i].x), int(probes[i].y));
            EXPECT_TRUE(near(pixel, red[i] ? kClipRed : kClipBlack)) << "at " << probes[i].x << ", " << probes[i].y;
        }
    }

    // A snapshot of the stencil test switch, eight stencil parameters and the depth write mask,
    // compared field by field.
    struct StencilState
    {
        GLboolean enabled;
        GLint values[8];
        GLboolean depthWrite;
        bool operator==(const StencilState& o) const
        {
            for (int i = 0; i < 8; ++i)
                if (values[i] != o.values[i])
                    return false;
            return enabled == o.enabled && depthWrite == o.depthWrite;
        }
    };
    static StencilState stencilState()
    {
        StencilState s{};
        s.enabled = glIsEnabled(GL_STENCIL_TEST);
        // Read in a fixed order, so two snapshots compare value for value.
        const GLenum names[] = {GL_STENCIL_WRITEMASK,       GL_STENCIL_FUNC,          GL_STENCIL_REF,
                                GL_STENCIL_VALUE_MASK,      GL_STENCIL_FAIL,          GL_STENCIL_PASS_DEPTH_FAIL,
                                GL_STENCIL_PASS_DEPTH_PASS, GL_STENCIL_BACK_WRITEMASK};
        for (int i = 0; i < 8; ++i)
            glGetIntegerv(names[i], &s.values[i]);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrite);
        return s;
    }
};

TEST_F(ClippingNodeTest, ChildrenShowInsideTheStencilAndOutsideWhenInverted)
{
    // The box spans 16-48, so (32, 32) and (20, 20) lie inside and the other three outside.
    // Inverting flips every expectation. A current layer of -1 afterwards means every level was
    // popped.
    const std::vector<Vec2> probes = {Vec2(32, 32), Vec2(20, 20), Vec2(4, 4), Vec2(60, 32), Vec2(32, 60)};
    for (bool inverted : {false, true})
    {
        engine::Scene* scene = runScene();
        ClippingNode* clipper = clipRed(box(16, 16, 48, 48));
        clipper->setInverted(inverted);
        scene->addChild(clipper);
        frame();
        std::vector<bool> red = {true, true, false, false, false};
        if (inverted)
            red.flip();
        expectRedWhere(probes, red);
        EXPECT_EQ(ClippingNode::getCurrentLayer(), -1);
    }
}

TEST_F(ClippingNodeTest, NestedNodesShowOnlyTheIntersection)
{
    engine::Scene* scene = runScene();
    ClippingNode* outer = ClippingNode::create();
    outer->setStencil(box(0, 0, 40, 40));
    ClippingNode* inner = clipRed(box(24, 24, 64, 64));
    outer->addChild(inner);
    scene->addChild(outer);
    frame();
    // Only 24-40 lies in both boxes, so only (32, 32) is red.
    expectRedWhere({Vec2(32, 32), Vec2(12, 12), Vec2(52, 52), Vec2(12, 52), Vec2(52, 12)},
                   {true, false, false, false, false});
}

TEST_F(ClippingNodeTest, AlphaThresholdKeepsOnlyTheOpaqueEnoughPartOfASpriteStencil)
{
    // Left texel fully transparent, right texel half transparent.
    auto texture = engine::RefPtr<engine::Texture2D>::adopt(new engine::Texture2D());
    // Texel 0 is all zero (alpha 0) and texel 1 has alpha 128, about 0.5.
    const uint8_t texels[] = {0, 0, 0, 0, 128, 128, 128, 128};
    ASSERT_TRUE(texture->initWithData(texels, 8, engine::Texture2D::PixelFormat::RGBA8888, 2, 1, {}));
    texture->setAliasTexParameters();

    for (float threshold : {1.0f, 0.01f})
    {
        engine::Scene* scene = runScene();
        engine::Sprite* sprite = engine::Sprite::createWithTexture(texture.get());
        sprite->setAnchorPoint(Vec2(0, 0));
        // Scaling the 2 x 1 texture by 32 x 64 makes each texel 32 pixels wide. Alias filtering
        // keeps the two alphas from blending, so x 16 reads texel 0 and x 48 reads texel 1.
        sprite->setScale(32, 64);
        ClippingNode* clipper = clipRed(sprite);
        clipper->setAlphaThreshold(threshold);
        scene->addChild(clipper);
        frame();
        // Without the alpha test the whole quad counts; with it only the right half.
        expectRedWhere({Vec2(16, 32), Vec2(48, 32)}, {threshold >= 1.0f, true});
    }
}

TEST_F(ClippingNodeTest, StencilAndDepthStateAreRestoredAfterTheFrame)
{
    // Turns on checking of the GL state cache, which the test reads once the second frame has
    // drawn.
    engine::GL::setStateCheckEnabled(true);
    engine::Scene* scene = runScene();
    ClippingNode* outer = clipRed(box(0, 0, 40, 40));
    ClippingNode* inner = clipRed(box(8, 8, 30, 30));
    inner->setInverted(true);
    outer->addChild(inner);
    scene->addChild(outer);
    // The first frame sets the Director's own GL state up.
    outer->setVisible(false);
    frame();
    outer->setVisible(true);
    // Taken after the first frame, so the comparison covers only what the clipping frame changes.
    // The log capture also starts here, for the same reason.
    const StencilState before = stencilState();
    test::LogCapture log;
    frame();
    EXPECT_TRUE(stencilState() == before);
    EXPECT_TRUE(engine::GL::checkStateCache().empty());
    EXPECT_TRUE(log.problems().empty());
}

TEST_F(ClippingNodeTest, WithoutAStencilChildrenShowOnlyWhenInverted)
{
    for (bool inverted : {false, true})
    {
        engine::Scene* scene = runScene();
        // With no stencil nothing is marked: a plain clipper hides its children, and an inverted
        // one shows them everywhere.
        ClippingNode* clipper = clipRed(nullptr);
        clipper->setInverted(inverted);
        scene->addChild(clipper);
        frame();
        expectRedWhere({Vec2(32, 32), Vec2(4, 60)}, {inverted, inverted});
    }
}

TEST_F(ClippingNodeTest, LevelsBeyondTheStencilBitsAreLeftUnclippedWithOneWarning)
{
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    ASSERT_GT(bits, 0);
    engine::Scene* scene = runScene();
    // Each level narrows the region by one pixel; the last (too deep) one
    // would narrow it to nothing.
    Node* parent = scene;
    // Level L keeps x >= L, so `bits` levels leave x >= bits - 1. With 8 bits, x 7 shows red and x
    // 6 stays black.
    for (int level = 0; level < bits; ++level)
    {
        auto* clipper = ClippingNode::create();
        clipper->setStencil(box(float(level), 0, 64, 64));
        parent->addChild(clipper);
        parent = clipper;
    }
    // This level is one beyond the stencil bits. Left unclipped, its 0.5-pixel box hides nothing,
    // so (32, 32) stays red.
    parent->addChild(clipRed(box(0, 0, 0.5f, 0.5f)));
    test::LogCapture log;
    frame();
    // Two frames and still one warning: it is reported only once, not once per frame.
    frame();
    expectRedWhere({Vec2(32, 32), Vec2(float(bits) - 1, 32), Vec2(float(bits) - 2, 32)}, {true, true, false});
    EXPECT_EQ(log.problems().size(), 1u);
    EXPECT_EQ(log.count("stencil bits"), 1u);
    EXPECT_EQ(ClippingNode::getCurrentLayer(), -1);
}

TEST_F(ClippingNodeTest, TheStencilFollowsTheLifecycleAndIsReleasedWithTheNode)
{
    engine::Scene* scene = runScene();
    DrawNode* stencil = box(0, 0, 8, 8);
    // `keep` holds its own reference, so a count of 1 after removal means no other owner still
    // holds the stencil.
    engine::RefPtr<DrawNode> keep(stencil);
    ClippingNode* clipper = clipRed(stencil);
    scene->addChild(clipper);
    frame();
    EXPECT_TRUE(stencil->isRunning());
    clipper->removeFromParent();
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_EQ(stencil->getReferenceCount(), 1u);
}

} // namespace
