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

} // namespace glext
} // namespace engine
