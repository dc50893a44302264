/*
 * Hands out render-queue ids, reusing freed ids last in, first out, and asks the renderer for a
 * new queue only when none is free.
 */
#include "engine/renderer/GroupCommandManager.h"

#include "engine/core/Log.h"
#include "engine/renderer/Renderer.h"

namespace engine
{

GroupCommandManager::GroupCommandManager(Renderer* renderer) : m_renderer(renderer) {}

int GroupCommandManager::getGroupID()
{
    if (!m_unusedIDs.empty())
    {
        const int id = m_unusedIDs.back();
        m_unusedIDs.pop_back();
        return id;
    }
    if (!m_renderer)
    {
        logWarning("Renderer: no renderer to create a render queue for a group command");
        return -1;
    }
    return m_renderer->createRenderQueue();
}

void GroupCommandManager::releaseGroupID(int groupID)
{
    // Negative ids, such as the -1 given when there is no renderer, never enter the free list.
    if (groupID >= 0)
        m_unusedIDs.push_back(groupID);
}

} // namespace engine
