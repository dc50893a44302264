/*
 * A render command that draws one Primitive outside any batch. init records the material and
 * borrowed pointers; execute applies the texture, blend and program state, calls the primitive's
 * draw and reports one batch.
 */
#include "engine/renderer/PrimitiveCommand.h"

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Primitive.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/Renderer.h"

namespace engine
{

PrimitiveCommand::PrimitiveCommand()
{
    m_type = Type::PRIMITIVE_COMMAND;
}

void PrimitiveCommand::init(float globalOrder, GLuint textureID, GLProgramState* programState, BlendFunc blendType,
                            Primitive* primitive, const Mat4& modelView, uint32_t flags)
{
    // Base init runs first, so the global order and the 3D depth come from `modelView`.
    RenderCommand::init(globalOrder, modelView, flags);
    m_textureID = textureID;
    m_glProgramState = programState;
    m_blendType = blendType;
    m_primitive = primitive;
    m_mv = modelView;
}

void PrimitiveCommand::execute(const RenderContext& context) const
{
    if (!m_primitive)
        return;
    GL::bindTexture2D(m_textureID);
    GL::blendFunc(m_blendType.src, m_blendType.dst);
    if (m_glProgramState)
        m_glProgramState->apply(context, m_mv);
    m_primitive->draw();
    // Statistics are counted only when the context has a renderer; the vertex figure is the
    // primitive's count, which is an index count when it is indexed.
    if (context.renderer)
    {
        context.renderer->addDrawnBatches(1);
        context.renderer->addDrawnVertices(m_primitive->getCount());
    }
}

} // namespace engine
