#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/VertexBuffer.h"

#include <GLES2/gl2.h>

#include <map>

namespace engine
{

/// Where one vertex attribute is read from in its vertex buffer.
struct VertexStreamAttribute
{
    bool normalize = false;
    /// Bytes from the start of a vertex.
    int offset = 0;
    /// The attribute index (GLProgram::VERTEX_ATTRIB_*).
    int semantic = 0;
    /// GL component type, e.g. GL_FLOAT.
    int type = GL_FLOAT;
    /// Components, 1 to 4.
    int size = 0;
};

/// The vertex streams of a primitive: one per attribute index, each in a
/// vertex buffer (retained). Engine thread only.
class VertexData : public Ref
{
public:
    /// An empty set of streams; autoreleased.
    static VertexData* create();

    /// Reads `attribute.semantic` from `buffer` as `attribute` says,
    /// replacing an earlier stream of that index. False, with a log line,
    /// for a null buffer or an attribute index outside 0..15.
    bool setStream(VertexBuffer* buffer, const VertexStreamAttribute& attribute);
    void removeStream(int semantic);
    int getVertexStreamCount() const { return static_cast<int>(m_streams.size()); }

    /// Enables exactly the attribute arrays of the streams (through the state
    /// cache) and points each at its buffer. Leaves the last stream's buffer
    /// bound to GL_ARRAY_BUFFER.
    void use();

private:
    struct Stream
    {
        RefPtr<VertexBuffer> buffer;
        VertexStreamAttribute attribute;
    };

    VertexData() = default;

    std::map<int, Stream> m_streams; // ascending attribute index
};

} // namespace engine
