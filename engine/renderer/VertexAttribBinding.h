#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/VertexBuffer.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <string>

namespace engine
{

/// How a material pass feeds a mesh's buffers to its program: the vertex
/// and index buffer (retained) and a pointer set-up per attribute.
///
/// Where vertex-array objects are supported the set-up is recorded once in a
/// vertex-array object of its own (re-recorded after a change) and binding
/// is one call; otherwise each bind binds the buffers and sets the pointers.
/// Needs the current GL context. Engine thread only.
class VertexAttribBinding : public Ref
{
public:
    /// Autoreleased; null (with a log line) without a vertex buffer or program.
    /// `indices` may be null.
    static VertexAttribBinding* create(VertexBuffer* vertices, IndexBuffer* indices, GLProgram* program);

    ~VertexAttribBinding() override;

    /// Reads the named program input from the vertex buffer at byte `offset`
    /// of each vertex (stride: the buffer's vertex size). Names the program
    /// lacks change nothing.
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                intptr_t offset);

    /// Makes the buffers and pointers current for a draw.
    void bind();
    /// Leaves no buffer (or vertex-array object) of this binding bound.
    void unbind();

    /// Bit i set: attribute i is read.
    uint32_t getVertexAttribsFlags() const { return m_vertexAttribsFlags; }
    GLuint getVAO() const { return m_vao; }

private:
    VertexAttribBinding() = default;
    void bindBuffersAndPointers();
    void releaseVAO();

    RefPtr<VertexBuffer> m_vertices;
    RefPtr<IndexBuffer> m_indices;
    RefPtr<GLProgram> m_program;
    std::map<std::string, VertexAttribValue> m_attributes;
    uint32_t m_vertexAttribsFlags = 0;
    GLuint m_vao = 0;
    bool m_vaoDirty = true;
};

} // namespace engine
