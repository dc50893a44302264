#pragma once

#include "engine/core/BlendFunc.h"
#include "engine/core/Color4F.h"
#include "engine/core/Vec2.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/VertexFormats.h"
#include "engine/scene/Node.h"

#include <GLES2/gl2.h>

namespace engine
{

/// Accumulates filled and outlined polygons as coloured triangles and draws
/// them all with one custom command (one glDrawArrays) per frame.
///
/// The triangles live in CPU memory; the GL buffer is refreshed, whole
/// capacity at once, only on frames after a change. Outlines are bands of
/// the border width on either side of each edge, mitred at the corners.
/// Engine thread only.
class DrawNode : public Node
{
public:
    static constexpr int DEFAULT_CAPACITY = 512;

    static DrawNode* create();

    ~DrawNode() override;

    /// Capacity 512, GL buffers made, dirty. Does not run Node's init.
    bool init() override;

    /// Room for `count` more vertices: when they do not fit, the capacity
    /// grows by the larger of itself and `count`. False, with the array as it
    /// was, when the memory cannot be had.
    bool ensureCapacity(int count);

    /// Fills the polygon (a fan from the first vertex) with `fillColor`, and
    /// outlines it when `borderWidth` and the border colour's alpha are both
    /// above 0. Polygons of fewer than 3 vertices are ignored with a log line.
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    /// Empties the node; the array and its capacity stay.
    void clear();

    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    int getCapacity() const { return m_bufferCapacity; }
    int getVertexCount() const { return m_bufferCount; }
    const V2F_C4B_T2F* getVertices() const { return m_buffer; }
    bool isDirty() const { return m_dirty; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { m_blendFunc = blendFunc; }

protected:
    DrawNode();

private:
    void onDraw(const Mat4& transform, uint32_t flags);

    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    int m_bufferCapacity = 0;
    int m_bufferCount = 0;
    V2F_C4B_T2F* m_buffer = nullptr;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand m_customCommand;
    bool m_dirty = false;
    bool m_usesVAO = false;
};

} // namespace engine
