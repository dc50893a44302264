#pragma once

#include <GLES2/gl2.h>

namespace engine
{
namespace glext
{

// The OES vertex-array-object entry points. The system GL
// library does not export the OES names; the contexts we create are ES 3,
// where the same functions are core, so these forward to the core ones. Use
// them only when Configuration reports the extension.

void genVertexArrays(GLsizei n, GLuint* arrays);
void bindVertexArray(GLuint array);
void deleteVertexArrays(GLsizei n, const GLuint* arrays);

} // namespace glext
} // namespace engine
