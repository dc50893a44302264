/*
 * Builds a CPU-side array of coloured vertices from polygons and draws it as plain triangles with
 * one custom render command. drawPolygon appends a triangle fan for the fill and, for an outline,
 * two triangles per edge that form a band mitred at the corners. clear drops the count but keeps
 * the memory. Each change sets m_dirty, and onDraw re-uploads the whole capacity to the VBO only
 * then. Where shareable VAOs exist, the attribute bindings are recorded once in init; otherwise
 * onDraw sets them on every draw.
 */
#include "engine/scene/DrawNode.h"

#include "engine/core/Color4B.h"
#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLExtensions.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/VertexAttributes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

namespace engine
{

namespace
{

// The GL buffer size is capacity x 20 bytes and must stay an int-sized count.
constexpr int64_t kMaxVertices = std::numeric_limits<int32_t>::max() / static_cast<int64_t>(sizeof(V2F_C4B_T2F));

// Byte size of `vertices` entries, computed in size_t; the vertex counts passed in stay within
// kMaxVertices, so the result fits.
GLsizeiptr bufferBytes(int vertices)
{
    return static_cast<GLsizeiptr>(static_cast<size_t>(vertices) * sizeof(V2F_C4B_T2F));
}

// Rotates a vector 90 degrees counter-clockwise: (1, 0) becomes (0, 1).
Vec2 perpendicular(const Vec2& v)
{
    return Vec2(-v.y, v.x);
}

} // namespace

DrawNode* DrawNode::create()
{
    auto* node = new (std::nothrow) DrawNode();
    // A failed allocation passes null and false to finishCreate; init runs only on a real node.
    return finishCreate(node, node && node->init());
}

DrawNode::DrawNode() = default;

DrawNode::~DrawNode()
{
    std::free(m_buffer);
    m_buffer = nullptr;
    if (m_vbo)
    {
        glDeleteBuffers(1, &m_vbo);
        m_vbo = 0;
    }
    if (m_usesVAO && m_vao)
    {
        // The VAO is unbound before it is deleted, so no deleted VAO stays bound.
        GL::bindVAO(0);
        glext::deleteVertexArrays(1, &m_vao);
        m_vao = 0;
    }
}

bool DrawNode::init()
{
    m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));
    // With capacity and count both 0, this grows the array to exactly 512 vertices (0 + max(0,
    // 512)); the GL buffers below are sized from it.
    if (!ensureCapacity(DEFAULT_CAPACITY))
        return false;

    Configuration* configuration = Configuration::getInstance();
    // Without a Configuration instance, the non-VAO path is used.
    m_usesVAO = configuration && configuration->supportsShareableVAO();
    if (m_usesVAO)
    {
        glext::genVertexArrays(1, &m_vao);
        GL::bindVAO(m_vao);
        glGenBuffers(1, &m_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, bufferBytes(m_bufferCapacity), m_buffer, GL_STREAM_DRAW);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        // The VBO is still bound here, so the VAO records these attribute pointers and onDraw only
        // has to bind the VAO.
        pointV2F_C4B_T2FAttributes();
        GL::bindVAO(0);
    }
    else
    {
        glGenBuffers(1, &m_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, bufferBytes(m_bufferCapacity), m_buffer, GL_STREAM_DRAW);
    }
    // Leaves no array buffer bound for the GL code that follows.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_dirty = true;
    return true;
}

bool DrawNode::ensureCapacity(int count)
{
    // A negative request is refused without touching the array.
    if (count < 0)
        return false;
    // Summed in 64 bits, so m_bufferCount + count cannot overflow int.
    if (static_cast<int64_t>(m_bufferCount) + count <= m_bufferCapacity)
        return true;
    // Example: capacity 512 with 500 used and count 30 grows to 1024; count 2000 grows to 2512
    // instead. Since the growth is at least count and m_bufferCount never exceeds the capacity,
    // the new capacity always holds m_bufferCount + count.
    const int64_t capacity = static_cast<int64_t>(m_bufferCapacity) + std::max(m_bufferCapacity, count);
    if (capacity > kMaxVertices)
    {
        logError("DrawNode: %d more vertices refused (capacity %d, at most %lld)", count, m_bufferCapacity,
                 static_cast<long long>(kMaxVertices));
        return false;
    }
    auto* grown =
        static_cast<V2F_C4B_T2F*>(std::realloc(m_buffer, static_cast<size_t>(capacity) * sizeof(V2F_C4B_T2F)));
    // When realloc fails it leaves the old block in place, and m_buffer still points to it.
    if (!grown)
    {
        logError("DrawNode: out of memory growing to %lld vertices", static_cast<long long>(capacity));
        return false;
    }
    m_buffer = grown;
    m_bufferCapacity = static_cast<int>(capacity);
    return true;
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    if (!vertices || count < 3)
    {
        logWarning("DrawNode: polygon of %d vertices ignored (at least 3 needed)", vertices ? count : 0);
        return;
    }
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // A fan of n vertices is n - 2 triangles, and an outline adds 2 per edge. For an outlined
    // square: 2 + 8 = 10 triangles, 30 vertices.
    const int64_t triangles = outline ? 3 * static_cast<int64_t>(count) - 2 : count - 2;
    // Checked before the cast to int, so a huge count cannot wrap into a small request.
    if (triangles * 3 > kMaxVertices || !ensureCapacity(static_cast<int>(triangles * 3)))
    {
        logError("DrawNode: polygon of %d vertices dropped", count);
        return;
    }

    // Writing starts after the existing vertices; ensureCapacity has made room for all of them.
    V2F_C4B_T2F* out = m_buffer + m_bufferCount;
    const Color4B fill(fillColor);
    for (int i = 0; i < count - 2; ++i)
    {
        *out++ = {vertices[0], fill, Tex2F()};
        *out++ = {vertices[i + 1], fill, Tex2F()};
        *out++ = {vertices[i + 2], fill, Tex2F()};
    }

    if (outline)
    {
        struct Corner
        {
            Vec2 offset;
            Vec2 normal;
        };
        std::vector<Corner> corners(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            // Neighbours wrap around: vertex 0's previous vertex is the last one, and the last
            // vertex's next is vertex 0.
            const Vec2& previous = vertices[(i - 1 + count) % count];
            const Vec2& current = vertices[i];
            const Vec2& next = vertices[(i + 1) % count];
            // a and b are the unit normals of the incoming and outgoing edges at this corner.
            Vec2 a = perpendicular(current - previous);
            a.normalize();
            Vec2 b = perpendicular(next - current);
            b.normalize();
            // The dot product in single precision, the rest in double, then
            // back to single: the mitre as it has always been computed.
            const float dot = a.x * b.x + a.y * b.y;
            // k is 1 / (1 + cos) of the angle between the normals. For a straight run, dot is 1
            // and k is 0.5, so the offset is the unit normal. At a right angle, dot is 0 and k is
            // 1, so the offset is a + b, e.g. (1, 1), which reaches the mitre corner.
            const auto k = static_cast<float>(1.0 / (static_cast<double>(dot) + 1.0));
            Vec2 offset = (a + b) * k;
            // A 180-degree turn has no mitre (k is infinite): square it off
            // along the outgoing edge's normal instead of writing NaNs.
            if (!std::isfinite(offset.x) || !std::isfinite(offset.y))
                offset = b;
            // The outgoing normal is kept for the band's texture coordinates.
            corners[static_cast<size_t>(i)] = {offset, b};
        }

        const Color4B border(borderColor);
        for (int i = 0; i < count; ++i)
        {
            // The last edge joins the last vertex back to vertex 0.
            const int j = (i + 1) % count;
            const Vec2& m = corners[static_cast<size_t>(i)].normal;
            // The corner offsets, scaled by borderWidth, push the band out on both sides; on a
            // straight edge each side lies borderWidth from the edge.
            const Vec2 offset0 = corners[static_cast<size_t>(i)].offset * borderWidth;
            const Vec2 offset1 = corners[static_cast<size_t>(j)].offset * borderWidth;
            const Vec2 inner0 = vertices[i] - offset0;
            const Vec2 inner1 = vertices[j] - offset1;
            const Vec2 outer0 = vertices[i] + offset0;
            const Vec2 outer1 = vertices[j] + offset1;
            // Band vertices carry the edge normal as texture coordinates, negated on the inner
            // side. Fill vertices carry the default Tex2F.
            const Tex2F in(-m.x, -m.y);
            const Tex2F outside(m.x, m.y);
            *out++ = {inner0, border, in};
            *out++ = {inner1, border, in};
            *out++ = {outer1, border, outside};
            *out++ = {inner0, border, in};
            *out++ = {outer0, border, outside};
            *out++ = {outer1, border, outside};
        }
    }

    // The count advances only after all vertices are written; the dirty flag makes the next onDraw
    // upload them.
    m_bufferCount += static_cast<int>(triangles * 3);
    m_dirty = true;
}

void DrawNode::clear()
{
    // Only the count is reset; the memory and the GL buffer stay, and the next draw queues nothing
    // until new polygons arrive.
    m_bufferCount = 0;
    m_dirty = true;
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // An empty node queues no command.
    if (m_bufferCount == 0 || !renderer)
        return;
    m_customCommand.init(m_globalZOrder, transform, flags);
    // The member command is reinitialised and queued on each draw. The lambda copies transform and
    // flags, so it does not depend on the caller's references.
    m_customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&m_customCommand);
}

void DrawNode::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = getGLProgram();
    if (!program)
        return;
    const RenderContext& context = RenderContext::current();
    program->use();
    program->setUniformsForBuiltins(context, transform);
    GL::blendFunc(m_blendFunc.src, m_blendFunc.dst);

    // Uploads only after a change. The whole capacity goes up, so a grown array also resizes the
    // GL buffer.
    if (m_dirty)
    {
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, bufferBytes(m_bufferCapacity), m_buffer, GL_STREAM_DRAW);
        m_dirty = false;
    }
    if (m_usesVAO)
    {
        GL::bindVAO(m_vao);
    }
    else
    {
        // Without a VAO, the attribute state is set on every draw.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        pointV2F_C4B_T2FAttributes();
    }
    // Only the filled part of the buffer is drawn, not the whole capacity.
    glDrawArrays(GL_TRIANGLES, 0, m_bufferCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (m_usesVAO)
        GL::bindVAO(0);

    // Statistics are counted only when the context has a renderer.
    if (context.renderer)
    {
        context.renderer->addDrawnBatches(1);
        context.renderer->addDrawnVertices(m_bufferCount);
    }
}

} // namespace engine
