#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/VertexData.h"

#include <GLES2/gl2.h>

namespace engine
{

/// Geometry drawn in one call: vertex streams, optional indices, a range and
/// a primitive type. Holds its vertex data and index buffer (retained).
/// Engine thread only.
class Primitive : public Ref
{
public:
    /// `indices` may be null (glDrawArrays); `type` is a GL primitive such as
    /// GL_TRIANGLES. Autoreleased; null without vertex data.
    static Primitive* create(VertexData* vertices, IndexBuffer* indices, GLenum type);

    /// Draws `count` vertices (or indices) from `start`: through the index
    /// buffer when there is one, else straight from the streams. Leaves no
    /// buffer bound.
    void draw();

    /// First vertex, or first index with an index buffer.
    void setStart(int start) { m_start = start; }
    int getStart() const { return m_start; }
    void setCount(int count) { m_count = count; }
    int getCount() const { return m_count; }
    GLenum getType() const { return m_type; }
    VertexData* getVertexData() const { return m_verts.get(); }
    IndexBuffer* getIndexData() const { return m_indices.get(); }

private:
    Primitive() = default;

    RefPtr<VertexData> m_verts;
    RefPtr<IndexBuffer> m_indices;
    int m_start = 0;
    int m_count = 0;
    GLenum m_type = GL_POINTS;
};

} // namespace engine
