/*
 * Tests DrawNode's polygon geometry and drawing: vertex counts and positions of fills and border
 * bands, how its vertex array grows, refusing growth it cannot get, ignoring polygons under three
 * points, finite output for a half-turn, and equal pixels on both buffer paths. The fixture's
 * helpers build point lists and pass them to drawPolygon. makeNode leaves each node held only by
 * its RefPtr. TearDown gathers GPU info again because the last test switches the global
 * Configuration between vertex-array objects and plain buffers.
 */
#include "engine/scene/DrawNode.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Renderer.h"

#include "renderer/RendererTest.h"
#include "support/LogCapture.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using engine::Color4B;
using engine::Color4F;
using engine::DrawNode;
using engine::Mat4;
using engine::RefPtr;
using engine::Renderer;
using engine::Vec2;

const Color4F kRedF(1, 0, 0, 1);
const Color4F kGreenF(0, 1, 0, 1);
// Transparent black is the default border; like a width of 0, it adds no band.
const Color4F kNone(0, 0, 0, 0);

class DrawNodeTest : public test::RendererTest
{
protected:
    void TearDown() override
    {
        engine::Configuration::getInstance()->gatherGPUInfo();
        RendererTest::TearDown();
    }

    static RefPtr<DrawNode> makeNode()
    {
        RefPtr<DrawNode> node(DrawNode::create());
        EXPECT_NE(node.get(), nullptr);
        // Only the handle holds it: it dies (with its GL objects) in the test.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        return node;
    }

    static std::vector<Vec2> rect(float w, float h) { return {Vec2(0, 0), Vec2(w, 0), Vec2(w, h), Vec2(0, h)}; }
    static std::vector<Vec2> rectAt(float x0, float y0, float x1, float y1)
    {
        return {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
    }
    // Points go counter-clockwise round a circle from (radius, 0), so n points fill as n - 2 fan
    // triangles.
    static std::vector<Vec2> regular(int n, float radius)
    {
        std::vector<Vec2> points;
        for (int i = 0; i < n; ++i)
        {
            const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
            points.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
        }
        return points;
    }
    static void draw(DrawNode& node, const std::vector<Vec2>& points, float width = 0, Color4F border = kNone,
                     Color4F fill = kRedF)
    {
        node.drawPolygon(points.data(), static_cast<int>(points.size()), fill, width, border);
    }
};

TEST_F(DrawNodeTest, VertexCountsOfFillsAndOutlines)
{
    struct Case
    {
        const char* name;
        std::vector<Vec2> points;
        float width;
        Color4F border;
        int vertices;
    };
    // A fill of n points takes 3(n - 2) vertices, and a visible border adds 6 per edge: 6 + 24 =
    // 30 for the rectangle, 3 + 18 = 21 for the triangle, 12 + 36 = 48 for the hexagon.
    const Case cases[] = {
        {"rect", rect(10, 5), 0, kNone, 6},
        {"rect with border", rect(10, 5), 1, kGreenF, 30},
        {"border of alpha 0", rect(10, 5), 1, Color4F(0, 1, 0, 0), 6},
        {"border of width 0", rect(10, 5), 0, kGreenF, 6},
        {"triangle", regular(3, 4), 0, kNone, 3},
        {"outlined triangle", regular(3, 4), 2, kGreenF, 21},
        {"outlined hexagon", regular(6, 4), 0.5f, kGreenF, 48},
    };
    for (const Case& c : cases)
    {
        auto node = makeNode();
        // A node is dirty from creation, before anything is drawn.
        EXPECT_TRUE(node->isDirty());
        draw(*node, c.points, c.width, c.border);
        EXPECT_EQ(node->getVertexCount(), c.vertices) << c.name;
    }
}

TEST_F(DrawNodeTest, RectangleFillIsAFanAndItsBandCornersAreMitred)
{
    auto node = makeNode();
    draw(*node, rect(10, 5), 1, kGreenF);
    const engine::V2F_C4B_T2F* v = node->getVertices();
    // The fill: (v0, v1, v2) and (v0, v2, v3), red, texture coordinate 0.
    const Vec2 fan[6] = {Vec2(0, 0), Vec2(10, 0), Vec2(10, 5), Vec2(0, 0), Vec2(10, 5), Vec2(0, 5)};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(v[i].vertices, fan[i]) << i;
        EXPECT_EQ(v[i].colors, Color4B(255, 0, 0, 255));
        EXPECT_EQ(v[i].texCoords.u, 0.0f);
    }
    // First band (edge v0 -> v1): inner0, inner1, outer1, inner0, outer0, outer1.
    const Vec2 band[6] = {Vec2(-1, -1), Vec2(11, -1), Vec2(9, 1), Vec2(-1, -1), Vec2(1, 1), Vec2(9, 1)};
    // At width 1 each corner moves by 1 along both adjacent edge normals, so (0, 0) becomes (-1,
    // -1) and (1, 1), and (10, 0) becomes (11, -1) and (9, 1).
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[6 + i].vertices, band[i]) << i;
    EXPECT_EQ(v[6].colors, Color4B(0, 255, 0, 255));
    // The edge's normal (0, 1) goes across the band: -m inside, m outside.
    EXPECT_EQ(v[6].texCoords.v, -1.0f);
    EXPECT_EQ(v[8].texCoords.v, 1.0f);
}

TEST_F(DrawNodeTest, GrowsByTheLargerOfItsCapacityAndTheRequest)
{
    auto node = makeNode();
    EXPECT_EQ(node->getCapacity(), 512);
    // 600 vertices overflow 512, so the array grows by max(512, 600) to 1112; the next 510 fit in
    // it.
    draw(*node, regular(202, 100)); // 200 triangles
    EXPECT_EQ(node->getVertexCount(), 600);
    EXPECT_EQ(node->getCapacity(), 1112);
    draw(*node, regular(172, 100)); // 170 more
    EXPECT_EQ(node->getVertexCount(), 1110);
    EXPECT_EQ(node->getCapacity(), 1112);
    // 1110 used plus 10 asked is 1120, over 1112, so it grows by max(1112, 10) to 2224.
    EXPECT_TRUE(node->ensureCapacity(10));
    EXPECT_EQ(node->getCapacity(), 2224);

    // clear drops the vertices but keeps the capacity, and marks the node dirty again.
    node->clear();
    EXPECT_EQ(node->getVertexCount(), 0);
    EXPECT_TRUE(node->isDirty());
    draw(*node, rect(1, 1));
    EXPECT_EQ(node->getCapacity(), 2224);
}

TEST_F(DrawNodeTest, GrowthThatCannotBeHadKeepsTheOldArray)
{
    auto node = makeNode();
    draw(*node, rect(1, 1));
    test::LogCapture log;
    // A request this large cannot be met; ensureCapacity reports false and logs an error, and the
    // 512-vertex array keeps its six vertices.
    EXPECT_FALSE(node->ensureCapacity(0x7FFFFFFF / 8));
    EXPECT_TRUE(log.contains("DrawNode: ", engine::LogLevel::Error));
    EXPECT_EQ(node->getCapacity(), 512);
    EXPECT_EQ(node->getVertexCount(), 6);
    EXPECT_EQ(node->getVertices()[2].vertices, Vec2(1, 1));
}

// Fewer than three vertices used to write band triangles past the reserved room.
TEST_F(DrawNodeTest, PolygonsOfFewerThanThreeVerticesAreIgnored)
{
    auto node = makeNode();
    for (int n = 0; n < 3; ++n)
    {
        test::LogCapture log;
        const std::vector<Vec2> points = {Vec2(0, 0), Vec2(5, 0)};
        // n runs 0, 1, 2, and for 0 a null pointer is passed, so the count must be checked before
        // any point is read.
        node->drawPolygon(n ? points.data() : nullptr, n, kRedF, 2, kGreenF);
        EXPECT_EQ(node->getVertexCount(), 0) << n;
        EXPECT_TRUE(log.contains("polygon of", engine::LogLevel::Warning)) << n;
    }
}

// Two edges in opposite directions used to give an infinite mitre and NaN vertices.
TEST_F(DrawNodeTest, AHalfTurnGivesFiniteVertices)
{
    auto node = makeNode();
    // The second and third edges run in opposite directions along y = 0; the count is still 3 fill
    // plus 18 band vertices.
    draw(*node, {Vec2(0, 0), Vec2(10, 0), Vec2(5, 0)}, 1, kGreenF);
    ASSERT_EQ(node->getVertexCount(), 21);
    for (int i = 0; i < node->getVertexCount(); ++i)
    {
        const engine::V2F_C4B_T2F& v = node->getVertices()[i];
        EXPECT_TRUE(std::isfinite(v.vertices.x) && std::isfinite(v.vertices.y)) << i;
        EXPECT_TRUE(std::isfinite(v.texCoords.u) && std::isfinite(v.texCoords.v)) << i;
    }
}

// Filled and outlined polygons drawn through a renderer, once with vertex-array
// objects and once with plain buffers: the same pixels, in one draw call.
TEST_F(DrawNodeTest, DrawsFillsAndOutlinesTheSameOnBothBufferPaths)
{
    // Pixels of the 64 x 64 surface to clip space.
    Mat4 toClip;
    // A scale of 2/64 and a shift of -1 map pixel 0 to -1 and pixel 64 to +1 on both axes.
    toClip.m[0] = toClip.m[5] = 2.0f / kWidth;
    toClip.m[12] = toClip.m[13] = -1.0f;

    auto drawScene = [&](bool withVAO)
    {
        // Configuration is global: gathering extensions from an empty list selects plain buffers,
        // and gathering GPU info selects vertex-array objects where the driver has them.
        if (withVAO)
            engine::Configuration::getInstance()->gatherGPUInfo();
        else
            engine::Configuration::getInstance()->gatherExtensionInfo("");
        test::ScopedRenderContext context;
        auto renderer = std::make_unique<Renderer>();
        context.renderer = renderer.get();
        renderer->initGLView();

        auto node = makeNode();
        // An empty node submits nothing.
        node->draw(renderer.get(), toClip, 0);
        EXPECT_EQ(renderer->getQueuedCommandCount(), 0u);

        draw(*node, rectAt(4, 4, 20, 20));                                    // red square
        draw(*node, rectAt(30, 30, 56, 56), 2, kGreenF, Color4F(0, 0, 1, 1)); // blue, green border
        draw(*node, {Vec2(40, 4), Vec2(60, 4), Vec2(50, 20)}, 0, kNone, kGreenF);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        node->draw(renderer.get(), toClip, 0);
        renderer->render();
        // All three polygons go in one command, so one batch draws every vertex of the node, and
        // drawing clears the dirty flag.
        EXPECT_EQ(renderer->getDrawnBatches(), 1);
        EXPECT_EQ(renderer->getDrawnVertices(), node->getVertexCount());
        EXPECT_FALSE(node->isDirty());
        return readPixels();
    };

    const bool hasVAO = engine::Configuration::getInstance()->supportsShareableVAO();
    const std::vector<uint8_t> plain = drawScene(false);
    auto at = [&](int x, int y)
    {
        const uint8_t* p = &plain[static_cast<size_t>((y * kWidth + x) * 4)];
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    // The samples fall inside each fill, on the 2-pixel band on both sides of the square's left
    // and bottom edges, in the gap at x = 26, and beside the triangle's slope.
    EXPECT_EQ(at(12, 12), Color4B(255, 0, 0, 255));
    EXPECT_EQ(at(43, 43), Color4B(0, 0, 255, 255));
    EXPECT_EQ(at(30, 43), Color4B(0, 255, 0, 255)); // on the left edge
    EXPECT_EQ(at(29, 43), Color4B(0, 255, 0, 255)); // the band reaches outside
    EXPECT_EQ(at(43, 31), Color4B(0, 255, 0, 255)); // and inside
    EXPECT_EQ(at(26, 43), Color4B(0, 0, 0, 0));
    EXPECT_EQ(at(50, 8), Color4B(0, 255, 0, 255));
    EXPECT_EQ(at(42, 18), Color4B(0, 0, 0, 0)); // beside the triangle's slope
    // The plain-buffer image is taken first so its pixels are checked even where the comparison
    // with vertex-array objects is skipped.
    if (!hasVAO)
        GTEST_SKIP() << "no vertex-array objects on this driver";
    EXPECT_EQ(drawScene(true), plain);
}

} // namespace
