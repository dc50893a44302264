/*
 * Creates an SDL desktop window with an OpenGL ES 2 context and presents the engine's frame in it,
 * shrunk when the frame is larger than the desktop allows. create loads SDL, sets hints and starts
 * video once per process. It then sizes the window with fitScale and either draws straight into
 * the window or builds an off-screen framebuffer plus a presenter. The presenter is a
 * glBlitFramebuffer pointer when blits are allowed and the context reports ES 3 or higher,
 * otherwise a second sharing context with a textured-quad program. swapBuffers picks the path by
 * whether m_offscreenFramebuffer is set, makeCurrent rebinds that framebuffer whenever the
 * engine's context becomes current again, and pollEvents drains SDL's queue into SdlInput and then
 * flushes its batched touches.
 */
#include "engine/platform/sdl/SdlWindow.h"

#include "engine/core/Log.h"
#include "engine/platform/sdl/SdlLibrary.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine
{

namespace
{

// Room left on the desktop for the title bar, borders and panels.
constexpr int kDecorationAllowance = 64;

// OpenGL ES 3 names, used only when the context turns out to offer them.
constexpr GLenum kReadFramebuffer = 0x8CA8;
constexpr GLenum kDrawFramebuffer = 0x8CA9;

// Read by create for each new window; changing it affects only later windows, since a window keeps
// the presenter it chose.
bool s_blitAllowed = true;

// Only reached once `create` found the library.
const detail::SdlLibrary& sdl()
{
    return *detail::SdlLibrary::get();
}

// Needs a current GL context. Parses a GL_VERSION string such as "OpenGL ES 3.1 Mesa" into 3; a
// null string or one without that prefix gives 0, which keeps create off the blit path.
int majorVersion()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (version && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2)
        return major;
    return 0;
}

// Maps the clip-space quad corners -1..1 to texture coordinates 0..1, so corner (-1,-1) samples
// (0,0) and the whole frame texture covers the drawable.
const char* const kPresentVertexShader = R"(
attribute vec2 a_position;
varying vec2 v_uv;
void main()
{
    v_uv = a_position * 0.5 + 0.5;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

const char* const kPresentFragmentShader = R"(
precision mediump float;
uniform sampler2D u_frame;
varying vec2 v_uv;
void main()
{
    gl_FragColor = texture2D(u_frame, v_uv);
}
)";

// Returns the shader name, or 0 after logging up to 511 characters of the info log and deleting
// the shader; createPresenter treats 0 as failure.
GLuint compileShader(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        char info[512] = {};
        glGetShaderInfoLog(shader, sizeof(info), nullptr, info);
        logError("SdlWindow: presentation shader failed to compile: %s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Needs a current context; a null extension list counts as the extension being absent.
bool hasExtension(const char* name)
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, name);
}

} // namespace

// Takes 64 pixels off each desktop side and returns the smallest of 1 and the two ratios. A
// 720x1600 frame on a 1920x1080 desktop gives min(1, 1856/720, 1016/1600) = 0.635. A non-positive
// frame size returns 1, and a desktop smaller than the allowance is clamped to 1 pixel, so the
// scale stays positive.
float SdlWindow::fitScale(int frameWidth, int frameHeight, int displayWidth, int displayHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return 1.0f;
    const float availableWidth = static_cast<float>(std::max(displayWidth - kDecorationAllowance, 1));
    const float availableHeight = static_cast<float>(std::max(displayHeight - kDecorationAllowance, 1));
    return std::min(
        {1.0f, availableWidth / static_cast<float>(frameWidth), availableHeight / static_cast<float>(frameHeight)});
}

std::unique_ptr<SdlWindow> SdlWindow::create(const std::string& title, int frameWidth, int frameHeight,
                                             const GLContextAttrs& attrs)
{
    // Checked before SDL is loaded, so a bad size never opens the library.
    if (frameWidth <= 0 || frameHeight <= 0)
    {
        logWarning("SdlWindow: invalid frame size %dx%d", frameWidth, frameHeight);
        return nullptr;
    }
    // Null also covers a library lacking any one entry point.
    if (!detail::SdlLibrary::get())
        return nullptr;

    // One EGL stack for windows and pbuffers; the game handles its own signals;
    // mouse and touch each arrive once, never echoed as the other.
    sdl().setHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    sdl().setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl().setHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    sdl().setHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");

    // Video stays up until the process ends: shutting it down would unload
    // the GL driver under objects it still owns.
    static bool videoUp = false;
    // The flag is set only on success, so a failed video start is tried again by the next create.
    if (!videoUp)
    {
        if (sdl().initSubSystem(SDL_INIT_VIDEO) != 0)
        {
            logWarning("SdlWindow: no video: %s", sdl().getError());
            return nullptr;
        }
        videoUp = true;
    }
    // Only a desktop's windows count; SDL's off-screen drivers show nothing.
    const char* driver = sdl().getCurrentVideoDriver();
    // A null driver name is refused as well as any other driver than the two desktop ones.
    if (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0))
    {
        logWarning("SdlWindow: no desktop display (video driver '%s')", driver ? driver : "none");
        return nullptr;
    }

    // From here, every early return destroys the partly built window through the unique_ptr, and
    // the destructor frees whatever was made so far.
    std::unique_ptr<SdlWindow> window(new SdlWindow());
    window->m_frameWidth = frameWidth;
    window->m_frameHeight = frameHeight;

    // Assumes a 1920x1080 desktop when the usable bounds of display 0 cannot be read.
    SDL_Rect desktop{0, 0, 1920, 1080};
    if (sdl().getDisplayUsableBounds(0, &desktop) != 0)
        desktop = SDL_Rect{0, 0, 1920, 1080};
    window->m_windowScale = fitScale(frameWidth, frameHeight, desktop.w, desktop.h);
    // Rounded and kept at least 1: with the 0.635 example, 720x1600 becomes a 457x1016 window.
    window->m_windowWidth = std::max(1, static_cast<int>(std::lround(frameWidth * window->m_windowScale)));
    window->m_windowHeight = std::max(1, static_cast<int>(std::lround(frameHeight * window->m_windowScale)));

    // Resetting first keeps attributes set by an earlier create from carrying over. The ES 2.0
    // profile and the requested bit depths then apply to the window and the context made below.
    sdl().glResetAttributes();
    sdl().glSetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    sdl().glSetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    sdl().glSetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    sdl().glSetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    sdl().glSetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    sdl().glSetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    sdl().glSetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    sdl().glSetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    sdl().glSetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    sdl().glSetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    window->m_window =
        sdl().createWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, window->m_windowWidth,
                           window->m_windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window->m_window)
    {
        logWarning("SdlWindow: window creation failed: %s", sdl().getError());
        return nullptr;
    }
    // SDL makes the new context current on success, which majorVersion, createOffscreenTarget and
    // the GL calls below rely on.
    window->m_context = sdl().glCreateContext(window->m_window);
    if (!window->m_context)
    {
        logError("SdlWindow: no GLES2 context: %s", sdl().getError());
        return nullptr;
    }
    // SDL starts desktop windows taking text; the game types only into a field that asks for the keyboard.
    sdl().stopTextInput();
    // The frame driver paces frames; waiting for vertical sync would double it.
    sdl().glSetSwapInterval(0);

    // Scaled mode is chosen by comparing the rounded sizes, so a scale that rounds back to the
    // frame size keeps the direct path.
    if (window->m_windowWidth != frameWidth || window->m_windowHeight != frameHeight)
    {
        // Built in the engine's context, so the framebuffer belongs to that context; framebuffers
        // are not shared between GL contexts, only the texture is.
        if (!window->createOffscreenTarget(attrs))
            return nullptr;
        // Mesa gives an ES 3 context where ES 2 is asked for: then one blit
        // in the engine's own context presents the frame.
        if (s_blitAllowed && majorVersion() >= 3)
            window->m_blitFramebuffer =
                reinterpret_cast<BlitFramebufferFunction>(sdl().glGetProcAddress("glBlitFramebuffer"));
        // With no blit pointer (blits off, an ES 2 context or a failed lookup), a second context
        // is built; it is left current, and makeCurrent below switches back and binds the
        // off-screen frame.
        if (!window->m_blitFramebuffer && !window->createPresenter())
            return nullptr;
        logInfo("SdlWindow: frame %dx%d shown in a %dx%d window", frameWidth, frameHeight, window->m_windowWidth,
                window->m_windowHeight);
    }
    // When the engine's context is still current this returns at once; createOffscreenTarget
    // already left its framebuffer bound.
    if (!window->makeCurrent())
        return nullptr;

    // SdlInput maps window coordinates onto frame pixels, so it gets both sizes even when they
    // match.
    window->m_input.setSizes(window->m_windowWidth, window->m_windowHeight, frameWidth, frameHeight);
    return window;
}

// Allocates an RGBA8 colour texture of the full frame size, with linear filtering for the shrink
// into the window. It is attached to a new framebuffer that is left bound, so the engine's drawing
// lands in it.
bool SdlWindow::createOffscreenTarget(const GLContextAttrs& attrs)
{
    glGenTextures(1, &m_colorTexture);
    glBindTexture(GL_TEXTURE_2D, m_colorTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_frameWidth, m_frameHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenFramebuffers(1, &m_offscreenFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_offscreenFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture, 0);

    // With the extension, one packed 24/8 renderbuffer is attached as both depth and stencil;
    // otherwise two renderbuffers hold 16-bit depth and 8-bit stencil. A slot of
    // m_depthStencilBuffers that stays 0 is ignored when deleted.
    if (attrs.depthBits <= 0 && attrs.stencilBits <= 0)
    {
        // Colour only, as asked.
    }
    else if (hasExtension("GL_OES_packed_depth_stencil"))
    {
        glGenRenderbuffers(1, &m_depthStencilBuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencilBuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, m_frameWidth, m_frameHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilBuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilBuffers[0]);
    }
    else
    {
        logInfo("SdlWindow: no packed depth-stencil, using 16-bit depth");
        glGenRenderbuffers(2, m_depthStencilBuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencilBuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, m_frameWidth, m_frameHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencilBuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, m_frameWidth, m_frameHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilBuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilBuffers[1]);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    // On failure create drops the window, and the destructor frees the objects made so far.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        logError("SdlWindow: off-screen frame %dx%d incomplete (0x%x)", m_frameWidth, m_frameHeight, status);
        return false;
    }
    // Viewport and clear use the frame size rather than the smaller window, so the first frame
    // starts black at full size.
    glViewport(0, 0, m_frameWidth, m_frameHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return true;
}

// The share flag is set only around this one context creation, so the new context sees
// m_colorTexture; it then draws into the window's default framebuffer.
bool SdlWindow::createPresenter()
{
    sdl().glSetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    m_presentContext = sdl().glCreateContext(m_window);
    sdl().glSetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!m_presentContext)
    {
        logError("SdlWindow: no presentation context: %s", sdl().getError());
        return false;
    }
    // From here every GL call sets up the presenter context's state, not the engine's;
    // presentScaled relies on that state staying bound.
    sdl().glMakeCurrent(m_window, m_presentContext);

    const GLuint vertexShader = compileShader(GL_VERTEX_SHADER, kPresentVertexShader);
    const GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, kPresentFragmentShader);
    if (!vertexShader || !fragmentShader)
        return false;
    m_presentProgram = glCreateProgram();
    glAttachShader(m_presentProgram, vertexShader);
    glAttachShader(m_presentProgram, fragmentShader);
    // Location 0 is bound before linking so that glVertexAttribPointer(0, ...) below feeds
    // a_position.
    glBindAttribLocation(m_presentProgram, 0, "a_position");
    glLinkProgram(m_presentProgram);
    // Deleting after the link only marks the shaders; the linked program keeps working.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(m_presentProgram, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        logError("SdlWindow: presentation program failed to link");
        return false;
    }
    glUseProgram(m_presentProgram);
    // u_frame reads texture unit 0, where m_colorTexture is bound at the end.
    glUniform1i(glGetUniformLocation(m_presentProgram, "u_frame"), 0);

    // Four corners drawn as a triangle strip make two triangles covering all of clip space.
    const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenBuffers(1, &m_presentVertices);
    glBindBuffer(GL_ARRAY_BUFFER, m_presentVertices);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_colorTexture);
    return true;
}

// GL objects go first while their contexts still exist, then the presentation context, the
// engine's context and the window.
SdlWindow::~SdlWindow()
{
    destroyGLObjects();
    if (m_presentContext)
        sdl().glDeleteContext(m_presentContext);
    if (m_context)
        sdl().glDeleteContext(m_context);
    if (m_window)
        sdl().destroyWindow(m_window);
}

// Each context's objects are deleted with that context current; a context that cannot be made
// current keeps its objects until the context itself is deleted. Zero names are ignored by the
// glDelete calls. No context is left current at the end.
void SdlWindow::destroyGLObjects()
{
    if (!m_window)
        return;
    if (m_presentContext && sdl().glMakeCurrent(m_window, m_presentContext) == 0)
    {
        glDeleteProgram(m_presentProgram);
        glDeleteBuffers(1, &m_presentVertices);
    }
    if (m_context && sdl().glMakeCurrent(m_window, m_context) == 0)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_offscreenFramebuffer);
        glDeleteRenderbuffers(2, m_depthStencilBuffers);
        glDeleteTextures(1, &m_colorTexture);
    }
    sdl().glMakeCurrent(m_window, nullptr);
}

// Checking the current context first skips both the switch and the framebuffer rebind when nothing
// changed.
bool SdlWindow::makeCurrent()
{
    if (sdl().glGetCurrentContext() == m_context)
        return true;
    if (sdl().glMakeCurrent(m_window, m_context) != 0)
    {
        logError("SdlWindow: make current failed: %s", sdl().getError());
        return false;
    }
    // Framebuffer bindings belong to the context: the engine's stays on the
    // off-screen frame once bound.
    if (m_offscreenFramebuffer)
        glBindFramebuffer(GL_FRAMEBUFFER, m_offscreenFramebuffer);
    return true;
}

void SdlWindow::swapBuffers()
{
    if (m_offscreenFramebuffer)
        presentScaled();
    else
        sdl().glSwapWindow(m_window);
}

void SdlWindow::setBlitAllowed(bool allowed)
{
    s_blitAllowed = allowed;
}

// The drawable size is read at each swap, so the stretch follows the window's pixel size, which
// can differ from its size in window units.
void SdlWindow::presentScaled()
{
    int drawableWidth = 0;
    int drawableHeight = 0;
    sdl().glGetDrawableSize(m_window, &drawableWidth, &drawableHeight);
    if (m_blitFramebuffer)
    {
        // Only the framebuffer bindings and the scissor test touch a blit;
        // both are put back as the engine left them.
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        if (scissor)
            glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(kReadFramebuffer, m_offscreenFramebuffer);
        glBindFramebuffer(kDrawFramebuffer, 0);
        // Stretches the whole frame onto the whole drawable with linear filtering.
        m_blitFramebuffer(0, 0, m_frameWidth, m_frameHeight, 0, 0, drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        sdl().glSwapWindow(m_window);
        // GL_FRAMEBUFFER sets the read and draw bindings back to the off-screen frame together.
        glBindFramebuffer(GL_FRAMEBUFFER, m_offscreenFramebuffer);
        if (scissor)
            glEnable(GL_SCISSOR_TEST);
        return;
    }

    // The frame must be complete before the other context samples it.
    glFinish();
    // The presenter context keeps its program, vertex buffer and bound texture from
    // createPresenter, so drawing the four vertices is all it needs.
    sdl().glMakeCurrent(m_window, m_presentContext);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    sdl().glSwapWindow(m_window);
    // Switched back directly rather than through makeCurrent, because the engine context's
    // framebuffer binding was never changed.
    sdl().glMakeCurrent(m_window, m_context);
}

void SdlWindow::setTextInputActive(bool active)
{
    if (active)
        sdl().startTextInput();
    else
        sdl().stopTextInput();
    // SDL is switched first, then SdlInput, which on turning off hands any text still being
    // composed to the field.
    m_input.setTextInputActive(active);
}

void SdlWindow::pollEvents(GLView& view)
{
    SDL_Event event;
    // Drains the whole queue in one call, so every pending event is handled before the frame goes
    // on.
    while (sdl().pollEvent(&event))
        m_input.handleEvent(event, view);
    // Touches batched during the loop are sent here, after the queue is empty.
    m_input.flush(view);
}

} // namespace engine
