#include "engine/renderer/Renderer.h"

#include <GLES2/gl2.h>

namespace engine
{

void Renderer::initGLView()
{
}

void Renderer::clear()
{
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthMask(GL_FALSE);
}

void Renderer::render()
{
}

void Renderer::clearDrawStats()
{
}

} // namespace engine
