/*
 * Fills a triangle draw command and derives the id the renderer compares to merge consecutive
 * draws, from the texture, the blend function and the GL program of the program state. init keeps
 * the material id until one of those three changes, and useMaterial later sets the same three in
 * GL before the draw.
 */
#include "engine/renderer/TrianglesCommand.h"

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/MaterialID.h"
#include "engine/renderer/RenderContext.h"

namespace engine
{

TrianglesCommand::TrianglesCommand()
{
    m_type = Type::TRIANGLES_COMMAND;
}

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* programState, BlendFunc blendType,
                            const Triangles& triangles, const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);
    m_triangles = triangles;
    // Drops a trailing partial triangle, so 8 indices become 6; vertCount is kept as given.
    if (m_triangles.indexCount % 3 != 0)
        m_triangles.indexCount -= m_triangles.indexCount % 3;
    m_mv = modelView;

    if (m_textureID != textureID || m_blendType.src != blendType.src || m_blendType.dst != blendType.dst ||
        m_glProgramState != programState)
    {
        m_textureID = textureID;
        m_blendType = blendType;
        m_glProgramState = programState;
        generateMaterialID();
    }
}

void TrianglesCommand::generateMaterialID()
{
    if (m_glProgramState && m_glProgramState->getUniformCount() > 0)
    {
        // Id 0 alone makes the renderer start a new draw for this command.
        m_materialID = 0;
        return;
    }
    // Without a program state, program name 0 goes into the id.
    GLProgram* program = m_glProgramState ? m_glProgramState->getGLProgram() : nullptr;
    m_materialID = detail::materialID(program ? program->getProgram() : 0, m_textureID, m_blendType);
}

void TrianglesCommand::useMaterial(const RenderContext& context) const
{
    GL::bindTexture2D(m_textureID);
    GL::blendFunc(m_blendType.src, m_blendType.dst);
    if (m_glProgramState)
        m_glProgramState->apply(context, m_mv);
}

} // namespace engine
