/*
 * Records one indexed draw of a vertex and index buffer and issues it either unbatched through
 * execute or as part of a run through preBatchDraw, batchDraw and postBatchDraw. Each init
 * overload clears the fields of the other drawing mode and recomputes the material id that decides
 * batching. Without a material, a vertex-array object may be built on the first batched draw to
 * capture buffer and attribute bindings; it is released whenever the buffers or program state
 * change. With a material, the current technique's passes set all state per draw.
 */
#include "engine/renderer/MeshCommand.h"

#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/GLExtensions.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/Renderer.h"

#include <xxhash.h>

#include <cstring>

namespace engine
{

MeshCommand::MeshCommand()
{
    m_type = Type::MESH_COMMAND;
}

MeshCommand::~MeshCommand()
{
    releaseVAO();
}

void MeshCommand::setBuffers(GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat,
                             ssize_t indexCount, const Mat4& modelView)
{
    // The array object recorded the old buffers.
    if (vertexBuffer != m_vertexBuffer || indexBuffer != m_indexBuffer)
        releaseVAO();
    m_vertexBuffer = vertexBuffer;
    m_indexBuffer = indexBuffer;
    m_primitive = primitive;
    m_indexFormat = indexFormat;
    m_indexCount = indexCount;
    m_mv = modelView;
}

void MeshCommand::init(float globalOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                       GLenum indexFormat, ssize_t indexCount, const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);
    // The model-view is kept in m_mv as well, since every draw path passes m_mv on.
    setBuffers(vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, modelView);
    m_material = material;
    // Cleared so generateMaterialID hashes only the material pointer and the draw paths never see
    // a stale program state.
    m_glProgramState = nullptr;
    m_stateBlock = nullptr;
    m_textureID = 0;
    generateMaterialID();
}

void MeshCommand::init(float globalOrder, GLuint textureID, GLProgramState* programState,
                       RenderState::StateBlock* stateBlock, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                       GLenum indexFormat, ssize_t indexCount, const Mat4& modelView, uint32_t flags)
{
    // Must run before m_glProgramState is overwritten, since the comparison needs the old value.
    RenderCommand::init(globalOrder, modelView, flags);
    // The array object recorded the old state's attribute pointers.
    if (programState != m_glProgramState)
        releaseVAO();
    setBuffers(vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, modelView);
    m_material = nullptr;
    m_glProgramState = programState;
    m_stateBlock = stateBlock;
    m_textureID = textureID;
    generateMaterialID();
}

void MeshCommand::generateMaterialID()
{
    m_skipBatching = false;
    // Batched draws skip uniforms, so such a command gets the do-not-batch id.
    if (!m_material && m_glProgramState && m_glProgramState->getUniformCount() > 0)
    {
        m_materialID = Renderer::MATERIAL_ID_DO_NOT_BATCH;
        m_skipBatching = true;
        return;
    }
    // Pointers and GL names as one byte string: equal ids mean the same
    // material, or the same program state, texture and buffers.
    struct Key
    {
        // Fixed-width fields with explicit padding keep the key 32 bytes with no implicit padding,
        // and key{} zeroes every byte that is hashed.
        uint64_t material;
        uint64_t programState;
        uint32_t texture;
        uint32_t vertexBuffer;
        uint32_t indexBuffer;
        uint32_t padding;
    } key{};
    key.material = reinterpret_cast<uintptr_t>(m_material);
    // With a material the other fields stay zero, so all commands of one material share an id
    // whatever their buffers.
    if (!m_material)
    {
        key.programState = reinterpret_cast<uintptr_t>(m_glProgramState);
        key.texture = m_textureID;
        key.vertexBuffer = m_vertexBuffer;
        key.indexBuffer = m_indexBuffer;
    }
    // Seed 0; the result is only remapped when it collides with the reserved id.
    m_materialID = XXH32(&key, sizeof(key), 0);
    // Id 0 means "do not batch" to the renderer.
    if (m_materialID == Renderer::MATERIAL_ID_DO_NOT_BATCH)
        m_materialID = 1;
}

void MeshCommand::buildVAO()
{
    // Releasing first means a rebuild never leaks the previous array object.
    releaseVAO();
    glext::genVertexArrays(1, &m_vao);
    GL::bindVAO(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    if (m_glProgramState)
    {
        // Pointers first: they bring the state's enabled-attribute flags up to date.
        m_glProgramState->applyAttributes(false);
        // Read only after applyAttributes, which updates these flags.
        const uint32_t flags = m_glProgramState->getVertexAttribsFlags();
        // Recorded into the array object, so enabled directly rather than
        // through the cache (which tracks array 0).
        for (GLuint i = 0; i < 16; ++i)
        {
            if (flags & (1u << i))
                glEnableVertexAttribArray(i);
        }
    }
    // Bound while the array object is bound, so the element buffer binding is recorded in it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    // The array object is unbound before the buffers, so unbinding the element buffer does not
    // clear the recorded binding.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO()
{
    if (!m_vao)
        return;
    glext::deleteVertexArrays(1, &m_vao);
    m_vao = 0;
    GL::bindVAO(0);
}

void MeshCommand::preBatchDraw()
{
    // With a material each pass binds its own attributes in drawPasses.
    if (m_material)
        return;
    Configuration* configuration = Configuration::getInstance();
    // Built once, lazily, and only when the configuration reports shareable array objects;
    // otherwise the buffers are bound directly below.
    if (configuration && configuration->supportsShareableVAO() && !m_vao)
        buildVAO();
    if (m_vao)
    {
        GL::bindVAO(m_vao);
        return;
    }
    ENGINE_GL_TRACE("glBindBuffer(GL_ARRAY_BUFFER, %u)", m_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    if (m_glProgramState)
        m_glProgramState->applyAttributes(true);
    // After the attributes: enabling them binds array object 0, which owns
    // the element buffer binding.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
}

void MeshCommand::drawElements(const RenderContext& context)
{
    ENGINE_GL_TRACE("glDrawElements(%u, %zd, %u, 0)", m_primitive, m_indexCount, m_indexFormat);
    // A null offset draws from the start of the bound element buffer.
    glDrawElements(m_primitive, static_cast<GLsizei>(m_indexCount), m_indexFormat, nullptr);
    if (context.renderer)
    {
        context.renderer->addDrawnBatches(1);
        // The index count is what is reported as drawn vertices.
        context.renderer->addDrawnVertices(m_indexCount);
    }
}

void MeshCommand::drawPasses(const RenderContext& context)
{
    // No current technique means nothing is drawn and nothing counted.
    Technique* technique = m_material->getTechnique();
    if (!technique)
        return;
    for (const RefPtr<Pass>& pass : technique->getPasses())
    {
        pass->bind(context, m_mv, true);
        drawElements(context);
        pass->unbind();
    }
}

void MeshCommand::batchDraw(const RenderContext& context)
{
    if (m_material)
    {
        drawPasses(context);
        return;
    }
    // Only the program is applied here: attributes were set in preBatchDraw and uniforms are not
    // sent on this path.
    if (m_glProgramState)
        m_glProgramState->applyGLProgram(context, m_mv);
    GL::bindTexture2D(m_textureID);
    if (m_stateBlock)
        m_stateBlock->bind();
    drawElements(context);
}

void MeshCommand::postBatchDraw()
{
    if (m_material)
        return;
    // The buffer bindings live in the array object, so unbinding it is enough.
    if (m_vao)
    {
        GL::bindVAO(0);
    }
    else
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // Returns to the default render state after any state block bound in batchDraw.
    RenderState::StateBlock::restore(0);
}

void MeshCommand::execute(const RenderContext& context)
{
    // Array object 0 first: the element buffer binding belongs to the bound one.
    GL::bindVAO(0);
    ENGINE_GL_TRACE("glBindBuffer(GL_ARRAY_BUFFER, %u)", m_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    if (m_material)
    {
        drawPasses(context);
    }
    else
    {
        // apply, unlike applyGLProgram in batchDraw, also covers attributes and uniforms.
        if (m_glProgramState)
            m_glProgramState->apply(context, m_mv);
        GL::bindTexture2D(m_textureID);
        if (m_stateBlock)
            m_stateBlock->bind();
        drawElements(context);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace engine
