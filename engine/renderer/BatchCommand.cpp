/*
 * Records what is needed to draw a whole texture atlas in one call. When executed, it binds the
 * program, texture and blend state, then draws every quad.
 */
#include "engine/renderer/BatchCommand.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

namespace engine
{

BatchCommand::BatchCommand()
{
    m_type = Type::BATCH_COMMAND;
}

void BatchCommand::init(float globalOrder, GLProgram* program, BlendFunc blendType, TextureAtlas* textureAtlas,
                        const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);
    // The texture name is read once, here at init. A null atlas or an atlas without a texture
    // gives name 0.
    Texture2D* texture = textureAtlas ? textureAtlas->getTexture() : nullptr;
    m_textureID = texture ? texture->getName() : 0;
    m_program = program;
    m_blendType = blendType;
    m_textureAtlas = textureAtlas;
    m_mv = modelView;
}

void BatchCommand::execute(const RenderContext& context)
{
    // Without a program or an atlas the command draws nothing.
    if (!m_program || !m_textureAtlas)
        return;
    // The program must be in use before its built-in uniforms are set for this model-view.
    m_program->use();
    m_program->setUniformsForBuiltins(context, m_mv);
    GL::bindTexture2D(m_textureID);
    GL::blendFunc(m_blendType.src, m_blendType.dst);
    m_textureAtlas->drawQuads();
}

} // namespace engine
