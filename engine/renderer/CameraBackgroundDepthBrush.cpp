/*
 * Builds a brush that resets the depth buffer over the whole viewport by drawing one full-screen
 * quad with the camera-clear program. create sets the depth before init, which fetches the program
 * state and fills the quad in clip coordinates. drawBackground then forces depth writes with
 * GL_ALWAYS so every pixel takes the new depth, and afterwards restores the depth test, function
 * and write mask it changed.
 */
#include "engine/renderer/CameraBackgroundDepthBrush.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"

#include <GLES2/gl2.h>

#include <new>

namespace engine
{

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth)
{
    auto* brush = new (std::nothrow) CameraBackgroundDepthBrush();
    if (!brush)
        return nullptr;
    brush->m_depth = depth;
    // On failure the brush is deleted directly, since it has not yet been passed to finishCreate.
    if (!brush->init())
    {
        delete brush;
        return nullptr;
    }
    return finishCreate(brush, true);
}

bool CameraBackgroundDepthBrush::init()
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_CAMERA_CLEAR);
    if (!state)
    {
        logWarning("Renderer: depth brush without the program '%s'", GLProgram::SHADER_CAMERA_CLEAR);
        return false;
    }
    m_glProgramState.reset(state);

    // In clip coordinates: the whole viewport.
    const Color4B black(0, 0, 0, 1);
    m_quad.tl = {Vec3(-1, 1, 0), black, Tex2F(0, 1)};
    m_quad.bl = {Vec3(-1, -1, 0), black, Tex2F(0, 0)};
    m_quad.tr = {Vec3(1, 1, 0), black, Tex2F(1, 1)};
    m_quad.br = {Vec3(1, -1, 0), black, Tex2F(1, 0)};
    return true;
}

void CameraBackgroundDepthBrush::drawBackground(Camera*)
{
    // Colour writes stay off unless m_clearColor is set, so by default only depth changes.
    const GLboolean colorWrite = m_clearColor ? GL_TRUE : GL_FALSE;
    glColorMask(colorWrite, colorWrite, colorWrite, colorWrite);
    glStencilMask(0);

    // The depth state queried here is put back after the draw.
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    GLint depthFunc = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);

    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);

    // With the default depth range, depth 1 maps to window depth (1 + 1) / 2 = 1, the far plane.
    m_glProgramState->setUniformFloat("depth", m_depth);
    m_glProgramState->apply(Mat4::IDENTITY);

    static const GLushort indices[6] = {0, 1, 2, 3, 2, 1};
    GL::bindVAO(0);
    // With no array buffer bound, the attribute pointers below are client addresses into m_quad,
    // starting at tl and stepping one vertex at a time.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                          &m_quad.tl.vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V3F_C4B_T2F),
                          &m_quad.tl.colors);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                          &m_quad.tl.texCoords);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);

    if (!depthTest)
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(static_cast<GLenum>(depthFunc));
    if (!depthWrite)
        glDepthMask(GL_FALSE);

    glStencilMask(0xFFFFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

} // namespace engine
