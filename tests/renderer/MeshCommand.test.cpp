#include "engine/renderer/MeshCommand.h"

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLExtensions.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Pass.h"
#include "engine/renderer/Primitive.h"
#include "engine/renderer/PrimitiveCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Technique.h"
#include "engine/renderer/VertexAttribBinding.h"
#include "engine/renderer/VertexBuffer.h"
#include "engine/renderer/VertexData.h"

#include "RendererTest.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using engine::BlendFunc;
using engine::Color4B;
using engine::GLProgram;
using engine::GLProgramState;
using engine::IndexBuffer;
using engine::Mat4;
using engine::MeshCommand;
using engine::RefPtr;
using engine::Renderer;
using engine::V3F_C4B_T2F;
using engine::Vec3;
using engine::VertexBuffer;

constexpr int kMeshSize = test::GlTest::kWidth;
const Color4B kMeshRed(255, 0, 0, 255);
const Color4B kMeshGreen(0, 255, 0, 255);
const Color4B kMeshNone(0, 0, 0, 0);

float meshClip(float pixel)
{
    return pixel / (kMeshSize / 2.0f) - 1.0f;
}

/// The four corners of pixels [x0, x1) x [y0, y1): bottom left, bottom
/// right, top left, top right.
std::vector<V3F_C4B_T2F> meshCorners(float x0, float y0, float x1, float y1, Color4B color)
{
    return {{Vec3(meshClip(x0), meshClip(y0), 0), color, {0, 0}},
            {Vec3(meshClip(x1), meshClip(y0), 0), color, {1, 0}},
            {Vec3(meshClip(x0), meshClip(y1), 0), color, {0, 1}},
            {Vec3(meshClip(x1), meshClip(y1), 0), color, {1, 1}}};
}

/// Model-view moving clip coordinates by `pixels` to the right.
Mat4 meshShiftRight(float pixels)
{
    Mat4 shift;
    Mat4::createTranslation(pixels / (kMeshSize / 2.0f), 0, 0, &shift);
    return shift;
}

/// The sprite vertex layout, read from the bound vertex buffer.
template <typename Target> void pointAtSpriteLayout(Target& target)
{
    target.setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, GL_FALSE, 0);
    target.setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 12);
    target.setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 20);
}

class MeshRenderTest : public test::RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        if (HasFatalFailure())
            return;
        startRenderer();
        white = makeTexture(1, 1, {255, 255, 255, 255});
        otherWhite = makeTexture(1, 1, {255, 255, 255, 255});
        spriteState =
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        ASSERT_NE(spriteState, nullptr);
        meshProgram =
            engine::GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
        ASSERT_NE(meshProgram, nullptr);
        meshState = ownState(meshProgram);
        pointAtSpriteLayout(*this);

        // One rectangle over pixels [8, 24) x [8, 24), red.
        vertices.reset(VertexBuffer::create(sizeof(V3F_C4B_T2F), 4));
        const std::vector<V3F_C4B_T2F> corners = meshCorners(8, 8, 24, 24, kMeshRed);
        vertices->updateVertices(corners.data(), 4, 0);
        indices.reset(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6));
        const uint16_t order[6] = {0, 1, 2, 2, 1, 3};
        indices->updateIndices(order, 6, 0);
        clearTarget();
    }

    /// Colour and depth: ending a mesh batch restores the default render
    /// state, depth testing included, so later quads meet the depth buffer.
    static void clearTarget()
    {
        glClearColor(0, 0, 0, 0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDepthMask(GL_FALSE);
    }

    void TearDown() override
    {
        context.renderer = nullptr;
        renderer.reset();
        vertices.reset();
        indices.reset();
        meshState.reset();
        glDeleteTextures(1, &white);
        glDeleteTextures(1, &otherWhite);
        engine::Configuration::getInstance()->gatherGPUInfo();
        RendererTest::TearDown();
    }

    void startRenderer()
    {
        context.renderer = nullptr;
        renderer = std::make_unique<Renderer>();
        context.renderer = renderer.get();
        renderer->initGLView();
    }

    /// From here on nothing uses vertex-array objects (a renderer of its own too).
    void usePlainBuffers()
    {
        engine::Configuration::getInstance()->gatherExtensionInfo("");
        ASSERT_FALSE(engine::Configuration::getInstance()->supportsShareableVAO());
        startRenderer();
    }

    /// A program state of its own: the cached ones are shared with the sprites.
    static RefPtr<GLProgramState> ownState(GLProgram* program)
    {
        auto state = RefPtr<GLProgramState>::adopt(new GLProgramState());
        state->init(program);
        return state;
    }

public:
    /// Points the mesh's own program state at the sprite layout (see pointAtSpriteLayout).
    void setVertexAttribPointer(const char* name, GLint size, GLenum type, GLboolean normalized, intptr_t offset)
    {
        meshState->setVertexAttribPointer(name, size, type, normalized, sizeof(V3F_C4B_T2F),
                                          reinterpret_cast<const void*>(offset));
    }

protected:
    /// A material of one technique with one pass that draws the mesh buffers
    /// with the textured program.
    RefPtr<engine::Material> makeMaterial()
    {
        RefPtr<engine::Material> material(engine::Material::create());
        engine::Technique* technique = engine::Technique::create(material.get(), "plain");
        engine::Pass* pass = engine::Pass::create(technique);
        pass->setGLProgramState(ownState(meshProgram).get());
        engine::VertexAttribBinding* binding =
            engine::VertexAttribBinding::create(vertices.get(), indices.get(), meshProgram);
        pointAtSpriteLayout(*binding);
        pass->setVertexAttribBinding(binding);
        pass->setTexture(white);
        technique->addPass(pass);
        material->addTechnique(technique);
        return material;
    }

    void initMesh(MeshCommand& command, const Mat4& modelView = Mat4::IDENTITY, GLuint texture = 0,
                  engine::RenderState::StateBlock* block = nullptr)
    {
        command.init(0, texture ? texture : white, meshState.get(), block, vertices->getVBO(), indices->getVBO(),
                     GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, modelView, 0);
    }

    /// Renders with the GL call log on and returns the calls.
    std::vector<std::string> renderRecorded()
    {
        engine::detail::GLCallLog::start();
        renderer->render(context);
        engine::detail::GLCallLog::stop();
        return calls();
    }

    /// Buffer set-ups of the meshes: a vertex-array object of theirs or the vertex buffer bound.
    static size_t meshSetUps(const std::vector<std::string>& log, const std::vector<const MeshCommand*>& meshes,
                             GLuint vbo)
    {
        std::vector<std::string> setUps = {"glBindBuffer(GL_ARRAY_BUFFER, " + std::to_string(vbo) + ")"};
        for (const MeshCommand* mesh : meshes)
        {
            if (mesh->getVAO() != 0)
                setUps.push_back("glBindVertexArrayOES(" + std::to_string(mesh->getVAO()) + ")");
        }
        size_t n = 0;
        for (const std::string& call : log)
            n += std::find(setUps.begin(), setUps.end(), call) != setUps.end();
        return n;
    }

    static size_t meshDraws(const std::vector<std::string>& log)
    {
        size_t n = 0;
        for (const std::string& call : log)
            n += call.rfind("glDrawElements(4, 6, ", 0) == 0;
        return n;
    }

    test::ScopedRenderContext context;
    std::unique_ptr<Renderer> renderer;
    GLuint white = 0;
    GLuint otherWhite = 0;
    GLProgramState* spriteState = nullptr;
    GLProgram* meshProgram = nullptr;
    RefPtr<GLProgramState> meshState;
    RefPtr<VertexBuffer> vertices;
    RefPtr<IndexBuffer> indices;
};

// Each way of drawing a mesh, on both buffer paths: the mesh lands where its
// buffers say, and a quad after it in the same pass still draws (the mesh
// left no buffers, attributes or state behind).
TEST_F(MeshRenderTest, MeshDrawsWithAndWithoutMaterialOnBothBufferPaths)
{
    const bool hasVAO = engine::Configuration::getInstance()->supportsShareableVAO();
    for (bool plain : {false, true})
    {
        if (!plain && !hasVAO)
            continue;
        if (plain)
            usePlainBuffers();
        for (bool withMaterial : {false, true})
        {
            SCOPED_TRACE(std::string(plain ? "plain buffers" : "vertex arrays") +
                         (withMaterial ? ", material" : ", program state"));
            clearTarget();
            RefPtr<engine::Material> material = makeMaterial();
            MeshCommand mesh;
            if (withMaterial)
                mesh.init(0, material.get(), vertices->getVBO(), indices->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                          meshShiftRight(16), 0);
            else
                initMesh(mesh, meshShiftRight(16));
            engine::V3F_C4B_T2F_Quad quad;
            const std::vector<V3F_C4B_T2F> corners = meshCorners(40, 40, 56, 56, kMeshGreen);
            quad.bl = corners[0];
            quad.br = corners[1];
            quad.tl = corners[2];
            quad.tr = corners[3];
            engine::QuadCommand after;
            after.init(0, white, spriteState, BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY, 0);
            renderer->addCommand(&mesh);
            renderer->addCommand(&after);
            renderer->clearDrawStats();
            renderer->render(context);

            EXPECT_EQ(readPixel(16 + 16, 16), kMeshRed); // moved 16 pixels by the model-view
            EXPECT_EQ(readPixel(12, 16), kMeshNone);
            EXPECT_EQ(readPixel(48, 48), kMeshGreen);
            EXPECT_EQ(renderer->getDrawnBatches(), 2);
            EXPECT_EQ(renderer->getDrawnVertices(), 12);
            EXPECT_EQ(mesh.getVAO() != 0, !plain && !withMaterial);
        }
    }
}

// Two meshes of one material id share the buffer set-up and each issues its
// draw; a different id, or a quad between them, ends the batch. The end of a
// batch restores the render state the mesh's block set.
TEST_F(MeshRenderTest, MeshesOfOneMaterialIdShareOneSetUp)
{
    struct Case
    {
        const char* name;
        bool otherTexture;
        bool quadBetween;
        size_t setUps;
    };
    const Case cases[] = {
        {"same id", false, false, 1},
        {"other texture", true, false, 2},
        {"quad between", false, true, 2},
    };
    const bool hasVAO = engine::Configuration::getInstance()->supportsShareableVAO();
    for (bool plain : {false, true})
    {
        if (!plain && !hasVAO)
            continue;
        if (plain)
            usePlainBuffers();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(plain ? "plain buffers, " : "vertex arrays, ") + c.name);
            clearTarget();
            RefPtr<engine::RenderState::StateBlock> block(engine::RenderState::StateBlock::create());
            block->setCullFace(true);
            MeshCommand first;
            MeshCommand second;
            initMesh(first, Mat4::IDENTITY, white, block.get());
            initMesh(second, meshShiftRight(32), c.otherTexture ? otherWhite : white, block.get());
            EXPECT_EQ(first.getMaterialID() == second.getMaterialID(), !c.otherTexture);
            engine::V3F_C4B_T2F_Quad quad;
            const std::vector<V3F_C4B_T2F> corners = meshCorners(0, 56, 8, 64, kMeshGreen);
            quad.bl = corners[0];
            quad.br = corners[1];
            quad.tl = corners[2];
            quad.tr = corners[3];
            engine::QuadCommand between;
            between.init(0, white, spriteState, BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY, 0);
            // A flush ends the open batch before a custom command runs.
            bool cullFaceInCustom = true;
            engine::CustomCommand custom;
            custom.init(0);
            custom.func = [&cullFaceInCustom] { cullFaceInCustom = glIsEnabled(GL_CULL_FACE); };

            // Two frames: the first builds the vertex-array objects, the second is counted.
            std::vector<std::string> log;
            for (int frame = 0; frame < 2; ++frame)
            {
                clearTarget();
                renderer->addCommand(&first);
                if (c.quadBetween)
                    renderer->addCommand(&between);
                renderer->addCommand(&second);
                renderer->addCommand(&custom);
                log = renderRecorded();
            }

            EXPECT_EQ(meshSetUps(log, {&first, &second}, vertices->getVBO()), c.setUps);
            EXPECT_EQ(meshDraws(log), 2u);
            EXPECT_EQ(readPixel(16, 16), kMeshRed);
            EXPECT_EQ(readPixel(48, 16), kMeshRed);
            EXPECT_EQ(readPixel(4, 60), c.quadBetween ? kMeshGreen : kMeshNone);
            EXPECT_FALSE(cullFaceInCustom);
        }
    }
}

// A program state with uniform values is drawn unbatched, the one path that
// sends them.
TEST_F(MeshRenderTest, MeshWithUniformValuesSkipsBatchingAndSendsThem)
{
    GLProgram* uniformProgram =
        engine::GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    ASSERT_NE(uniformProgram, nullptr);
    RefPtr<GLProgramState> state = ownState(uniformProgram);
    state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                                  nullptr);
    state->setUniformVec4("u_color", 0, 1, 0, 1);
    MeshCommand mesh;
    mesh.init(0, white, state.get(), nullptr, vertices->getVBO(), indices->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
              Mat4::IDENTITY, 0);
    EXPECT_EQ(mesh.getMaterialID(), Renderer::MATERIAL_ID_DO_NOT_BATCH);
    EXPECT_TRUE(mesh.isSkipBatching());
    renderer->addCommand(&mesh);
    renderer->render(context);
    EXPECT_EQ(readPixel(16, 16), kMeshGreen);
    EXPECT_EQ(mesh.getVAO(), 0u);
}

// A primitive through its command: without indices, with 16-bit and with
// 32-bit indices. Starting at the second triangle skips the first, which
// checks the byte offset of each index size.
TEST_F(MeshRenderTest, PrimitiveDrawsWithAndWithoutIndexBuffer)
{
    struct Case
    {
        const char* name;
        bool indexed;
        IndexBuffer::IndexType type;
        GLenum mode;
        int start;
        int count;
        bool firstTriangle;
    };
    const Case cases[] = {
        {"arrays", false, IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, GL_TRIANGLE_STRIP, 0, 4, true},
        {"16-bit", true, IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, GL_TRIANGLES, 0, 6, true},
        {"16-bit from 3", true, IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, GL_TRIANGLES, 3, 3, false},
        {"32-bit", true, IndexBuffer::IndexType::INDEX_TYPE_UINT_32, GL_TRIANGLES, 0, 6, true},
        {"32-bit from 3", true, IndexBuffer::IndexType::INDEX_TYPE_UINT_32, GL_TRIANGLES, 3, 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        clearTarget();
        RefPtr<engine::VertexData> data(engine::VertexData::create());
        data->setStream(vertices.get(), {false, 0, GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 3});
        data->setStream(vertices.get(), {true, 12, GLProgram::VERTEX_ATTRIB_COLOR, GL_UNSIGNED_BYTE, 4});
        data->setStream(vertices.get(), {false, 20, GLProgram::VERTEX_ATTRIB_TEX_COORD, GL_FLOAT, 2});
        RefPtr<IndexBuffer> index;
        if (c.indexed)
        {
            // Triangle 0-1-2 is the lower left half, 2-1-3 the upper right one.
            index.reset(IndexBuffer::create(c.type, 6));
            const uint16_t shortOrder[6] = {0, 1, 2, 2, 1, 3};
            const uint32_t longOrder[6] = {0, 1, 2, 2, 1, 3};
            if (c.type == IndexBuffer::IndexType::INDEX_TYPE_UINT_32)
                index->updateIndices(longOrder, 6, 0);
            else
                index->updateIndices(shortOrder, 6, 0);
        }
        RefPtr<engine::Primitive> primitive(engine::Primitive::create(data.get(), index.get(), c.mode));
        primitive->setStart(c.start);
        primitive->setCount(c.count);

        engine::PrimitiveCommand command;
        command.init(0, white, spriteState, BlendFunc::DISABLE, primitive.get(), Mat4::IDENTITY, 0);
        renderer->addCommand(&command);
        renderer->clearDrawStats();
        renderer->render(context);

        EXPECT_EQ(readPixel(10, 10), c.firstTriangle ? kMeshRed : kMeshNone); // lower left half
        EXPECT_EQ(readPixel(22, 22), kMeshRed);                               // upper right half
        EXPECT_EQ(readPixel(40, 40), kMeshNone);
        EXPECT_EQ(renderer->getDrawnBatches(), 1);
        EXPECT_EQ(renderer->getDrawnVertices(), c.count);
    }
}

TEST_F(MeshRenderTest, BuffersRefuseWritesThatDoNotFit)
{
    test::LogCapture log;
    const uint16_t order[8] = {};
    EXPECT_FALSE(indices->updateIndices(order, 7, 0));
    EXPECT_FALSE(indices->updateIndices(order, 2, 5));
    EXPECT_FALSE(vertices->updateVertices(order, 1, 4));
    EXPECT_EQ(VertexBuffer::create(0, 4), nullptr);
    EXPECT_EQ(engine::Primitive::create(nullptr, nullptr, GL_TRIANGLES), nullptr);
    EXPECT_EQ(log.problems().size(), 5u);
}

} // namespace
