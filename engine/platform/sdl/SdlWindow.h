#pragma once

#include "engine/platform/GLContext.h"
#include "engine/platform/sdl/SdlInput.h"
#include "engine/scene/GLView.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine
{

/// A desktop window with an OpenGL ES 2 context, through SDL2.
///
/// The engine sees a surface of the requested frame size in pixels. When
/// that frame does not fit the desktop (a tall phone frame on a 1080-pixel
/// screen), the window is made smaller by one factor and the engine draws
/// into an off-screen frame buffer of the full frame size (RGBA8; 24-bit
/// depth and 8-bit stencil unless the attributes ask for neither), scaled into the window at each swap: by a blit
/// where the context offers ES 3, otherwise by a second context sharing the
/// colour texture. Either way the engine's GL state is left as it was. A
/// frame that fits is drawn into the window directly.
///
/// Input: pollEvents hands window events to an SdlInput over the view.
class SdlWindow : public GLContext
{
public:
    /// Null (with a log line) when there is no display or no GLES2 context.
    /// The context is current on return.
    /// The window's surface (and the off-screen frame of a scaled window)
    /// gets the bits `attrs` asks for.
    static std::unique_ptr<SdlWindow> create(const std::string& title, int frameWidth, int frameHeight,
                                             const GLContextAttrs& attrs);
    ~SdlWindow() override;

    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool makeCurrent() override;
    void swapBuffers() override;
    int getWidth() const override { return m_frameWidth; }
    int getHeight() const override { return m_frameHeight; }
    void pollEvents(GLView& view) override;
    /// Starts or stops SDL's text input (off when the window opens).
    void setTextInputActive(bool active) override;

    /// Window size over frame size: 1 when the frame fits the desktop.
    float getWindowScale() const { return m_windowScale; }
    bool isScaled() const { return m_offscreenFramebuffer != 0; }
    SDL_Window* getSdlWindow() const { return m_window; }
    SdlInput& getInput() { return m_input; }

    /// The factor (at most 1) that fits a frame into a desktop area of
    /// displayWidth x displayHeight, keeping room for window decorations.
    static float fitScale(int frameWidth, int frameHeight, int displayWidth, int displayHeight);
    /// Whether later windows may present by blitting (tests turn it off to
    /// reach the two-context presentation).
    static void setBlitAllowed(bool allowed);
    bool presentsByBlit() const { return m_blitFramebuffer != nullptr; }

private:
    using BlitFramebufferFunction = void (*)(int, int, int, int, int, int, int, int, unsigned int, unsigned int);

    SdlWindow() = default;

    bool createOffscreenTarget(const GLContextAttrs& attrs);
    bool createPresenter();
    void presentScaled();
    void destroyGLObjects();

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;        // the engine's context
    void* m_presentContext = nullptr; // scaled mode: draws the frame into the window
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    float m_windowScale = 1.0f;
    unsigned int m_offscreenFramebuffer = 0;
    unsigned int m_colorTexture = 0;
    unsigned int m_depthStencilBuffers[2] = {0, 0};
    unsigned int m_presentProgram = 0;
    unsigned int m_presentVertices = 0;
    BlitFramebufferFunction m_blitFramebuffer = nullptr;
    SdlInput m_input;
};

} // namespace engine
