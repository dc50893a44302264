#pragma once

namespace engine
{

/// Draws the render commands queued during a frame.
class Renderer
{
public:
    Renderer() = default;
    ~Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Sets the GL state the renderer relies on once a view exists.
    void initGLView();
    /// Clears the colour, depth and stencil buffers of the current target.
    void clear();
    /// Draws everything queued since the last call.
    void render();
    void clearDrawStats();
};

} // namespace engine
