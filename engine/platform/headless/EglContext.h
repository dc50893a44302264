#pragma once

#include "engine/platform/GLContext.h"
#include "engine/scene/GLView.h"

#include <memory>

namespace engine
{

/// An OpenGL ES 2 context on an off-screen EGL pbuffer surface with at
/// least the channel, depth and stencil bits asked for. Needs no display
/// server (Mesa's surfaceless platform, falling back to the default display).
class EglContext : public GLContext
{
public:
    /// Null (with a log line) when EGL cannot give such a context.
    static std::unique_ptr<EglContext> create(int width, int height, const GLContextAttrs& attrs);
    ~EglContext() override;

    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool makeCurrent() override;
    void swapBuffers() override;
    int getWidth() const override { return m_width; }
    int getHeight() const override { return m_height; }

private:
    EglContext() = default;

    void* m_display = nullptr;
    void* m_surface = nullptr;
    void* m_context = nullptr;
    int m_width = 0;
    int m_height = 0;
};

} // namespace engine
