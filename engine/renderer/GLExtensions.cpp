/*
 * Thin wrappers that forward the vertex-array-object and buffer-mapping calls to their ES 3 core
 * functions.
 */
#include "engine/renderer/GLExtensions.h"

#include <GLES3/gl3.h>

namespace engine
{
namespace glext
{

void genVertexArrays(GLsizei n, GLuint* arrays)
{
    glGenVertexArrays(n, arrays);
}

void bindVertexArray(GLuint array)
{
    glBindVertexArray(array);
}

void deleteVertexArrays(GLsizei n, const GLuint* arrays)
{
    glDeleteVertexArrays(n, arrays);
}

void* mapBuffer(GLenum target)
{
    GLint size = 0;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    // A zero size, as with an empty buffer, maps nothing and returns null.
    if (size <= 0)
        return nullptr;
    // Maps the whole range for writing only.
    return glMapBufferRange(target, 0, size, GL_MAP_WRITE_BIT);
}

GLboolean unmapBuffer(GLenum target)
{
    return glUnmapBuffer(target);
}

} // namespace glext
} // namespace engine
