/*
 * Tests TextureAtlas in three ways. The first is its quad storage: insert, update, remove, resize
 * and the fixed six-index pattern per quad. The second is its refusals: indices outside the quads
 * in use, and capacities that 16-bit indices cannot address, are refused and logged. The third is
 * a full draw through BatchCommand and Renderer. The quads are read back through tags, which lists
 * the first vertex x of each quad in use. The draw test switches the shared Configuration between
 * a driver with vertex-array objects and one without. The fixture's TearDown re-gathers GPU info,
 * so later tests see the real configuration again.
 */
#include "engine/renderer/TextureAtlas.h"

#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

#include "RendererTest.h"
#include "support/LogCapture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using engine::BatchCommand;
using engine::BlendFunc;
using engine::Color4B;
using engine::Mat4;
using engine::RefPtr;
using engine::Renderer;
using engine::Texture2D;
using engine::TextureAtlas;
using engine::V3F_C4B_T2F_Quad;
using engine::Vec3;

// The surface width is also its height. pixelQuad and the read-back index use it for both axes.
constexpr int kSurface = test::GlTest::kWidth;

/// A quad over pixels [x0, x1) x [y0, y1) of the surface (clip space for an
/// identity projection), in one colour.
V3F_C4B_T2F_Quad pixelQuad(float x0, float y0, float x1, float y1, Color4B color)
{
    // Pixel 0 maps to clip -1, pixel kSurface / 2 maps to 0, and pixel kSurface maps to 1.
    auto clip = [](float pixel) { return pixel / (kSurface / 2.0f) - 1.0f; };
    V3F_C4B_T2F_Quad quad;
    // The top corners take texture t = 0 and the bottom corners take t = 1.
    quad.tl = {Vec3(clip(x0), clip(y1), 0), color, {0, 0}};
    quad.bl = {Vec3(clip(x0), clip(y0), 0), color, {0, 1}};
    quad.tr = {Vec3(clip(x1), clip(y1), 0), color, {1, 0}};
    quad.br = {Vec3(clip(x1), clip(y0), 0), color, {1, 1}};
    return quad;
}

/// A quad told apart from others by its first x.
V3F_C4B_T2F_Quad tagged(float tag)
{
    // Only the first vertex x is set, and the tests tell quads apart by it alone.
    V3F_C4B_T2F_Quad quad;
    quad.tl.vertices.x = tag;
    return quad;
}

std::vector<float> tags(TextureAtlas& atlas)
{
    std::vector<float> out;
    const V3F_C4B_T2F_Quad* quads = atlas.getQuads();
    // Only the first getTotalQuads entries are listed. Slots past the count may still hold old
    // quads.
    for (ssize_t i = 0; i < atlas.getTotalQuads(); ++i)
        out.push_back(quads[i].tl.vertices.x);
    return out;
}

const Color4B kOpaqueRed(255, 0, 0, 255);
const Color4B kOpaqueGreen(0, 255, 0, 255);

class TextureAtlasTest : public test::RendererTest
{
protected:
    void TearDown() override
    {
        // gatherGPUInfo undoes the gatherExtensionInfo("") call made in the draw test, so later
        // tests see the real configuration.
        engine::Configuration::getInstance()->gatherGPUInfo();
        RendererTest::TearDown();
    }

    static RefPtr<TextureAtlas> makeAtlas(ssize_t capacity, Texture2D* texture = nullptr)
    {
        auto atlas = RefPtr<TextureAtlas>::adopt(new TextureAtlas());
        EXPECT_TRUE(atlas->initWithTexture(texture, capacity));
        return atlas;
    }

    static RefPtr<Texture2D> makeWhiteTexture()
    {
        auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
        const std::vector<uint8_t> white(4, 255);
        EXPECT_TRUE(texture->initWithData(white.data(), 4, Texture2D::PixelFormat::RGBA8888, 1, 1, {}));
        return texture;
    }
};

TEST_F(TextureAtlasTest, FreshAtlasHasTheQuadIndexPatternAndIsDirty)
{
    // A capacity of 29 means 29 × 6 = 174 indices are made up front, before any quad is added.
    auto atlas = makeAtlas(29);
    EXPECT_EQ(atlas->getCapacity(), 29);
    EXPECT_EQ(atlas->getTotalQuads(), 0);
    EXPECT_TRUE(atlas->isDirty());
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 0>");
    const uint16_t* indices = atlas->getIndices();
    // Quad i uses indices 4i, 4i+1, 4i+2, 4i+3, 4i+2, 4i+1: two triangles that share one edge.
    const std::vector<uint16_t> firstTwo(indices, indices + 12);
    EXPECT_EQ(firstTwo, (std::vector<uint16_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    // The last quad is i = 28, so its indices start at 4 × 28 = 112.
    const std::vector<uint16_t> last(indices + 28 * 6, indices + 29 * 6);
    EXPECT_EQ(last, (std::vector<uint16_t>{112, 113, 114, 115, 114, 113}));
    // Fresh quads are all zero.
    EXPECT_EQ(atlas->getQuads()[28].br.vertices, Vec3::ZERO);
}

TEST_F(TextureAtlasTest, UpdateInsertAndRemoveKeepTheQuadOrder)
{
    auto atlas = makeAtlas(10);
    atlas->updateQuad(tagged(1), 0);
    atlas->updateQuad(tagged(2), 1);
    // Updating past the end raises the count; the slots between stay zero.
    atlas->updateQuad(tagged(6), 5);
    // Updating slot 5 raises the count to 6, and slots 2 to 4 stay zero.
    EXPECT_EQ(tags(*atlas), (std::vector<float>{1, 2, 0, 0, 0, 6}));

    atlas->removeAllQuads();
    atlas->insertQuad(tagged(1), 0);
    atlas->insertQuad(tagged(2), 1);
    // Inserting at 0 shifts the quads already there one slot up.
    atlas->insertQuad(tagged(9), 0);
    EXPECT_EQ(tags(*atlas), (std::vector<float>{9, 1, 2}));
    atlas->insertQuad(tagged(5), 2);
    EXPECT_EQ(tags(*atlas), (std::vector<float>{9, 1, 5, 2}));

    atlas->removeQuadAtIndex(1);
    EXPECT_EQ(tags(*atlas), (std::vector<float>{9, 5, 2}));
    atlas->removeQuadAtIndex(2); // the last: only the count drops
    EXPECT_EQ(tags(*atlas), (std::vector<float>{9, 5}));
    // Removing the last quad only lowers the count, so its data is still in slot 2.
    EXPECT_EQ(atlas->getQuads()[2].tl.vertices.x, 2);

    // This adds to the count without writing any quads, making slots 2 to 4 part of the atlas.
    atlas->increaseTotalQuadsWith(3);
    EXPECT_EQ(atlas->getTotalQuads(), 5);
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 5>");
}

TEST_F(TextureAtlasTest, ResizeKeepsQuadsAndCutsTheCount)
{
    auto atlas = makeAtlas(4);
    for (int i = 0; i < 4; ++i)
        atlas->updateQuad(tagged(float(i + 1)), i);

    // Resizing to the current capacity succeeds and changes nothing.
    EXPECT_TRUE(atlas->resizeCapacity(4));
    EXPECT_EQ(atlas->getCapacity(), 4);

    EXPECT_TRUE(atlas->resizeCapacity(40));
    EXPECT_EQ(atlas->getCapacity(), 40);
    EXPECT_EQ(tags(*atlas), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(atlas->getQuads()[39].tl.vertices.x, 0); // the new part is zeroed
    // The indices are rebuilt up to the new capacity: quad 39 starts at 4 × 39 = 156, so its
    // fourth index is 159.
    EXPECT_EQ(atlas->getIndices()[39 * 6 + 3], 159);

    // Shrinking to 2 drops the quads past the new capacity from the count.
    EXPECT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(tags(*atlas), (std::vector<float>{1, 2}));

    // A capacity of 0 is allowed and empties the atlas, and it can grow again afterwards.
    EXPECT_TRUE(atlas->resizeCapacity(0));
    EXPECT_EQ(atlas->getTotalQuads(), 0);
    EXPECT_TRUE(atlas->resizeCapacity(3));
    atlas->insertQuad(tagged(7), 0);
    EXPECT_EQ(tags(*atlas), (std::vector<float>{7}));
}

// Indices outside the quads in use used to write or move memory out of bounds.
TEST_F(TextureAtlasTest, OutOfRangeIndicesAreRefusedWithALogLine)
{
    auto atlas = makeAtlas(3);
    atlas->insertQuad(tagged(1), 0);
    atlas->insertQuad(tagged(2), 1);

    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* logged;
    };
    // The atlas has capacity 3 and holds 2 quads. An update may target any slot below the
    // capacity. An insert may go at most at the current count, and a removal must name a quad in
    // use. Neither the count increase nor the draw range may go past the capacity: 2 + 2 > 3.
    const Case cases[] = {
        {"update at capacity", [&] { atlas->updateQuad(tagged(9), 3); }, "update of quad 3 refused"},
        {"update below 0", [&] { atlas->updateQuad(tagged(9), -1); }, "update of quad -1 refused"},
        {"insert past the end", [&] { atlas->insertQuad(tagged(9), 3); }, "insert at 3 refused"},
        {"remove past the end", [&] { atlas->removeQuadAtIndex(2); }, "removal of quad 2 refused"},
        {"remove below 0", [&] { atlas->removeQuadAtIndex(-1); }, "removal of quad -1 refused"},
        {"count past capacity", [&] { atlas->increaseTotalQuadsWith(2); }, "2 more quads refused"},
        {"draw past capacity", [&] { atlas->drawNumberOfQuads(2, 2); }, "drawing 2 quads from 2 refused"},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        c.call();
        EXPECT_TRUE(log.contains(c.logged, engine::LogLevel::Error)) << c.name;
        // After each refusal the quads in use are unchanged.
        EXPECT_EQ(tags(*atlas), (std::vector<float>{1, 2})) << c.name;
    }

    // Full: no free slot for an insert.
    atlas->insertQuad(tagged(3), 2);
    test::LogCapture log;
    // With all three slots used there is no room to shift into, so even an insert at 0 is refused.
    atlas->insertQuad(tagged(4), 0);
    EXPECT_TRUE(log.contains("insert at 0 refused", engine::LogLevel::Error));
    EXPECT_EQ(tags(*atlas), (std::vector<float>{1, 2, 3}));
}

TEST_F(TextureAtlasTest, CapacityNeverExceedsWhatSixteenBitIndicesAddress)
{
    test::LogCapture log;
    auto atlas = RefPtr<TextureAtlas>::adopt(new TextureAtlas());
    // Quad i's last vertex is 4i + 3, and it must fit in 16 bits. Since 4 × (MAX_CAPACITY − 1) + 3
    // = 65535, MAX_CAPACITY is 16384.
    EXPECT_FALSE(atlas->initWithTexture(nullptr, TextureAtlas::MAX_CAPACITY + 1));
    EXPECT_TRUE(atlas->initWithTexture(nullptr, TextureAtlas::MAX_CAPACITY));
    EXPECT_EQ(atlas->getIndices()[(TextureAtlas::MAX_CAPACITY - 1) * 6 + 3], 65535);
    EXPECT_FALSE(atlas->resizeCapacity(TextureAtlas::MAX_CAPACITY + 1));
    EXPECT_EQ(atlas->getCapacity(), TextureAtlas::MAX_CAPACITY);
    // Exactly two refusals are logged: the oversized init and the oversized resize.
    EXPECT_EQ(log.count("refused"), 2u);
}

TEST_F(TextureAtlasTest, DrawingNoQuadsCallsNoGLAndKeepsTheUploadPending)
{
    auto atlas = makeAtlas(4);
    atlas->updateQuad(tagged(1), 0);
    engine::detail::GLCallLog::start();
    // A draw of zero quads returns before making any GL call. The atlas stays dirty, so the update
    // is still uploaded on the next real draw.
    atlas->drawNumberOfQuads(0, 2);
    engine::detail::GLCallLog::stop();
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(atlas->isDirty());
}

// The batch command draws the atlas in one call, through either buffer path,
// with the same pixels.
TEST_F(TextureAtlasTest, BatchCommandDrawsTheAtlasInOneCallOnBothBufferPaths)
{
    auto texture = makeWhiteTexture();
    engine::GLProgram* program =
        engine::GLProgramCache::getInstance()->getGLProgram(engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    ASSERT_NE(program, nullptr);

    // Runs the same scene with or without vertex-array objects and returns the framebuffer.
    // Calling gatherExtensionInfo("") reports no extensions, which turns off the VAO path.
    auto drawScene = [&](bool withVAO) -> std::vector<uint8_t>
    {
        if (withVAO)
            engine::Configuration::getInstance()->gatherGPUInfo();
        else
            engine::Configuration::getInstance()->gatherExtensionInfo("");
        EXPECT_EQ(engine::Configuration::getInstance()->supportsShareableVAO(), withVAO);

        test::ScopedRenderContext context;
        auto renderer = std::make_unique<Renderer>();
        context.renderer = renderer.get();
        renderer->initGLView();

        // The atlas starts with capacity 2. It is grown to 3 after the first two quads are
        // written, and the third quad is written after that.
        auto atlas = makeAtlas(2, texture.get());
        atlas->updateQuad(pixelQuad(0, 0, 20, 20, kOpaqueRed), 0);
        atlas->updateQuad(pixelQuad(30, 30, 60, 50, kOpaqueGreen), 1);
        // Grown after the first upload: the buffers follow.
        EXPECT_TRUE(atlas->resizeCapacity(3));
        atlas->updateQuad(pixelQuad(40, 0, 50, 10, kOpaqueRed), 2);

        BatchCommand command;
        // The command takes its texture ID from the atlas's texture.
        command.init(0, program, BlendFunc::DISABLE, atlas.get(), Mat4::IDENTITY, 0);
        EXPECT_EQ(command.getTextureID(), texture->getName());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer->addCommand(&command);
        renderer->render();
        EXPECT_EQ(renderer->getDrawnBatches(), 1);
        // All three quads go out in one batch of 3 × 6 = 18 indexed vertices, and the upload
        // clears the dirty flag.
        EXPECT_EQ(renderer->getDrawnVertices(), 18);
        EXPECT_FALSE(atlas->isDirty());

        // A change is uploaded by the next draw.
        atlas->getQuads()[2] = pixelQuad(40, 0, 50, 10, kOpaqueGreen);
        // Quad 2 was changed by writing straight into getQuads(). The read-back at (45, 5) below
        // expects the new green, not the old red.
        renderer->addCommand(&command);
        renderer->render();
        return readPixels();
    };

    // This is queried before drawScene, which rewrites the Configuration, so it reflects what the
    // driver really supports.
    const bool hasVAO = engine::Configuration::getInstance()->supportsShareableVAO();
    const std::vector<uint8_t> plain = drawScene(false);
    auto at = [&](const std::vector<uint8_t>& pixels, int x, int y)
    {
        // The read-back is kSurface RGBA pixels per row, with row 0 at the bottom.
        const uint8_t* p = &pixels[static_cast<size_t>((y * kSurface + x) * 4)];
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(at(plain, 10, 10), kOpaqueRed);
    EXPECT_EQ(at(plain, 45, 40), kOpaqueGreen);
    EXPECT_EQ(at(plain, 45, 5), kOpaqueGreen);
    // Pixel (25, 25) lies outside every quad, so it keeps the transparent clear colour.
    EXPECT_EQ(at(plain, 25, 25), Color4B(0, 0, 0, 0));
    if (!hasVAO)
        GTEST_SKIP() << "no vertex-array objects on this driver";
    // The VAO path must produce the same bytes as the plain buffer path.
    EXPECT_EQ(drawScene(true), plain);
}

} // namespace
