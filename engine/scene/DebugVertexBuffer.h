#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine
{

class Renderer;

/// One vertex of the debug drawings: position and colour, 28 bytes.
struct DebugVertex
{
    float x, y, z;
    float r, g, b, a;
};

/// The vertex list both debug drawers (physics and navigation) fill, and the GL buffer it is drawn from with
/// the position-colour program. Engine thread only; GL calls only inside a render pass.
class DebugVertexBuffer
{
public:
    DebugVertexBuffer() = default;
    ~DebugVertexBuffer();
    DebugVertexBuffer(const DebugVertexBuffer&) = delete;
    DebugVertexBuffer& operator=(const DebugVertexBuffer&) = delete;

    void add(const DebugVertex& vertex)
    {
        m_vertices.push_back(vertex);
        m_dirty = true;
    }
    void clear()
    {
        m_vertices.clear();
        m_dirty = true;
    }
    size_t size() const { return m_vertices.size(); }
    const std::vector<DebugVertex>& vertices() const { return m_vertices; }

    /// Makes the program current with the pass's built-in uniforms (identity model-view), binds the buffer
    /// (uploading the list with `usage` when it changed) and points the two attributes at it. False when
    /// there is nothing to draw or no program.
    bool bind(uint32_t usage);
    /// Unbinds the buffer.
    void unbind();

private:
    std::vector<DebugVertex> m_vertices;
    uint32_t m_buffer = 0;
    bool m_dirty = true;
};

} // namespace engine
