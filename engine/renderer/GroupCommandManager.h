#pragma once

#include "engine/core/Ref.h"

#include <vector>

namespace engine
{

class Renderer;

/// Hands out render-queue ids to group commands and takes them back for
/// reuse. Queues are never removed from the renderer, so a freed id's queue
/// serves the next group command. The renderer owns the one instance; group
/// commands retain it so that an id given back after the renderer is gone
/// still lands somewhere.
class GroupCommandManager : public Ref
{
public:
    /// `renderer` creates new queues; it must call `detachRenderer` before it goes.
    explicit GroupCommandManager(Renderer* renderer);
    ~GroupCommandManager() override = default;

    /// The last freed id, or a new queue of the renderer when none is free;
    /// -1 (logged) once the renderer is gone.
    int getGroupID();
    /// Gives an id back; negative ids are ignored.
    void releaseGroupID(int groupID);

    void detachRenderer() { m_renderer = nullptr; }

private:
    Renderer* m_renderer = nullptr; // the owner; not retained
    std::vector<int> m_unusedIDs;
};

} // namespace engine
