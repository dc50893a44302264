/*
 * Files submitted commands into five sub-queues, which are drawn in enum order, and sorts the
 * three whose order matters. It also saves and restores face culling, depth test and depth write
 * around a queue's drawing. The restored values are copied into the default state block, so its
 * cached view of GL matches GL.
 */
#include "engine/renderer/RenderQueue.h"

#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderState.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace engine
{

namespace
{
bool compareRenderCommand(const RenderCommand* a, const RenderCommand* b)
{
    return a->getGlobalOrder() < b->getGlobalOrder();
}

bool compare3DCommand(const RenderCommand* a, const RenderCommand* b)
{
    // Greater depth sorts first, so transparent 3D commands draw back to front: depths 5 and 2 put
    // 5 first.
    return a->getDepth() > b->getDepth();
}
} // namespace

void RenderQueue::push_back(RenderCommand* command)
{
    if (!command)
        return;
    const float z = command->getGlobalOrder();
    // Global order is checked before 3D, so a 3D command at order -1 goes to GLOBALZ_NEG and is
    // never depth-sorted. A NaN order fails both comparisons and is filed as order 0.
    if (z < 0)
        m_commands[GLOBALZ_NEG].push_back(command);
    else if (z > 0)
        m_commands[GLOBALZ_POS].push_back(command);
    else if (!command->is3D())
        m_commands[GLOBALZ_ZERO].push_back(command);
    else if (command->isTransparent())
        m_commands[TRANSPARENT_3D].push_back(command);
    else
        m_commands[OPAQUE_3D].push_back(command);
}

size_t RenderQueue::size() const
{
    size_t total = 0;
    for (const auto& queue : m_commands)
        total += queue.size();
    return total;
}

void RenderQueue::sort()
{
    // OPAQUE_3D and GLOBALZ_ZERO are not sorted, so they keep submission order.
    std::sort(m_commands[TRANSPARENT_3D].begin(), m_commands[TRANSPARENT_3D].end(), compare3DCommand);
    std::sort(m_commands[GLOBALZ_NEG].begin(), m_commands[GLOBALZ_NEG].end(), compareRenderCommand);
    std::sort(m_commands[GLOBALZ_POS].begin(), m_commands[GLOBALZ_POS].end(), compareRenderCommand);
}

void RenderQueue::clear()
{
    for (auto& queue : m_commands)
        queue.clear();
}

void RenderQueue::saveRenderState()
{
    // Reads GL directly rather than any cache, so a GL context must be current.
    m_isCullEnabled = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    m_isDepthEnabled = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    m_isDepthWrite = depthWrite == GL_TRUE;
}

void RenderQueue::restoreRenderState()
{
    RenderState::StateBlock* defaultState = RenderState::StateBlock::_defaultState.get();
    if (m_isCullEnabled)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (m_isDepthEnabled)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(m_isDepthWrite ? GL_TRUE : GL_FALSE);
    // Skipped before StateBlock::initialize; otherwise later bindNoRestore calls compare against
    // the values GL now holds.
    if (defaultState)
    {
        defaultState->setCullFace(m_isCullEnabled);
        defaultState->setDepthTest(m_isDepthEnabled);
        defaultState->setDepthWrite(m_isDepthWrite);
    }
}

} // namespace engine
