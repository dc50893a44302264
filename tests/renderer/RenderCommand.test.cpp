/*
 * Tests how render commands derive their material ids and the rest of their per-command state. A
 * local XXH32, written from the algorithm's definition, is the reference for
 * engine::detail::materialID once program, texture and both blend factors are packed into 16
 * little-endian bytes. The fixture fetches two program states by name: a plain one that batches,
 * and a uniform-colour one that gives quads material id zero. The tests then reinit commands to
 * see which fields change, how 3D commands take their depth from the context's camera, and how
 * group commands take, reuse and give back render queue ids.
 */
#include "engine/renderer/RenderCommand.h"

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/MaterialID.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TrianglesCommand.h"

#include "RendererTest.h"

#include <cstring>
#include <memory>

namespace
{

using engine::BlendFunc;
using engine::GLProgramState;
using engine::Mat4;
using engine::QuadCommand;
using engine::RenderCommand;
using engine::TrianglesCommand;

// An independent XXH32 (seed 0) for inputs of 16 bytes or more, written from
// the algorithm's definition, to check the ids against.
uint32_t rotl(uint32_t x, int r)
{
    // Every call here uses r between 1 and 18, so neither shift reaches 32.
    return (x << r) | (x >> (32 - r));
}

uint32_t referenceXXH32(const unsigned char* p, size_t len)
{
    const uint32_t P1 = 2654435761u, P2 = 2246822519u, P3 = 3266489917u, P4 = 668265263u, P5 = 374761393u;
    auto read = [](const unsigned char* b)
    { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; };
    uint32_t h;
    size_t i = 0;
    if (len >= 16)
    {
        // Four lanes each take one 4-byte word from every 16-byte stripe; for the 16-byte inputs
        // of the test, the stripe loop runs once.
        uint32_t v[4] = {P1 + P2, P2, 0, 0u - P1};
        for (; i + 16 <= len; i += 16)
            for (int k = 0; k < 4; ++k)
                v[k] = rotl(v[k] + read(p + i + 4 * k) * P2, 13) * P1;
        // The four lanes are merged with different rotations before the length is mixed in.
        h = rotl(v[0], 1) + rotl(v[1], 7) + rotl(v[2], 12) + rotl(v[3], 18);
    }
    else
    {
        h = P5;
    }
    // For 16-byte inputs i is already 16 here, so both tail loops do nothing; shorter inputs go
    // straight to the tail loops from P5.
    h += static_cast<uint32_t>(len);
    for (; i + 4 <= len; i += 4)
        h = rotl(h + read(p + i) * P3, 17) * P4;
    for (; i < len; ++i)
        h = rotl(h + p[i] * P5, 11) * P1;
    // Final avalanche: each shift-xor and multiply spreads high bits into low ones.
    h ^= h >> 15;
    h *= P2;
    h ^= h >> 13;
    h *= P3;
    h ^= h >> 16;
    return h;
}

TEST(MaterialID, MatchesXXH32OfProgramTextureAndBlendAsLittleEndianWords)
{
    struct Case
    {
        uint32_t program, texture;
        BlendFunc blend;
    };
    const Case cases[] = {{3, 7, BlendFunc::ALPHA_PREMULTIPLIED},
                          {0, 0, BlendFunc::DISABLE},
                          {0xDEADBEEF, 0x01020304, BlendFunc::ADDITIVE}};
    for (const Case& c : cases)
    {
        // Word order is program, texture, src, dst, and each word is split low byte first, so
        // 0x01020304 becomes the bytes 04 03 02 01.
        const uint32_t words[4] = {c.program, c.texture, c.blend.src, c.blend.dst};
        unsigned char bytes[16];
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                bytes[4 * w + b] = static_cast<unsigned char>(words[w] >> (8 * b));
        EXPECT_EQ(engine::detail::materialID(c.program, c.texture, c.blend), referenceXXH32(bytes, 16));
    }
    // The reference itself, against a published value: XXH32("", 0) and XXH32("abc", 0).
    EXPECT_EQ(referenceXXH32(reinterpret_cast<const unsigned char*>(""), 0), 0x02CC5D05u);
    EXPECT_EQ(referenceXXH32(reinterpret_cast<const unsigned char*>("abc"), 3), 0x32D153FFu);
}

class RenderCommandTest : public test::RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // Stops when the base setup already failed fatally, so the program lookups never run on
        // top of that failure.
        if (HasFatalFailure())
            return;
        state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
        uniformState = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
        ASSERT_NE(state, nullptr);
        ASSERT_NE(uniformState, nullptr);
    }

    // The context that commands read during init; tests set its camera and renderer fields.
    test::ScopedRenderContext context;
    GLProgramState* state = nullptr;
    GLProgramState* uniformState = nullptr;
    // Only the quad's address is handed to init; its contents play no part in these tests.
    engine::V3F_C4B_T2F_Quad quad;
};

TEST_F(RenderCommandTest, QuadMaterialIdFollowsTextureBlendAndProgram)
{
    QuadCommand a, b;
    a.init(0, 5, state, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY, 0);
    b.init(0, 5, state, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY, 0);
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());
    EXPECT_EQ(a.getMaterialID(),
              engine::detail::materialID(state->getGLProgram()->getProgram(), 5, BlendFunc::ALPHA_PREMULTIPLIED));
    EXPECT_FALSE(a.isSkipBatching());

    // Only the blend changes, so the id must differ while program and texture stay the same.
    b.init(0, 5, state, BlendFunc{1, 0x0301}, &quad, 1, Mat4::IDENTITY, 0);
    EXPECT_NE(a.getMaterialID(), b.getMaterialID());
}

TEST_F(RenderCommandTest, UniformValuesMeanMaterialZero)
{
    QuadCommand q;
    q.init(0, 5, uniformState, BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY, 0);
    EXPECT_EQ(q.getMaterialID(), 0u);
    EXPECT_TRUE(q.isSkipBatching());

    engine::V3F_C4B_T2F verts[3];
    unsigned short indices[3] = {0, 1, 2};
    TrianglesCommand t;
    // The same uniform-colour state also gives a triangles command id zero, but unlike the quad
    // command it is not marked to skip batching.
    t.init(0, 5, uniformState, BlendFunc::DISABLE, {verts, indices, 3, 3}, Mat4::IDENTITY, 0);
    EXPECT_EQ(t.getMaterialID(), 0u);
    EXPECT_FALSE(t.isSkipBatching());

    // Back to a plain state: batching again.
    q.init(0, 5, state, BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY, 0);
    EXPECT_NE(q.getMaterialID(), 0u);
    EXPECT_FALSE(q.isSkipBatching());
}

TEST_F(RenderCommandTest, ReinitWithTheSameMaterialKeepsTheId)
{
    QuadCommand q;
    q.init(0, 5, state, BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY, 0);
    const uint32_t id = q.getMaterialID();
    // Skip batching set by hand survives: nothing was regenerated.
    q.setSkipBatching(true);
    // Only the global order changes. Program, texture and blend match, so the id is not
    // recomputed, which the hand-set skip flag staying true shows.
    q.init(3, 5, state, BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY, 0);
    EXPECT_EQ(q.getMaterialID(), id);
    EXPECT_TRUE(q.isSkipBatching());
    EXPECT_FLOAT_EQ(q.getGlobalOrder(), 3);
}

TEST_F(RenderCommandTest, IndexCountIsCutToWholeTriangles)
{
    engine::V3F_C4B_T2F verts[4];
    unsigned short indices[7] = {};
    TrianglesCommand t;
    // Seven indices are two whole triangles plus one stray index, so the count drops to 7 - 7 % 3
    // = 6.
    t.init(0, 1, state, BlendFunc::DISABLE, {verts, indices, 4, 7}, Mat4::IDENTITY, 0);
    EXPECT_EQ(t.getIndexCount(), 6);
}

TEST_F(RenderCommandTest, RenderAs3DTakesTheVisitingCameraDepth)
{
    engine::CustomCommand c;
    c.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_TRUE(c.is3D());
    // The context has no camera yet, so the 3D flag alone does not change the depth.
    EXPECT_FLOAT_EQ(c.getDepth(), 0); // no camera: depth kept

    context.hasCamera = true;
    context.setCameraDepth(42);
    c.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_FLOAT_EQ(c.getDepth(), 42);

    // Init with only an order keeps the flags and depth from the last full init.
    c.init(1); // order only
    EXPECT_TRUE(c.is3D());
    EXPECT_FLOAT_EQ(c.getDepth(), 42);
    EXPECT_FLOAT_EQ(c.getGlobalOrder(), 1);

    // Flags of 0 clear the 3D mark, and the depth falls back to 0 even though the camera still
    // reports 42.
    c.init(0, Mat4::IDENTITY, 0);
    EXPECT_FALSE(c.is3D());
    EXPECT_FLOAT_EQ(c.getDepth(), 0);
    EXPECT_TRUE(c.isTransparent()); // untouched by init
}

TEST_F(RenderCommandTest, GroupCommandIdsAreHeldAndReused)
{
    auto renderer = std::make_unique<engine::Renderer>();
    context.renderer = renderer.get();
    auto first = std::make_unique<engine::GroupCommand>();
    engine::GroupCommand second;
    // Ids come from the renderer set on the context; a live renderer hands out positive ids.
    const int firstID = first->getRenderQueueID();
    EXPECT_GT(firstID, 0);
    EXPECT_NE(second.getRenderQueueID(), firstID);
    second.init(2);
    // Asking twice gives the same id, and a later init with another order does not change it.
    EXPECT_EQ(second.getRenderQueueID(), second.getRenderQueueID());
    const int secondID = second.getRenderQueueID();
    second.init(0);
    EXPECT_EQ(second.getRenderQueueID(), secondID);

    // Destroying the first command frees its id, and the next group command takes that id back.
    first.reset();
    engine::GroupCommand third;
    EXPECT_EQ(third.getRenderQueueID(), firstID);
    EXPECT_EQ(renderer->getRenderQueueCount(), 3u); // no new queue for the reused id
    // The context is cleared before the renderer is destroyed, so nothing reaches a destroyed
    // renderer through it.
    context.renderer = nullptr;
    renderer.reset();
}

TEST_F(RenderCommandTest, GroupCommandOutlivingTheRendererIsSafe)
{
    auto renderer = std::make_unique<engine::Renderer>();
    context.renderer = renderer.get();
    auto group = std::make_unique<engine::GroupCommand>();
    context.renderer = nullptr;
    // The renderer is gone while the group command still holds its id.
    renderer.reset();
    group.reset(); // gives its id back to the manager it retained
    engine::GroupCommand orphan;
    // With no renderer on the context, a new group command gets -1.
    EXPECT_EQ(orphan.getRenderQueueID(), -1);
}

} // namespace
