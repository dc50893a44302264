#pragma once

#include "engine/renderer/RenderCommand.h"

#include <functional>

namespace engine
{

/// Runs `func` at its place in the render pass, after the renderer has drawn
/// every pending batch. The callback draws with GL itself and must add what
/// it draws to the renderer's statistics.
class CustomCommand : public RenderCommand
{
public:
    CustomCommand();
    ~CustomCommand() override = default;

    /// Sets the global order only; 3D flag and depth stay as they were.
    void init(float globalOrder);
    void init(float globalOrder, const Mat4& modelView, uint32_t flags);

    /// Calls `func` when it is set.
    void execute();

    std::function<void()> func;
};

} // namespace engine
