/*
 * Collects Recast/Detour debug geometry through the duDebugDraw interface and draws it later on
 * the render path. begin, vertex and end append vertices to one shared buffer and record each
 * primitive as a start and end range, together with its GL type, depth-write flag and size. draw
 * queues a custom command, and when the renderer runs that command it calls drawImplement, which
 * binds the buffer and issues one glDrawArrays per range. Recorded geometry stays until clear, so
 * the caller clears before recording a new frame.
 */
#include "engine/scene/navmesh/NavMeshDebugDraw.h"

#include "engine/renderer/RenderContext.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace engine
{

namespace
{
constexpr float kByteToUnit = 1.0f / 255.0f;
// The custom command is drawn as 3D: with depth, in the 3D queues.
constexpr uint32_t kFlags3D = 8;
} // namespace

NavMeshDebugDraw::NavMeshDebugDraw()
{
    // The lambda captures this, so running the queued command calls back into this object's
    // drawImplement.
    m_customCommand.func = [this] { drawImplement(); };
}

void NavMeshDebugDraw::begin(duDebugDrawPrimitives prim, float size)
{
    // A second begin without end is ignored, and its vertices join the primitive that is already
    // open.
    if (m_open)
        return;
    uint32_t type = GL_POINTS;
    if (prim == DU_DRAW_LINES)
        type = GL_LINES;
    else if (prim == DU_DRAW_TRIS)
        type = GL_TRIANGLES;
    // start and end both begin at the current buffer size. The depth mask is taken now, so a
    // depthMask call made between begin and end only applies to the next primitive.
    m_current = Primitive{type, m_currentDepthMask, uint16_t(m_buffer.size()), uint16_t(m_buffer.size()), size};
    m_open = true;
}

void NavMeshDebugDraw::vertex(const float x, const float y, const float z, unsigned int color)
{
    // Vertices sent outside a begin/end pair are dropped.
    if (!m_open)
        return;
    // The packed colour is split byte by byte, low byte first, and each byte is scaled to 0..1.
    // Example: 0xFF0000FF gives (1, 0, 0, 1).
    m_buffer.add(DebugVertex{x, y, z, float(color & 0xFF) * kByteToUnit, float((color >> 8) & 0xFF) * kByteToUnit,
                             float((color >> 16) & 0xFF) * kByteToUnit, float((color >> 24) & 0xFF) * kByteToUnit});
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color)
{
    vertex(pos[0], pos[1], pos[2], color);
}

// Texture coordinates are ignored because texture() does nothing, and the vertex is recorded with
// position and colour only.
void NavMeshDebugDraw::vertex(const float* pos, unsigned int color, const float*)
{
    vertex(pos[0], pos[1], pos[2], color);
}

void NavMeshDebugDraw::vertex(const float x, const float y, const float z, unsigned int color, const float, const float)
{
    vertex(x, y, z, color);
}

void NavMeshDebugDraw::end()
{
    if (!m_open)
        return;
    // Primitives address their vertices with 16-bit indices.
    m_current.end = uint16_t(std::min<size_t>(m_buffer.size(), 0xFFFF));
    m_primitives.push_back(m_current);
    m_open = false;
}

// Without this between frames the buffer and primitive list keep growing and earlier geometry is
// drawn again.
void NavMeshDebugDraw::clear()
{
    m_buffer.clear();
    m_primitives.clear();
    m_open = false;
}

void NavMeshDebugDraw::draw(Renderer* renderer)
{
    if (!renderer || m_primitives.empty())
        return;
    // The identity transform draws the vertices exactly as recorded.
    m_customCommand.init(0.0f, Mat4::IDENTITY, kFlags3D);
    renderer->addCommand(&m_customCommand);
}

void NavMeshDebugDraw::drawImplement()
{
    // If the buffer cannot be bound, nothing is drawn for this frame.
    if (!m_buffer.bind(GL_STATIC_DRAW))
        return;
    // The state block is created on the first draw, on the render path, and reused after that.
    if (!m_stateBlock)
        m_stateBlock.reset(RenderState::StateBlock::create());
    RenderState::StateBlock* block = m_stateBlock.get();
    Renderer* renderer = RenderContext::current().renderer;
    for (const Primitive& primitive : m_primitives)
    {
        // Ranges with no vertices are skipped.
        if (primitive.end <= primitive.start)
            continue;
        if (block)
        {
            block->setDepthWrite(primitive.depthMask);
            block->bind();
        }
        if (primitive.type == GL_LINES)
            glLineWidth(primitive.size);
        const GLsizei count = primitive.end - primitive.start;
        glDrawArrays(primitive.type, primitive.start, count);
        if (renderer)
        {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(count);
        }
    }
    // Back to the default states for whatever draws next.
    RenderState::StateBlock::restore(0);
    m_buffer.unbind();
}

} // namespace engine
