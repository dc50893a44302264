/*
 * Creates a GLES2 context on an EGL pbuffer. It opens a display (Mesa surfaceless when the client
 * extensions offer it, otherwise the default display), picks the first config that matches the
 * requested bits, then creates the surface and the context and makes them current. Each failed
 * step undoes the earlier ones and returns null. The destructor unbinds and destroys the context
 * and surface but leaves the display initialised.
 */
#include "engine/platform/headless/EglContext.h"

#include "engine/core/Log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstring>

namespace engine
{

namespace
{

EGLDisplay openDisplay()
{
    // The surfaceless platform works with no X or Wayland server at all.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (clientExtensions && std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless"))
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // The extension entry point is looked up at run time. If it is missing, or its display
        // fails to initialise, the default display is tried instead.
        if (getPlatformDisplay)
        {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
                return display;
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
        return display;
    return EGL_NO_DISPLAY;
}

} // namespace

std::unique_ptr<EglContext> EglContext::create(int width, int height, const GLContextAttrs& attrs)
{
    // A zero or negative size is refused before any EGL call is made.
    if (width <= 0 || height <= 0)
    {
        logWarning("EglContext: invalid surface size %dx%d", width, height);
        return nullptr;
    }

    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY)
    {
        logError("EglContext: no EGL display (0x%x)", eglGetError());
        return nullptr;
    }

    // eglChooseConfig treats these sizes as minimums. The surface type asks for a config that can
    // back a pbuffer.
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_RED_SIZE,   attrs.redBits,
        EGL_GREEN_SIZE,   attrs.greenBits, EGL_BLUE_SIZE,       attrs.blueBits,     EGL_ALPHA_SIZE, attrs.alphaBits,
        EGL_DEPTH_SIZE,   attrs.depthBits, EGL_STENCIL_SIZE,    attrs.stencilBits,  EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // Only one config is requested, the one EGL ranks first. A count of 0 means no config matched.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1)
    {
        logError("EglContext: no pbuffer config with RGBA %d/%d/%d/%d, depth %d, stencil %d (0x%x)", attrs.redBits,
                 attrs.greenBits, attrs.blueBits, attrs.alphaBits, attrs.depthBits, attrs.stencilBits, eglGetError());
        eglTerminate(display);
        return nullptr;
    }

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE)
    {
        logError("EglContext: pbuffer creation failed (0x%x)", eglGetError());
        eglTerminate(display);
        return nullptr;
    }

    // eglBindAPI sets the calling thread's current API, which eglCreateContext then uses, so
    // OpenGL ES must be bound first.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        logError("EglContext: GLES2 context creation failed (0x%x)", eglGetError());
        eglDestroySurface(display, surface);
        eglTerminate(display);
        return nullptr;
    }

    std::unique_ptr<EglContext> result(new EglContext());
    result->m_display = display;
    result->m_surface = surface;
    result->m_context = context;
    result->m_width = width;
    result->m_height = height;
    // If making the context current fails, returning null frees result, and its destructor
    // destroys the new context and surface.
    if (!result->makeCurrent())
        return nullptr;
    return result;
}

EglContext::~EglContext()
{
    // An object that create never filled in owns nothing.
    if (!m_display)
        return;
    // Unbinds first so the context is not destroyed while it is still current on this thread.
    if (eglGetCurrentContext() == m_context)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_display, m_context);
    eglDestroySurface(m_display, m_surface);
    // The display stays initialised: EGL displays are shared per process and
    // other contexts may still use it.
}

bool EglContext::makeCurrent()
{
    // If this context is already current on the calling thread, it returns at once without
    // rebinding.
    if (eglGetCurrentContext() == m_context)
        return true;
    if (!eglMakeCurrent(m_display, m_surface, m_surface, m_context))
    {
        logError("EglContext: eglMakeCurrent failed (0x%x)", eglGetError());
        return false;
    }
    return true;
}

void EglContext::swapBuffers()
{
    // A pbuffer has one buffer and its swap does not flush: without a flush the driver keeps what each
    // frame's draws reference until the context ends, and memory grows with every frame.
    glFlush();
    eglSwapBuffers(m_display, m_surface);
}

} // namespace engine
