/*
 * Draws through a real Renderer onto the 64 x 64 test surface and checks the pixels read back and
 * the glDrawElements calls logged by GLCallLog. The helpers build quads and two-triangle
 * rectangles in pixel coordinates converted to clip space, so the no-MVP program draws them
 * exactly where the numbers say. The fixture creates the renderer, puts it on the scoped render
 * context, calls initGLView, and makes two 1 x 1 white textures that differ only in name, so
 * switching between them changes the material without changing the colour. Each test adds
 * commands, calls render, and checks batching, order, buffer limits, the GL state left behind, or
 * the vertex-array and plain-buffer paths.
 */
#include "engine/renderer/Renderer.h"

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/TrianglesCommand.h"

#include "RendererTest.h"
#include "support/LogCapture.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

using engine::BlendFunc;
using engine::Color4B;
using engine::GLProgramState;
using engine::Mat4;
using engine::QuadCommand;
using engine::Renderer;
using engine::TrianglesCommand;
using engine::V3F_C4B_T2F;
using engine::V3F_C4B_T2F_Quad;
using engine::Vec3;

// clip uses this one size for both axes, since the surface is square.
constexpr int kSize = test::GlTest::kWidth;

/// Pixel x or y of the 64 x 64 surface to clip coordinates.
float clip(float pixel)
{
    // Pixel 0 maps to -1, 32 to 0 and 64 to 1.
    return pixel / (kSize / 2.0f) - 1.0f;
}

/// A quad over pixels [x0, x1) x [y0, y1) in one colour, texture coordinates 0..1.
V3F_C4B_T2F_Quad makeQuad(float x0, float y0, float x1, float y1, Color4B color)
{
    V3F_C4B_T2F_Quad quad;
    // The corner order tl, bl, tr, br matches the index pattern 0-1-2, 3-2-1 of TriangleRect.
    quad.tl = {Vec3(clip(x0), clip(y1), 0), color, {0, 1}};
    quad.bl = {Vec3(clip(x0), clip(y0), 0), color, {0, 0}};
    quad.tr = {Vec3(clip(x1), clip(y1), 0), color, {1, 1}};
    quad.br = {Vec3(clip(x1), clip(y0), 0), color, {1, 0}};
    return quad;
}

/// The two triangles of the same rectangle.
struct TriangleRect
{
    V3F_C4B_T2F verts[4];
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    // The counts are 4 vertices and 6 indices: triangles tl-bl-tr and br-tr-bl cover the
    // rectangle.
    TrianglesCommand::Triangles triangles() { return {verts, indices, 4, 6}; }
};

TriangleRect makeTriangleRect(float x0, float y0, float x1, float y1, Color4B color)
{
    const V3F_C4B_T2F_Quad quad = makeQuad(x0, y0, x1, y1, color);
    TriangleRect rect;
    rect.verts[0] = quad.tl;
    rect.verts[1] = quad.bl;
    rect.verts[2] = quad.tr;
    rect.verts[3] = quad.br;
    return rect;
}

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kClear(0, 0, 0, 0);

class RendererFixture : public test::RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        if (HasFatalFailure())
            return;
        // Large: the client arrays are 3.5 MB.
        renderer = std::make_unique<Renderer>();
        context.renderer = renderer.get();
        // Without initGLView, render draws nothing; a later test shows this.
        renderer->initGLView();
        state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
        ASSERT_NE(state, nullptr);
        // Two texture names with the same white texel: the colour comes from the vertices, and
        // only the name differs.
        white = makeTexture(1, 1, {255, 255, 255, 255});
        otherWhite = makeTexture(1, 1, {255, 255, 255, 255});
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void TearDown() override
    {
        // The context is cleared before the renderer is destroyed, then the textures are deleted.
        context.renderer = nullptr;
        renderer.reset();
        glDeleteTextures(1, &white);
        glDeleteTextures(1, &otherWhite);
        RendererTest::TearDown();
    }

    void addQuads(QuadCommand& command, V3F_C4B_T2F_Quad* quads, ssize_t count, float globalOrder = 0,
                  GLuint texture = 0, BlendFunc blend = BlendFunc::DISABLE)
    {
        // A texture of 0 means the fixture's white texture.
        command.init(globalOrder, texture ? texture : white, state, blend, quads, count, Mat4::IDENTITY, 0);
        renderer->addCommand(&command);
    }

    /// Renders with the GL call log on; returns the draws recorded.
    std::vector<std::string> renderAndRecordDraws()
    {
        engine::detail::GLCallLog::start();
        renderer->render();
        engine::detail::GLCallLog::stop();
        std::vector<std::string> draws;
        for (const std::string& call : calls())
            if (call.rfind("glDrawElements", 0) == 0)
                draws.push_back(call);
        return draws;
    }

    test::ScopedRenderContext context;
    std::unique_ptr<Renderer> renderer;
    GLProgramState* state = nullptr;
    GLuint white = 0;
    GLuint otherWhite = 0;
};

TEST_F(RendererFixture, ThreeQuadsOfOneMaterialMakeOneDrawOfEighteenIndices)
{
    V3F_C4B_T2F_Quad quads[3] = {makeQuad(0, 0, 10, 10, kRed), makeQuad(20, 0, 30, 10, kGreen),
                                 makeQuad(40, 0, 50, 10, kBlue)};
    QuadCommand commands[3];
    for (int i = 0; i < 3; ++i)
        addQuads(commands[i], &quads[i], 1);

    const auto draws = renderAndRecordDraws();
    // Three quads of six indices each, all of one material, go out as a single draw of 18 indices
    // from offset 0.
    EXPECT_EQ(draws, (std::vector<std::string>{"glDrawElements(GL_TRIANGLES, 18, first 0)"}));
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // The count is 18, matching the indices drawn rather than the 12 vertices.
    EXPECT_EQ(renderer->getDrawnVertices(), 18);
    EXPECT_EQ(readPixel(5, 5), kRed);
    EXPECT_EQ(readPixel(25, 5), kGreen);
    EXPECT_EQ(readPixel(45, 5), kBlue);
    EXPECT_EQ(readPixel(15, 5), kClear);
    // render empties the queues it drew.
    EXPECT_EQ(renderer->getQueuedCommandCount(), 0u);
}

TEST_F(RendererFixture, ModelViewMovesQuadsOnTheCpu)
{
    V3F_C4B_T2F_Quad quad = makeQuad(0, 0, 8, 8, kGreen);
    Mat4 moveRight;
    // clip(40) + 1 is 0.25 + 1 = 1.25 clip units, which is 40 pixels at 32 pixels per unit.
    Mat4::createTranslation(clip(40) + 1.0f, 0, 0, &moveRight); // 40 pixels
    QuadCommand command;
    command.init(0, white, state, BlendFunc::DISABLE, &quad, 1, moveRight, 0);
    renderer->addCommand(&command);
    renderer->render();
    // The quad covers pixels 0 to 8, so after the move it covers 40 to 48 and pixel 44 is inside
    // it.
    EXPECT_EQ(readPixel(44, 4), kGreen);
    EXPECT_EQ(readPixel(4, 4), kClear);
    // The node's own quad is untouched: the renderer copies before transforming.
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, -1.0f);
}

// No Director: the context handed to render, not the one current around the
// call, reaches the commands' programs and the custom command bodies.
TEST_F(RendererFixture, TheContextHandedToRenderReachesTheCommands)
{
    engine::RenderContext handed;
    handed.renderer = renderer.get();
    Mat4::createTranslation(1.0f, 0, 0, &handed.projection); // 32 pixels right

    V3F_C4B_T2F_Quad quad = makeQuad(0, 0, 8, 8, kGreen);
    QuadCommand quads;
    addQuads(quads, &quad, 1);
    const engine::RenderContext* seen = nullptr;
    engine::CustomCommand custom;
    custom.init(1);
    // Records the address of the context that is current while the command runs.
    custom.func = [&seen] { seen = &engine::RenderContext::current(); };
    renderer->addCommand(&custom);

    renderer->render(handed);
    // The handed projection reaches the program: the quad from 0 to 8 shows at 32 to 40.
    EXPECT_EQ(readPixel(36, 4), kGreen);
    EXPECT_EQ(readPixel(4, 4), kClear);
    EXPECT_EQ(seen, &handed);
    EXPECT_NE(&engine::RenderContext::current(), &handed); // only for the call
}

TEST_F(RendererFixture, MaterialChangesBreakTheBatch)
{
    V3F_C4B_T2F_Quad quads[3] = {makeQuad(0, 0, 10, 10, kRed), makeQuad(20, 0, 30, 10, kGreen),
                                 makeQuad(40, 0, 50, 10, kBlue)};
    QuadCommand commands[3];
    addQuads(commands[0], &quads[0], 1);
    addQuads(commands[1], &quads[1], 1, 0, otherWhite); // other texture
    // This quad differs from the one before it only in blend, the one before differs from the
    // first only in texture, so each change forces its own draw.
    addQuads(commands[2], &quads[2], 1, 0, otherWhite, BlendFunc::ALPHA_PREMULTIPLIED);

    const auto draws = renderAndRecordDraws();
    // The offsets advance by six because all three quads share one buffer fill.
    EXPECT_EQ(draws, (std::vector<std::string>{"glDrawElements(GL_TRIANGLES, 6, first 0)",
                                               "glDrawElements(GL_TRIANGLES, 6, first 6)",
                                               "glDrawElements(GL_TRIANGLES, 6, first 12)"}));
    EXPECT_EQ(readPixel(5, 5), kRed);
    EXPECT_EQ(readPixel(25, 5), kGreen);
    EXPECT_EQ(readPixel(45, 5), kBlue);
}

TEST_F(RendererFixture, TrianglesBetweenQuadsDrawInSubmissionOrder)
{
    // All three overlap at (5, 5): the last drawn must win.
    V3F_C4B_T2F_Quad first = makeQuad(0, 0, 20, 20, kRed);
    TriangleRect middle = makeTriangleRect(0, 0, 10, 10, kGreen);
    V3F_C4B_T2F_Quad last = makeQuad(4, 4, 8, 8, kBlue);
    QuadCommand q1;
    QuadCommand q2;
    TrianglesCommand t;
    addQuads(q1, &first, 1);
    // The triangles command has the same material as both quads and sits between them; draws keep
    // submission order, so there are three.
    t.init(0, white, state, BlendFunc::DISABLE, middle.triangles(), Mat4::IDENTITY, 0);
    renderer->addCommand(&t);
    addQuads(q2, &last, 1);

    const auto draws = renderAndRecordDraws();
    EXPECT_EQ(draws.size(), 3u);
    // (15, 15) lies only in the first quad, (2, 2) also in the middle rectangle, and (5, 5) in all
    // three.
    EXPECT_EQ(readPixel(15, 15), kRed);
    EXPECT_EQ(readPixel(2, 2), kGreen);
    EXPECT_EQ(readPixel(5, 5), kBlue);
}

TEST_F(RendererFixture, ConsecutiveTrianglesOfOneMaterialShareADraw)
{
    TriangleRect a = makeTriangleRect(0, 0, 10, 10, kRed);
    TriangleRect b = makeTriangleRect(20, 0, 30, 10, kGreen);
    TrianglesCommand ta;
    TrianglesCommand tb;
    ta.init(0, white, state, BlendFunc::DISABLE, a.triangles(), Mat4::IDENTITY, 0);
    tb.init(0, white, state, BlendFunc::DISABLE, b.triangles(), Mat4::IDENTITY, 0);
    renderer->addCommand(&ta);
    renderer->addCommand(&tb);

    // The two commands of 6 indices each share one draw of 12.
    EXPECT_EQ(renderAndRecordDraws(), (std::vector<std::string>{"glDrawElements(GL_TRIANGLES, 12, first 0)"}));
    // The second command's indices were moved past the first one's vertices.
    EXPECT_EQ(readPixel(5, 5), kRed);
    EXPECT_EQ(readPixel(25, 5), kGreen);
}

TEST_F(RendererFixture, IndicesThatChangeBetweenFramesAreDrawnAsGiven)
{
    // One rectangle, frame after frame, with other indices each time: the
    // renderer keeps the index buffer across frames and must notice changes.
    // (2, 17) lies only in triangle 0-1-2, (17, 2) only in triangle 3-2-1.
    struct Frame
    {
        std::vector<unsigned short> indices;
        Color4B upperLeft;
        Color4B lowerRight;
    };
    const Frame frames[] = {
        {{0, 1, 2, 3, 2, 1}, kRed, kRed},   {{3, 2, 1}, kClear, kRed},        // shorter
        {{0, 1, 2, 0, 1, 2}, kRed, kClear},                                   // same length, other values
        {{0, 1, 2, 3, 2, 1}, kRed, kRed},   {{0, 1, 2, 3, 2, 1}, kRed, kRed}, // unchanged
    };
    TriangleRect rect = makeTriangleRect(0, 0, 20, 20, kRed);
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        SCOPED_TRACE(i);
        std::vector<unsigned short> indices = frames[i].indices;
        // Each frame gets a new command, so only the renderer's retained index buffer carries over
        // between frames.
        TrianglesCommand command;
        command.init(0, white, state, BlendFunc::DISABLE,
                     {rect.verts, indices.data(), 4, static_cast<ssize_t>(indices.size())}, Mat4::IDENTITY, 0);
        renderer->addCommand(&command);
        // Clearing before each render keeps a previous frame's pixels from passing the checks.
        glClear(GL_COLOR_BUFFER_BIT);
        renderer->render();
        EXPECT_EQ(readPixel(2, 17), frames[i].upperLeft);
        EXPECT_EQ(readPixel(17, 2), frames[i].lowerRight);
    }
}

#ifndef NDEBUG
TEST_F(RendererFixture, AGLErrorInACommandIsLoggedWithTheCommandInDebugBuilds)
{
    engine::CustomCommand broken;
    broken.init(0);
    broken.func = [] { glEnable(0xFFFF); }; // GL_INVALID_ENUM
    renderer->addCommand(&broken);

    test::LogCapture log;
    renderer->render();
    // The message names the error code, the command type and where the error was found.
    EXPECT_TRUE(
        log.contains("GL error 0x500 after CustomCommand in Renderer::processRenderCommand", engine::LogLevel::Error));
    // Exactly one problem is logged.
    EXPECT_EQ(log.problems().size(), 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); // reported once, not left for the next check
}
#endif

TEST_F(RendererFixture, GlobalOrdersDrawNegativeZeroPositive)
{
    std::vector<int> order;
    engine::CustomCommand commands[5];
    const float zs[5] = {-2, 5, -1, 0, 3};
    for (int i = 0; i < 5; ++i)
    {
        commands[i].init(zs[i]);
        commands[i].func = [&order, z = zs[i]] { order.push_back(static_cast<int>(z)); };
        renderer->addCommand(&commands[i]);
    }
    renderer->render();
    // The commands run sorted by ascending order whatever order they were added in.
    EXPECT_EQ(order, (std::vector<int>{-2, -1, 0, 3, 5}));
}

TEST_F(RendererFixture, ThreeDCommandsAtOrderZeroGoBetweenNegativeAndZero)
{
    std::vector<std::string> order;
    engine::CustomCommand neg, flat, opaque, nearT, farT;
    auto record = [&order](engine::CustomCommand& c, const char* name)
    { c.func = [&order, name] { order.push_back(name); }; };
    context.hasCamera = true;
    neg.init(-1);
    record(neg, "neg");
    flat.init(0, Mat4::IDENTITY, 0);
    record(flat, "flat");
    opaque.init(0, Mat4::IDENTITY, engine::RenderCommand::FLAGS_RENDER_AS_3D);
    opaque.setTransparent(false);
    record(opaque, "opaque");
    context.setCameraDepth(10);
    nearT.init(0, Mat4::IDENTITY, engine::RenderCommand::FLAGS_RENDER_AS_3D);
    record(nearT, "near");
    context.setCameraDepth(50);
    farT.init(0, Mat4::IDENTITY, engine::RenderCommand::FLAGS_RENDER_AS_3D);
    record(farT, "far");

    // They are added in a mixed order, so the result shows the renderer's sorting.
    for (engine::CustomCommand* c : {&flat, &nearT, &opaque, &farT, &neg})
        renderer->addCommand(c);
    renderer->render();
    // neg comes first. At order zero the 3D commands come before flat ones: the opaque one first,
    // then the transparent ones from depth 50 down to depth 10.
    EXPECT_EQ(order, (std::vector<std::string>{"neg", "opaque", "far", "near", "flat"}));
}

TEST_F(RendererFixture, SixteenThousandAndFiveHundredQuadsMakeTwoDraws)
{
    // The buffer holds 16384 quads (98304 / 6, from the next test). 16000 + 500 does not fit, so
    // the second command starts a new draw at offset 0.
    std::vector<V3F_C4B_T2F_Quad> big(16000, makeQuad(0, 0, 4, 4, kRed));
    std::vector<V3F_C4B_T2F_Quad> small(500, makeQuad(60, 60, 64, 64, kGreen));
    QuadCommand a;
    QuadCommand b;
    addQuads(a, big.data(), static_cast<ssize_t>(big.size()));
    addQuads(b, small.data(), static_cast<ssize_t>(small.size()));

    EXPECT_EQ(renderAndRecordDraws(), (std::vector<std::string>{"glDrawElements(GL_TRIANGLES, 96000, first 0)",
                                                                "glDrawElements(GL_TRIANGLES, 3000, first 0)"}));
    EXPECT_EQ(readPixel(1, 1), kRed);
    EXPECT_EQ(readPixel(62, 62), kGreen);
}

TEST_F(RendererFixture, QuadCommandLargerThanTheBufferIsDrawnInParts)
{
    // The first draw has MAX_QUADS x 6 = 98304 indices, and the remaining 100 quads give 100 x 6 =
    // 600.
    std::vector<V3F_C4B_T2F_Quad> quads(Renderer::MAX_QUADS + 100, makeQuad(0, 0, 4, 4, kRed));
    quads.back() = makeQuad(60, 60, 64, 64, kBlue); // lands in the second part
    QuadCommand command;
    addQuads(command, quads.data(), static_cast<ssize_t>(quads.size()));

    EXPECT_EQ(renderAndRecordDraws(), (std::vector<std::string>{"glDrawElements(GL_TRIANGLES, 98304, first 0)",
                                                                "glDrawElements(GL_TRIANGLES, 600, first 0)"}));
    EXPECT_EQ(readPixel(1, 1), kRed);
    EXPECT_EQ(readPixel(62, 62), kBlue);
}

TEST_F(RendererFixture, TrianglesCommandTooLargeIsRefused)
{
    test::LogCapture log;
    // One vertex more than VBO_SIZE: the command is dropped with a warning, and the next command
    // still draws.
    std::vector<V3F_C4B_T2F> verts(Renderer::VBO_SIZE + 1);
    std::vector<unsigned short> indices(6, 0);
    TrianglesCommand tooMany;
    tooMany.init(0, white, state, BlendFunc::DISABLE,
                 {verts.data(), indices.data(), static_cast<ssize_t>(verts.size()), 6}, Mat4::IDENTITY, 0);
    TriangleRect ok = makeTriangleRect(0, 0, 10, 10, kGreen);
    TrianglesCommand fine;
    fine.init(0, white, state, BlendFunc::DISABLE, ok.triangles(), Mat4::IDENTITY, 0);
    renderer->addCommand(&tooMany);
    renderer->addCommand(&fine);

    EXPECT_EQ(renderAndRecordDraws(), (std::vector<std::string>{"glDrawElements(GL_TRIANGLES, 6, first 0)"}));
    EXPECT_EQ(readPixel(5, 5), kGreen);
    EXPECT_TRUE(log.contains("Renderer: triangles command with", engine::LogLevel::Warning));
}

TEST_F(RendererFixture, SkipBatchingQuadsDrawAlone)
{
    engine::GLProgramState* uColor = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    ASSERT_NE(uColor, nullptr);
    V3F_C4B_T2F_Quad quads[3] = {makeQuad(0, 0, 4, 4, kRed), makeQuad(8, 0, 12, 4, kRed), makeQuad(16, 0, 20, 4, kRed)};
    QuadCommand a, b, c;
    addQuads(a, &quads[0], 1);
    b.init(0, white, uColor, BlendFunc::DISABLE, &quads[1], 1, Mat4::IDENTITY, 0);
    renderer->addCommand(&b);
    addQuads(c, &quads[2], 1);
    // The uniform-colour program marks b to skip batching, so b draws alone and also keeps a apart
    // from c: three draws.
    EXPECT_TRUE(b.isSkipBatching());
    EXPECT_EQ(renderAndRecordDraws().size(), 3u);
}

TEST_F(RendererFixture, GroupCommandDrawsItsQueueInPlaceAndRestoresState)
{
    std::vector<std::string> order;
    engine::CustomCommand before, inside, after;
    engine::GroupCommand group;
    ASSERT_GT(group.getRenderQueueID(), 0);
    group.init(0);
    before.init(0);
    inside.init(0);
    after.init(0);
    before.func = [&] { order.push_back("before"); };
    inside.func = [&]
    {
        order.push_back("inside");
        // Turns on state inside the group that the renderer must undo afterwards.
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    };
    bool cull = true, depth = true;
    GLboolean mask = GL_TRUE;
    after.func = [&]
    {
        order.push_back("after");
        cull = glIsEnabled(GL_CULL_FACE);
        depth = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    };

    renderer->addCommand(&before);
    renderer->addCommand(&group);
    // Commands added between pushGroup and popGroup go to the group's queue, which is drawn where
    // the group command sits.
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&inside);
    renderer->popGroup();
    renderer->addCommand(&after);
    renderer->render();

    EXPECT_EQ(order, (std::vector<std::string>{"before", "inside", "after"}));
    // After the group, culling, depth test and depth writes are off again, and the default block
    // also records cull face off.
    EXPECT_FALSE(cull);
    EXPECT_FALSE(depth);
    EXPECT_EQ(mask, GL_FALSE);
    EXPECT_FALSE(engine::RenderState::StateBlock::_defaultState->isCullFace());
}

TEST_F(RendererFixture, GroupCommandInsideItsOwnQueueIsNotFollowed)
{
    test::LogCapture log;
    int runs = 0;
    engine::GroupCommand group;
    engine::CustomCommand inside;
    inside.init(0);
    inside.func = [&] { ++runs; };
    renderer->addCommand(&group);
    renderer->pushGroup(group.getRenderQueueID());
    // The group command is put into its own queue.
    renderer->addCommand(&group); // a loop
    renderer->addCommand(&inside);
    renderer->popGroup();
    renderer->render();
    // The inner command still runs once; the self-reference is only warned about.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.contains("Renderer: group command for render queue", engine::LogLevel::Warning));
}

TEST_F(RendererFixture, RenderBeforeInitGLViewDrawsNothingAndEmptiesQueues)
{
    // A renderer with no initGLView call, deleted by hand at the end.
    Renderer* fresh = new Renderer();
    int runs = 0;
    engine::CustomCommand command;
    command.init(0);
    command.func = [&] { ++runs; };
    fresh->addCommand(&command);
    EXPECT_EQ(fresh->getQueuedCommandCount(), 1u);
    // Its queued command is thrown away without running.
    fresh->render();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(fresh->getQueuedCommandCount(), 0u);
    delete fresh;
}

TEST_F(RendererFixture, ClearLeavesDepthMaskOffAndStencilUntouched)
{
    // Fills the stencil buffer with 7 before the renderer clears.
    glClearStencil(7);
    glClear(GL_STENCIL_BUFFER_BIT);
    renderer->clear();
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    // clear used opaque black, not the fixture's transparent clear colour.
    EXPECT_EQ(readPixel(10, 10), Color4B(0, 0, 0, 255));
    // Stencil 7 still there: only pixels with stencil 7 pass.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 7, 0xFF);
    V3F_C4B_T2F_Quad quad = makeQuad(0, 0, 64, 64, kGreen);
    QuadCommand command;
    addQuads(command, &quad, 1);
    // The stencil test passes only where the stencil still holds 7, so a fully green result shows
    // clear left it alone.
    renderer->render();
    glDisable(GL_STENCIL_TEST);
    EXPECT_EQ(readPixel(10, 10), kGreen);
}

TEST_F(RendererFixture, DepthTestFor2DAppliesToLaterPasses)
{
    // The setting takes effect on later renders, and the default block's depth function becomes
    // LEQUAL.
    renderer->setDepthTest(true);
    bool depth = false;
    engine::CustomCommand probe;
    probe.init(0);
    probe.func = [&] { depth = glIsEnabled(GL_DEPTH_TEST); };
    renderer->addCommand(&probe);
    renderer->render();
    EXPECT_TRUE(depth);
    EXPECT_EQ(engine::RenderState::StateBlock::_defaultState->getDepthFunction(), static_cast<GLenum>(GL_LEQUAL));

    renderer->setDepthTest(false);
    renderer->addCommand(&probe);
    renderer->render();
    EXPECT_FALSE(depth);
}

TEST_F(RendererFixture, CheckVisibilityCullsOnlyForTheDefaultCamera)
{
    const Mat4 farAway = []
    {
        Mat4 m;
        Mat4::createTranslation(1000, 1000, 0, &m);
        return m;
    }();
    // A 320 x 480 window with an orthographic projection over exactly that area.
    context.visibleRect = engine::Rect(0, 0, 320, 480);
    context.windowSize = engine::Size(320, 480);
    Mat4::createOrthographicOffCenter(0, 320, 0, 480, -1024, 1024, &context.projection);
    context.hasCamera = true;
    // The context has a camera that is not the default one, so checkVisibility answers true
    // without testing.
    EXPECT_TRUE(renderer->checkVisibility(farAway, engine::Size(10, 10))); // another camera
    context.isDefaultCamera = true;
    EXPECT_FALSE(renderer->checkVisibility(farAway, engine::Size(10, 10)));
    EXPECT_TRUE(renderer->checkVisibility(Mat4::IDENTITY, engine::Size(10, 10)));
    // Just outside the right edge, but its half width reaches back in.
    Mat4 edge;
    Mat4::createTranslation(320, 0, 0, &edge);
    EXPECT_TRUE(renderer->checkVisibility(edge, engine::Size(10, 10)));
    Mat4::createTranslation(331, 0, 0, &edge);
    // At 331, even after taking off the half width of 5, the box starts at 326, past the 320 edge.
    EXPECT_FALSE(renderer->checkVisibility(edge, engine::Size(10, 10)));
}

TEST_F(RendererFixture, QuadsWithBlendDisabledReplaceInALaterPass)
{
    // After the first pass the state cache holds (ONE, ZERO) while GL still
    // has the premultiplied function; the second pass enables GL_BLEND, and
    // its quad must still replace, not blend.
    V3F_C4B_T2F_Quad back = makeQuad(0, 0, 10, 10, kRed);
    QuadCommand first;
    addQuads(first, &back, 1);
    // The first pass draws the red quad with blend disabled.
    renderer->render();
    V3F_C4B_T2F_Quad half = makeQuad(0, 0, 10, 10, Color4B(0, 0, 255, 128));
    QuadCommand second;
    addQuads(second, &half, 1);
    renderer->render();
    // The stored alpha of 128 shows the second quad replaced the red one rather than blending over
    // it.
    EXPECT_EQ(readPixel(5, 5), Color4B(0, 0, 255, 128));
}

// Both buffer paths must give the same picture: a mix of quads, triangles
// and material changes, drawn once with vertex-array objects and once without.
TEST_F(RendererFixture, VertexArrayAndPlainBufferPathsDrawTheSamePixels)
{
    if (!engine::Configuration::getInstance()->supportsShareableVAO())
        GTEST_SKIP() << "no vertex-array objects on this driver";

    auto drawScene = [this](Renderer& target)
    {
        V3F_C4B_T2F_Quad quads[2] = {makeQuad(0, 0, 30, 30, kRed), makeQuad(34, 0, 64, 30, kGreen)};
        TriangleRect tri = makeTriangleRect(10, 20, 50, 50, Color4B(0, 0, 255, 128));
        QuadCommand a, b;
        TrianglesCommand t;
        a.init(0, white, state, BlendFunc::DISABLE, &quads[0], 1, Mat4::IDENTITY, 0);
        b.init(-1, otherWhite, state, BlendFunc::DISABLE, &quads[1], 1, Mat4::IDENTITY, 0);
        t.init(1, white, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, tri.triangles(), Mat4::IDENTITY, 0);
        target.addCommand(&a);
        target.addCommand(&b);
        target.addCommand(&t);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        target.render();
        return readPixels();
    };

    const std::vector<uint8_t> withVAO = drawScene(*renderer);
    renderer.reset();

    // Gathering with an empty extension string leaves vertex-array objects unsupported, so the
    // next renderer takes the plain-buffer path. gatherGPUInfo then queries the driver again.
    engine::Configuration::getInstance()->gatherExtensionInfo("");
    ASSERT_FALSE(engine::Configuration::getInstance()->supportsShareableVAO());
    auto plain = std::make_unique<Renderer>();
    // The old renderer is gone, so the new one has to be put on the context.
    context.renderer = plain.get();
    plain->initGLView();
    const std::vector<uint8_t> withoutVAO = drawScene(*plain);
    plain.reset();
    engine::Configuration::getInstance()->gatherGPUInfo();

    EXPECT_EQ(withVAO, withoutVAO);
    // And the picture is the intended one, not two equal failures.
    EXPECT_EQ(withVAO[(5 * kSize + 5) * 4], 255);      // red quad
    EXPECT_EQ(withVAO[(5 * kSize + 40) * 4 + 1], 255); // green quad
    EXPECT_GT(withVAO[(40 * kSize + 30) * 4 + 2], 0);  // blended triangles
}

TEST_F(RendererFixture, AFramesWorthOfFreedDriverScratchStaysInTheHeap)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#else
    // What a software driver bins a busy frame into: 64 KB blocks, 16 MB in all, freed at the frame's end.
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i)
    {
        blocks.push_back(std::malloc(64 * 1024));
        std::memset(blocks.back(), 1, 64 * 1024);
    }
    // The arena is the bytes the main heap holds while all 256 blocks are live.
    const size_t heldWhileDrawing = mallinfo2().arena;
    for (void* block : blocks)
        std::free(block);

    // Handed back to the kernel, the next frame would fault all 16 MB in again.
    EXPECT_GE(mallinfo2().arena + 1024 * 1024, heldWhileDrawing);
#endif
}

} // namespace
