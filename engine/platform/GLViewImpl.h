#pragma once

#include "engine/platform/GLContext.h"
#include "engine/scene/GLView.h"

#include <memory>
#include <string>

namespace engine
{

/// The platform's GL view: a GL context plus its surface, frame size in
/// pixels. Headless (an off-screen pbuffer, no input) or in a desktop
/// window (SDL2), whose mouse, touch and key input it turns into events.
class GLViewImpl : public GLView
{
public:
    /// A view over an off-screen surface of `width` x `height` pixels, with
    /// its context made current. Null (logged) when no context can be had.
    static GLViewImpl* createHeadless(const std::string& viewName, int width, int height);
    /// A view in a desktop window titled `viewName`. The frame is `width` x
    /// `height` pixels whatever the window's size on screen (a frame taller
    /// than the desktop is shown scaled down). Null (logged) without a
    /// display.
    static GLViewImpl* createWindowed(const std::string& viewName, int width, int height);
    /// A view over a context made elsewhere (a window); takes ownership.
    static GLViewImpl* createWithContext(const std::string& viewName, std::unique_ptr<GLContext> context);

    ~GLViewImpl() override;

    void end() override;
    bool isOpenGLReady() override { return m_context != nullptr; }
    void swapBuffers() override;
    void makeContextCurrent() override;
    void pollEvents() override;
    /// Opens or closes the keyboard: the window starts or stops taking typed
    /// text, and the text-input dispatcher hears will-show and did-show (or
    /// will-hide and did-hide). A desktop keyboard covers nothing, so the
    /// frames reported are empty, at the bottom edge. Repeating the current
    /// state does nothing.
    void setIMEKeyboardState(bool open) override;
    bool isIMEKeyboardOpen() const { return m_imeKeyboardOpen; }

    GLContext* getContext() const { return m_context.get(); }

private:
    GLViewImpl() = default;

    std::unique_ptr<GLContext> m_context;
    bool m_imeKeyboardOpen = false;
};

} // namespace engine
