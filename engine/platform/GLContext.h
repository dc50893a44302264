#pragma once

namespace engine
{

/// A GL ES 2 context with the surface it draws to: an off-screen pbuffer or
/// a window. The GL view owns one.
class GLContext
{
public:
    virtual ~GLContext() = default;

    virtual bool makeCurrent() = 0;
    virtual void swapBuffers() = 0;
    /// Surface size in pixels.
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
};

} // namespace engine
