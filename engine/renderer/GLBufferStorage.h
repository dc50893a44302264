#pragma once

#include <GLES2/gl2.h>

namespace engine
{
namespace detail
{

/// Generates a GL buffer and gives it `size` bytes of uninitialised storage on `target`, which is left unbound.
/// GL errors pending from earlier calls are logged and cleared first, so they are not taken for this one.
/// Returns the buffer, or 0 with one log line naming `owner` when GL refuses the storage (no buffer is kept).
/// Needs the current GL context.
GLuint createBufferStorage(GLenum target, GLsizeiptr size, GLenum usage, const char* owner);

} // namespace detail
} // namespace engine
