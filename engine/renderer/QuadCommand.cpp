/*
 * Holds quads that share one material, plus a 32-bit material id that the renderer compares to
 * merge consecutive commands. init always refreshes the geometry and the matrix but recomputes the
 * id only when the material changes. useMaterial later binds the texture, sets the blend function
 * and applies the program and its uniforms.
 */
#include "engine/renderer/QuadCommand.h"

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/MaterialID.h"
#include "engine/renderer/RenderContext.h"

namespace engine
{

QuadCommand::QuadCommand()
{
    m_type = Type::QUAD_COMMAND;
}

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* programState, const BlendFunc& blendType,
                       V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);
    m_quadsCount = quadCount;
    m_quads = quads;
    m_mv = modelView;

    // Nodes re-initialise every frame; hash only when the material changed.
    if (m_textureID != textureID || m_blendType.src != blendType.src || m_blendType.dst != blendType.dst ||
        m_glProgramState != programState)
    {
        m_textureID = textureID;
        m_blendType = blendType;
        m_glProgramState = programState;
        generateMaterialID();
    }
}

void QuadCommand::generateMaterialID()
{
    // Reset first, so a command that once skipped batching can batch again after its program state
    // changes.
    m_skipBatching = false;
    if (m_glProgramState && m_glProgramState->getUniformCount() > 0)
    {
        // Uniform values may differ between commands sharing the state.
        m_materialID = 0;
        m_skipBatching = true;
        return;
    }
    // A null program state, or one without a program, contributes program 0, so such commands can
    // still share an id with each other.
    GLProgram* program = m_glProgramState ? m_glProgramState->getGLProgram() : nullptr;
    // Equal program, texture and blend pair give equal ids, which lets their quads share a draw
    // call.
    m_materialID = detail::materialID(program ? program->getProgram() : 0, m_textureID, m_blendType);
}

void QuadCommand::useMaterial(const RenderContext& context) const
{
    GL::bindTexture2D(m_textureID);
    GL::blendFunc(m_blendType.src, m_blendType.dst);
    if (m_glProgramState)
    {
        m_glProgramState->applyGLProgram(context, m_mv);
        // Uniforms follow the program because glUniform writes to the program currently in use.
        m_glProgramState->applyUniforms();
    }
}

} // namespace engine
