#pragma once

#include <cstddef>
#include <vector>

namespace engine
{

class RenderCommand;

/// One render queue: five sub-queues of command pointers, drawn in the order
/// of QUEUE_GROUP, plus the GL depth and cull state saved around its drawing.
/// The queue does not own its commands.
class RenderQueue
{
public:
    enum QUEUE_GROUP
    {
        GLOBALZ_NEG = 0,
        OPAQUE_3D = 1,
        TRANSPARENT_3D = 2,
        GLOBALZ_ZERO = 3,
        GLOBALZ_POS = 4,
        QUEUE_COUNT = 5,
    };

    /// Files the command by global order (negative, positive), then 3D and
    /// transparency for global order 0. Null is ignored.
    void push_back(RenderCommand* command);
    /// Commands in all sub-queues.
    size_t size() const;
    /// Transparent 3D by depth, far first; negative and positive global
    /// orders ascending. Equal keys keep no guaranteed order.
    void sort();
    const std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) const { return m_commands[group]; }
    size_t getSubQueueSize(QUEUE_GROUP group) const { return m_commands[group].size(); }
    /// Empties every sub-queue (capacity is kept for the next frame).
    void clear();

    /// Reads face culling, depth test and depth write from GL.
    void saveRenderState();
    /// Puts them back, in GL and in the default render-state block.
    void restoreRenderState();

private:
    std::vector<RenderCommand*> m_commands[QUEUE_COUNT];
    bool m_isCullEnabled = false;
    bool m_isDepthEnabled = false;
    bool m_isDepthWrite = false;
};

} // namespace engine
