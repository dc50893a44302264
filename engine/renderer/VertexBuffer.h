#pragma once

#include "engine/core/Ref.h"

#include <GLES2/gl2.h>

namespace engine
{

/// A GL array buffer of fixed-size vertices, for meshes and primitives.
///
/// Owns its GL buffer (deleted with the object); needs the current GL
/// context for creation, updates and destruction. Engine thread only.
class VertexBuffer : public Ref
{
public:
    /// Room for `vertexNumber` vertices of `sizePerVertex` bytes, uninitialised;
    /// autoreleased. Null (with a log line) for non-positive sizes and when GL
    /// refuses the storage (too large, out of memory).
    static VertexBuffer* create(int sizePerVertex, int vertexNumber, GLenum usage = GL_STATIC_DRAW);

    ~VertexBuffer() override;

    /// Writes `count` vertices from `vertices` starting at vertex `begin`.
    /// False, with a log line and nothing written, when they do not fit.
    bool updateVertices(const void* vertices, int count, int begin);

    GLuint getVBO() const { return m_vbo; }
    int getSizePerVertex() const { return m_sizePerVertex; }
    int getVertexNumber() const { return m_vertexNumber; }

private:
    VertexBuffer() = default;
    bool init(int sizePerVertex, int vertexNumber, GLenum usage);

    GLuint m_vbo = 0;
    int m_sizePerVertex = 0;
    int m_vertexNumber = 0;
};

} // namespace engine
