/*
 * Sets the fields every command shares: global order, plus 2D or 3D classification with depth.
 */
#include "engine/renderer/RenderCommand.h"

#include "engine/renderer/RenderContext.h"

namespace engine
{

void RenderCommand::init(float globalOrder, const Mat4& modelView, uint32_t flags)
{
    m_globalOrder = globalOrder;
    if (flags & FLAGS_RENDER_AS_3D)
    {
        // Without a camera the depth keeps its previous value, yet the command still becomes 3D.
        RenderContext::current().getDepthInView(modelView, &m_depth);
        m_is3D = true;
    }
    else
    {
        m_is3D = false;
        m_depth = 0.0f;
    }
}

} // namespace engine
