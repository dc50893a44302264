/*
 * Bundles vertex data, an optional index buffer, a start/count range and a GL primitive type into
 * one retained, autoreleased object. draw makes the vertex streams current, chooses indexed or
 * array drawing, issues a single GL draw call and then unbinds both buffer targets.
 */
#include "engine/renderer/Primitive.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/renderer/GLCallLog.h"

#include <cstdint>
#include <new>

namespace engine
{

Primitive* Primitive::create(VertexData* vertices, IndexBuffer* indices, GLenum type)
{
    // Only the index buffer may be null; returning before the allocation means nothing is created
    // or retained.
    if (!vertices)
    {
        logWarning("Primitive: a primitive needs vertex data");
        return nullptr;
    }
    auto* primitive = new (std::nothrow) Primitive();
    if (!primitive)
        return nullptr;
    primitive->m_verts.reset(vertices);
    primitive->m_indices.reset(indices);
    primitive->m_type = type;
    return finishCreate(primitive, true);
}

void Primitive::draw()
{
    if (!m_verts)
        return;
    m_verts->use();
    if (m_indices)
    {
        // Any index type other than 16-bit is drawn as 32-bit.
        const GLenum type =
            m_indices->getType() != IndexBuffer::IndexType::INDEX_TYPE_SHORT_16 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices->getVBO());
        // The byte offset into the element buffer is start times index size: start 6 with 2-byte
        // indices gives offset 12.
        const auto offset = static_cast<uintptr_t>(m_start) * static_cast<uintptr_t>(m_indices->getSizePerIndex());
        ENGINE_GL_TRACE("glDrawElements(%u, %d, %s, first %d)", m_type, m_count,
                        type == GL_UNSIGNED_INT ? "GL_UNSIGNED_INT" : "GL_UNSIGNED_SHORT", m_start);
        glDrawElements(m_type, m_count, type, reinterpret_cast<const void*>(offset));
    }
    else
    {
        ENGINE_GL_TRACE("glDrawArrays(%u, %d, %d)", m_type, m_start, m_count);
        glDrawArrays(m_type, m_start, m_count);
    }
    // Both targets are cleared after every draw, so the next draw cannot pick up this primitive's
    // buffers.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace engine
