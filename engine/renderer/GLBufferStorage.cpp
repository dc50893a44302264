#include "engine/renderer/GLBufferStorage.h"

#include "engine/core/Log.h"

namespace engine
{
namespace detail
{

GLuint createBufferStorage(GLenum target, GLsizeiptr size, GLenum usage, const char* owner)
{
    // GL keeps a bounded set of error flags, but a driver that never clears one must not hang us.
    for (int i = 0; i < 16; ++i)
    {
        const GLenum earlier = glGetError();
        if (earlier == GL_NO_ERROR)
            break;
        logError("%s: GL error 0x%x left by an earlier call", owner, earlier);
    }

    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, size, nullptr, usage);
    const GLenum error = glGetError();
    glBindBuffer(target, 0);
    if (buffer == 0 || error != GL_NO_ERROR)
    {
        logWarning("%s: GL refused %lld bytes of storage (error 0x%x)", owner, static_cast<long long>(size), error);
        if (buffer != 0)
            glDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

} // namespace detail
} // namespace engine
