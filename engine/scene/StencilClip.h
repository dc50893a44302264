#pragma once

#include <GLES2/gl2.h>

namespace engine
{

/// The render-time stencil work of one clipping level, shared by every kind
/// of stencil clipper (clipping nodes, clipping layouts) so that they nest
/// through one layer counter: each level being drawn claims one stencil bit,
/// from bit 0 for the outermost, and its content passes only where its own
/// bit and every enclosing level's bit are set.
///
/// Call begin, draw the stencil shape, afterStencil, draw the content, end,
/// all from render commands (GL state is read and written directly). The
/// GL stencil state and depth write found at begin are restored by end.
/// A level deeper than the stencil bits (or 31) is not clipped (logged once):
/// its content is clipped by the enclosing levels only. Engine thread only.
class StencilClip
{
public:
    /// The bit the innermost level being drawn uses; -1 outside any.
    static int getCurrentLayer();

    /// Claims the next bit and clears it over the whole screen (sets it when
    /// inverted); the stencil shape drawn next sets it (clears it).
    void begin(bool inverted);
    /// Content drawn next passes only inside every enclosing level's shape.
    void afterStencil();
    /// Restores the state found at begin and gives the bit back.
    void end();

    /// Whether the current level found a free bit.
    bool isClipping() const { return m_clipping; }

private:
    static void drawFullScreenQuad();
    static void setDefaultDepthWrite(bool enabled);

    bool m_clipping = false;
    GLboolean m_savedStencilTest = GL_FALSE;
    GLuint m_savedWriteMask = ~0u;
    GLenum m_savedFunc = GL_ALWAYS;
    GLint m_savedRef = 0;
    GLuint m_savedValueMask = ~0u;
    GLenum m_savedFail = GL_KEEP;
    GLenum m_savedDepthFail = GL_KEEP;
    GLenum m_savedDepthPass = GL_KEEP;
    GLboolean m_savedDepthWrite = GL_TRUE;
    GLint m_mask = 0;
};

} // namespace engine
