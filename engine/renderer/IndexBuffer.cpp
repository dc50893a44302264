/*
 * Allocates a GL element array buffer sized for a fixed count of 16- or 32-bit indices and writes
 * ranges of indices into it. create builds the object and runs init, which checks the count, sizes
 * the storage and records the count only once the storage exists. updateIndices checks each write
 * against that count and turns index positions into byte offsets.
 */
#include "engine/renderer/IndexBuffer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/renderer/GLBufferStorage.h"

#include <limits>
#include <new>

namespace engine
{

IndexBuffer* IndexBuffer::create(IndexType type, int number, GLenum usage)
{
    auto* buffer = new (std::nothrow) IndexBuffer();
    return finishCreate(buffer, buffer && buffer->init(type, number, usage));
}

bool IndexBuffer::init(IndexType type, int number, GLenum usage)
{
    if (number <= 0)
    {
        logWarning("IndexBuffer: %d indices can't be held", number);
        return false;
    }
    // Set before the size check because getSizePerIndex reads m_type.
    m_type = type;
    // Divides instead of multiplying so the check cannot overflow: with 32-bit indices and a
    // 32-bit GLsizeiptr, at most 536870911 indices pass.
    if (number > std::numeric_limits<GLsizeiptr>::max() / getSizePerIndex())
    {
        logWarning("IndexBuffer: %d indices of %d bytes are more than GL can address", number, getSizePerIndex());
        return false;
    }
    m_vbo = detail::createBufferStorage(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(getSizePerIndex()) * number,
                                        usage, "IndexBuffer");
    if (m_vbo == 0)
        return false;
    // Only set on success, so a failed init leaves 0 and every updateIndices call is rejected.
    m_indexNumber = number;
    return true;
}

IndexBuffer::~IndexBuffer()
{
    if (m_vbo)
        glDeleteBuffers(1, &m_vbo);
}

bool IndexBuffer::updateIndices(const void* indices, int count, int begin)
{
    // Compares against m_indexNumber - begin rather than begin + count to avoid overflow: with 100
    // indices and begin 90, count 10 fits and count 11 does not.
    if (!indices || count <= 0 || begin < 0 || count > m_indexNumber - begin)
    {
        logWarning("IndexBuffer: can't write %d indices at %d into a buffer of %d", count, begin, m_indexNumber);
        return false;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_vbo);
    // Offsets and sizes are in bytes: begin 3 with 16-bit indices writes at byte 6.
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(begin) * getSizePerIndex(),
                    static_cast<GLsizeiptr>(count) * getSizePerIndex(), indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

} // namespace engine
