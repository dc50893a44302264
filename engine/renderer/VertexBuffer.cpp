/*
 * Creates a fixed-size GL array buffer, checking that its byte size fits GLsizeiptr, and writes
 * ranges of whole vertices into it; the vertex size and count stay as given at creation.
 */
#include "engine/renderer/VertexBuffer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/renderer/GLBufferStorage.h"

#include <limits>
#include <new>

namespace engine
{

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexNumber, GLenum usage)
{
    auto* buffer = new (std::nothrow) VertexBuffer();
    return finishCreate(buffer, buffer && buffer->init(sizePerVertex, vertexNumber, usage));
}

bool VertexBuffer::init(int sizePerVertex, int vertexNumber, GLenum usage)
{
    if (sizePerVertex <= 0 || vertexNumber <= 0)
    {
        logWarning("VertexBuffer: %d vertices of %d bytes can't be held", vertexNumber, sizePerVertex);
        return false;
    }
    // Dividing keeps the check itself from overflowing; where GLsizeiptr is 32 bits, 32-byte
    // vertices are capped at 67108863.
    if (vertexNumber > std::numeric_limits<GLsizeiptr>::max() / sizePerVertex)
    {
        logWarning("VertexBuffer: %d vertices of %d bytes are more than GL can address", vertexNumber, sizePerVertex);
        return false;
    }
    m_vbo = detail::createBufferStorage(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizePerVertex) * vertexNumber, usage,
                                        "VertexBuffer");
    if (m_vbo == 0)
        return false;
    m_sizePerVertex = sizePerVertex;
    m_vertexNumber = vertexNumber;
    return true;
}

VertexBuffer::~VertexBuffer()
{
    if (m_vbo)
        glDeleteBuffers(1, &m_vbo);
}

bool VertexBuffer::updateVertices(const void* vertices, int count, int begin)
{
    // Count is compared against the room left after begin, so begin plus count can't overflow; 3
    // vertices at 8 in a buffer of 10 are refused because 3 > 2.
    if (!vertices || count <= 0 || begin < 0 || count > m_vertexNumber - begin)
    {
        logWarning("VertexBuffer: can't write %d vertices at %d into a buffer of %d", count, begin, m_vertexNumber);
        return false;
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(begin) * m_sizePerVertex,
                    static_cast<GLsizeiptr>(count) * m_sizePerVertex, vertices);
    // Leaves GL_ARRAY_BUFFER unbound rather than restoring an earlier binding.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

} // namespace engine
