/*
 * Keeps one vertex stream per attribute index and, on use, enables those attribute arrays and
 * points each at its own buffer, offset and stride.
 */
#include "engine/renderer/VertexData.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/renderer/GLStateCache.h"

#include <cstdint>
#include <new>

namespace engine
{

VertexData* VertexData::create()
{
    auto* data = new (std::nothrow) VertexData();
    return finishCreate(data, true);
}

bool VertexData::setStream(VertexBuffer* buffer, const VertexStreamAttribute& attribute)
{
    // The bound of 16 keeps 1u << semantic well inside the 32-bit mask built in use.
    if (!buffer || attribute.semantic < 0 || attribute.semantic >= 16)
    {
        logWarning("VertexData: a stream needs a vertex buffer and an attribute index 0 to 15 (got %d)",
                   attribute.semantic);
        return false;
    }
    m_streams[attribute.semantic] = Stream{RefPtr<VertexBuffer>(buffer), attribute};
    return true;
}

void VertexData::removeStream(int semantic)
{
    m_streams.erase(semantic);
}

void VertexData::use()
{
    // The mask is built in full before the single enable call; streams 0 and 2 give 5, and no
    // streams give 0.
    uint32_t flags = 0;
    for (const auto& entry : m_streams)
        flags |= 1u << entry.first;
    GL::enableVertexAttribs(flags);

    for (const auto& entry : m_streams)
    {
        const Stream& stream = entry.second;
        const VertexStreamAttribute& attribute = stream.attribute;
        // Each stream's buffer is bound just before its pointer call, since the pointer refers to
        // the buffer bound at that moment; the stride is that buffer's vertex size.
        glBindBuffer(GL_ARRAY_BUFFER, stream.buffer->getVBO());
        glVertexAttribPointer(static_cast<GLuint>(attribute.semantic), attribute.size,
                              static_cast<GLenum>(attribute.type), attribute.normalize ? GL_TRUE : GL_FALSE,
                              stream.buffer->getSizePerVertex(),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(attribute.offset)));
    }
}

} // namespace engine
