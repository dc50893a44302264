#pragma once

#include <GLES2/gl2.h>

namespace engine
{
namespace glext
{

// The OES vertex-array-object and buffer-mapping entry points (the texture
// atlas maps its vertex buffer). The system GL
// library does not export the OES names; the contexts we create are ES 3,
// where the same functions are core, so these forward to the core ones. Use
// them only when Configuration reports the extension.

void genVertexArrays(GLsizei n, GLuint* arrays);
void bindVertexArray(GLuint array);
void deleteVertexArrays(GLsizei n, const GLuint* arrays);
/// Maps the whole buffer bound to `target` for writing; null on failure.
void* mapBuffer(GLenum target);
GLboolean unmapBuffer(GLenum target);

} // namespace glext
} // namespace engine
