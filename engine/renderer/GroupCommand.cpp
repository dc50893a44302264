/*
 * Each group command holds a render-queue id from the current render context's renderer for its
 * whole life. The constructor takes the id through the renderer's manager and the destructor gives
 * it back. init gives the id back and takes one again.
 */
#include "engine/renderer/GroupCommand.h"

#include "engine/renderer/RenderContext.h"
#include "engine/renderer/Renderer.h"

namespace engine
{

GroupCommand::GroupCommand()
{
    m_type = Type::GROUP_COMMAND;
    Renderer* renderer = RenderContext::current().renderer;
    if (renderer && renderer->getGroupCommandManager())
    {
        m_manager.reset(renderer->getGroupCommandManager());
        m_renderQueueID = m_manager->getGroupID();
    }
}

GroupCommand::~GroupCommand()
{
    if (m_manager)
        m_manager->releaseGroupID(m_renderQueueID);
}

void GroupCommand::init(float globalOrder)
{
    m_globalOrder = globalOrder;
    if (m_manager)
    {
        // The free list is a stack: the same id comes straight back.
        m_manager->releaseGroupID(m_renderQueueID);
        m_renderQueueID = m_manager->getGroupID();
    }
}

} // namespace engine
