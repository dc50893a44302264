#pragma once

#include "engine/core/RefPtr.h"
#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/RenderCommand.h"

namespace engine
{

/// Stands for a render queue of its own: the renderer draws that queue at
/// the command's place. A node submits the command, pushes its id on the
/// renderer (`Renderer::pushGroup`), visits its children and pops.
///
/// The id comes from the current render context's renderer when the command
/// is built and is held for the command's life; without a renderer it is -1
/// and the renderer draws nothing for it.
class GroupCommand : public RenderCommand
{
public:
    GroupCommand();
    ~GroupCommand() override;
    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    /// Sets the global order; the id stays the same.
    void init(float globalOrder);

    int getRenderQueueID() const { return m_renderQueueID; }

private:
    RefPtr<GroupCommandManager> m_manager;
    int m_renderQueueID = -1;
};

} // namespace engine
