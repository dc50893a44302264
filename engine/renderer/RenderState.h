#pragma once

namespace engine
{

/// Render-state blocks: the GL state a draw needs, applied only where it differs.
class RenderState
{
public:
    class StateBlock
    {
    public:
        /// Creates the default block; called once the renderer exists.
        static void initialize();
        static void terminate();
    };
};

} // namespace engine
