/*
 * Performs the stencil work of one nested clipping level in three calls made in order on one
 * object: begin, afterStencil, end. A file-wide counter is raised in begin and lowered in end, so
 * a level begun between an outer level's afterStencil and end takes the next bit. begin saves the
 * GL stencil state, clears the level's bit with a full-screen quad and makes the shape's draws
 * write it; afterStencil tests content against this bit and every outer one.
 */
#include "engine/scene/StencilClip.h"

#include "engine/core/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"

namespace engine
{

namespace
{

// Raised and lowered by the render commands, so it follows render order.
int s_layer = -1;

} // namespace

int StencilClip::getCurrentLayer()
{
    return s_layer;
}

void StencilClip::setDefaultDepthWrite(bool enabled)
{
    if (RenderState::StateBlock::_defaultState)
        RenderState::StateBlock::_defaultState->setDepthWrite(enabled);
}

void StencilClip::begin(bool inverted)
{
    ++s_layer;

    GLint value = 0;
    m_savedStencilTest = glIsEnabled(GL_STENCIL_TEST);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    m_savedWriteMask = static_cast<GLuint>(value);
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    m_savedFunc = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_REF, &m_savedRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    m_savedValueMask = static_cast<GLuint>(value);
    glGetIntegerv(GL_STENCIL_FAIL, &value);
    m_savedFail = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    m_savedDepthFail = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    m_savedDepthPass = static_cast<GLenum>(value);

    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // A level clips only when its bit exists in the stencil buffer, and the cap of 31 keeps 1 <<
    // s_layer inside a signed int. With 8 stencil bits, s_layer 0 to 7 clip, but a ninth nested
    // level (s_layer 8) does not.
    m_clipping = s_layer < stencilBits && s_layer < 31;
    glEnable(GL_STENCIL_TEST);
    if (!m_clipping)
    {
        logOnce("ClippingNode.depth", LogLevel::Warning,
                "Stencil: nesting level %d exceeds the %d stencil bits; that level is not clipped", s_layer + 1,
                stencilBits);
        // The stencil must still stay out of the colour buffer.
        glStencilFunc(GL_NEVER, 0, 0);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glStencilMask(0);
        return;
    }

    const GLint layerMask = 1 << s_layer;
    // This covers this bit and every lower one, which is this level and all enclosing levels:
    // s_layer 2 gives layerMask 4 and m_mask 7.
    m_mask = layerMask | (layerMask - 1);
    glStencilMask(static_cast<GLuint>(layerMask));

    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    m_savedDepthWrite = depthWrite;
    // The shape must not write depth. The default render state is switched off as well, and
    // afterStencil puts both back.
    glDepthMask(GL_FALSE);
    setDefaultDepthWrite(false);

    // Clear this layer's bit over the whole screen (set it, inverted).
    glStencilFunc(GL_NEVER, layerMask, static_cast<GLuint>(layerMask));
    // GL_NEVER fails every fragment, so the fail operation runs on each pixel drawn, and the write
    // mask limits it to this level's bit.
    glStencilOp(inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuad();

    // The stencil's draws then only set (inverted: clear) the bit.
    glStencilFunc(GL_NEVER, layerMask, static_cast<GLuint>(layerMask));
    glStencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void StencilClip::afterStencil()
{
    if (!m_clipping)
    {
        // Children get the enclosing levels' test only.
        glStencilFunc(m_savedFunc, m_savedRef, m_savedValueMask);
        glStencilOp(m_savedFail, m_savedDepthFail, m_savedDepthPass);
        glStencilMask(m_savedWriteMask);
        if (!m_savedStencilTest)
            glDisable(GL_STENCIL_TEST);
        return;
    }
    glDepthMask(m_savedDepthWrite);
    setDefaultDepthWrite(m_savedDepthWrite != GL_FALSE);
    // A fragment passes where the stored value, masked by m_mask, equals m_mask: with m_mask 7,
    // bits 0, 1 and 2 must all be set.
    glStencilFunc(GL_EQUAL, m_mask, static_cast<GLuint>(m_mask));
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilClip::end()
{
    glStencilFunc(m_savedFunc, m_savedRef, m_savedValueMask);
    glStencilOp(m_savedFail, m_savedDepthFail, m_savedDepthPass);
    glStencilMask(m_savedWriteMask);
    // begin enabled the test unconditionally, so it is turned off again only if it was off before.
    if (!m_savedStencilTest)
        glDisable(GL_STENCIL_TEST);
    // The counter is lowered last, so the next level begun at this depth reuses the same bit.
    --s_layer;
}

void StencilClip::drawFullScreenQuad()
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    if (!program)
        return;
    // Corners given straight in clip space.
    RenderContext context = RenderContext::current();
    // With identity projection and model matrices, the corners at -1 and 1 cover the whole
    // viewport.
    context.projection = Mat4::IDENTITY;
    program->use();
    program->setUniformLocationWith4f(program->getUniformLocation("u_color"), 1.0f, 1.0f, 1.0f, 1.0f);
    program->setUniformsForBuiltins(context, Mat4::IDENTITY);

    static const GLfloat kCorners[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);

    if (context.renderer)
    {
        context.renderer->addDrawnBatches(1);
        context.renderer->addDrawnVertices(4);
    }
}

} // namespace engine
