#pragma once

namespace engine
{

class GLView;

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
    /// Hands the input that reached the surface since the last call to the
    /// view. Off-screen surfaces have none.
    virtual void pollEvents(GLView& view) { (void)view; }
    /// Turns typed text on or off: while on, text, deletes and the return key
    /// go to the text-input dispatcher instead of becoming key events.
    /// Off-screen surfaces get no typing.
    virtual void setTextInputActive(bool active) { (void)active; }
};

} // namespace engine
