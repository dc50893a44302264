#pragma once

#include "engine/core/Ref.h"

#include <GLES2/gl2.h>

namespace engine
{

/// A GL element array buffer of 16- or 32-bit indices, for meshes and
/// primitives.
///
/// Owns its GL buffer (deleted with the object); needs the current GL
/// context for creation, updates and destruction. Engine thread only.
class IndexBuffer : public Ref
{
public:
    enum class IndexType : int
    {
        INDEX_TYPE_SHORT_16 = 0,
        INDEX_TYPE_UINT_32 = 1,
    };

    /// Room for `number` indices of `type`, uninitialised; autoreleased.
    /// Null (with a log line) for a non-positive number and when GL refuses
    /// the storage (too large, out of memory).
    static IndexBuffer* create(IndexType type, int number, GLenum usage = GL_STATIC_DRAW);

    ~IndexBuffer() override;

    /// Writes `count` indices from `indices` starting at index `begin`.
    /// False, with a log line and nothing written, when they do not fit.
    bool updateIndices(const void* indices, int count, int begin);

    GLuint getVBO() const { return m_vbo; }
    /// 0 for 16-bit indices, other values for 32-bit ones.
    IndexType getType() const { return m_type; }
    /// Bytes per index: 4 for 32-bit indices, else 2.
    int getSizePerIndex() const { return m_type == IndexType::INDEX_TYPE_SHORT_16 ? 2 : 4; }
    int getIndexNumber() const { return m_indexNumber; }

private:
    IndexBuffer() = default;
    bool init(IndexType type, int number, GLenum usage);

    GLuint m_vbo = 0;
    IndexType m_type = IndexType::INDEX_TYPE_SHORT_16;
    int m_indexNumber = 0;
};

} // namespace engine
