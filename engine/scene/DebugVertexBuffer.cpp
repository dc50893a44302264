/*
 * Sets up drawing of the debug vertex list from one GL array buffer with the position-colour
 * program. `bind` creates the buffer on first use and uploads the list only when `add` or `clear`
 * changed it, then points the attributes at it. `unbind` follows the draw, and the destructor
 * frees the buffer.
 */
#include "engine/scene/DebugVertexBuffer.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderContext.h"

#include <GLES2/gl2.h>

#include <cstddef>

namespace engine
{

DebugVertexBuffer::~DebugVertexBuffer()
{
    // Zero means `bind` never created a buffer, so there is nothing to delete.
    if (m_buffer)
        glDeleteBuffers(1, &m_buffer);
}

bool DebugVertexBuffer::bind(uint32_t usage)
{
    if (m_vertices.empty())
        return false;
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* program = cache ? cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR) : nullptr;
    if (!program)
        return false;
    program->use();
    program->setUniformsForBuiltins(RenderContext::current(), Mat4::IDENTITY);

    if (!m_buffer)
        glGenBuffers(1, &m_buffer);
    // Binding VAO 0 makes the attribute pointers below apply to the default vertex array state.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    // `m_dirty` starts true, so the first bind always uploads; later binds reuse the stored data
    // until the list changes.
    if (m_dirty)
    {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(DebugVertex)), m_vertices.data(),
                     GLenum(usage));
        m_dirty = false;
    }
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    // Both attributes share the 28-byte stride; position is read from offset 0 and colour from
    // offset 12, after three floats.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(DebugVertex),
                          reinterpret_cast<const void*>(offsetof(DebugVertex, x)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(DebugVertex),
                          reinterpret_cast<const void*>(offsetof(DebugVertex, r)));
    return true;
}

void DebugVertexBuffer::unbind()
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace engine
