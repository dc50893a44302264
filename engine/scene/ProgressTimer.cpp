/*
 * Draws a sprite's texture clipped to a percentage, either as a clockwise radial sweep (a triangle
 * fan) or as a growing bar (a four-vertex strip). Every setter that affects the shape runs through
 * updateProgress, which calls updateRadial or updateBar to refill a malloc'd vertex list shared
 * with updateColor and onDraw. Both builders turn alpha points into quad positions and texture
 * coordinates by interpolating between the sprite's bottom-left and top-right corners. draw only
 * queues a custom command, and onDraw later feeds the list to GL straight from client memory. When
 * no list exists, nothing is drawn.
 */
#include "engine/scene/ProgressTimer.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/VertexAttributes.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

namespace engine
{

namespace
{

// Count of square corners. The radial search runs indices 0 to 4 inclusive, which gives five edges
// because the top edge is split in two.
constexpr int kMaxBoundaryIndex = 4;

// The unit square's corners clockwise from the top right, packed two bits
// each (x the high bit, y the low one).
Vec2 boundaryTexCoord(int index)
{
    // Out-of-range indices, including 4 itself, fall back to the origin. Callers reduce modulo
    // kMaxBoundaryIndex first.
    if (index < 0 || index >= kMaxBoundaryIndex)
        return Vec2(0, 0);
    constexpr unsigned kBits = 0x4B;
    return Vec2(static_cast<float>((kBits >> (2 * index + 1)) & 1u), static_cast<float>((kBits >> (2 * index)) & 1u));
}

} // namespace

// initWithSprite always returns true, so the failure branch is reached only when the allocation
// fails.
ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    auto* timer = new (std::nothrow) ProgressTimer();
    if (timer && timer->initWithSprite(sprite))
    {
        return finishCreate(timer, true);
    }
    if (!timer)
        logError("ProgressTimer: out of memory");
    delete timer;
    return nullptr;
}

ProgressTimer::~ProgressTimer()
{
    freeVertexData();
}

bool ProgressTimer::initWithSprite(Sprite* sprite)
{
    // On a re-init with a nonzero percentage, the shape is rebuilt at 0 before the list is dropped
    // below.
    if (m_percentage != 0.0f)
    {
        m_percentage = 0.0f;
        updateProgress();
    }
    freeVertexData();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_type = Type::RADIAL;
    setMidpoint(Vec2(0.5f, 0.5f));
    m_barChangeRate = Vec2(1, 1);
    // The list has just been freed, so setSprite does not rebuild. Nothing is drawn until the
    // first setPercentage with a new value.
    setSprite(sprite);
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

void ProgressTimer::setType(Type type)
{
    if (type == m_type)
        return;
    // draw skips a node without a list, so the new type shows only after the next percentage
    // change builds one.
    freeVertexData();
    m_type = type;
}

void ProgressTimer::setPercentage(float percentage)
{
    // The unclamped argument is compared: 150 twice rebuilds twice.
    if (m_percentage == percentage)
        return;
    // For example, -5 is stored as 0 and 250 as 100.
    m_percentage = std::clamp(percentage, 0.0f, 100.0f);
    updateProgress();
}

void ProgressTimer::setSprite(Sprite* sprite)
{
    if (sprite == m_sprite.get())
        return;
    // The RefPtr takes the new sprite and releases the old one. The content size follows the
    // sprite, or becomes zero for null.
    m_sprite.reset(sprite);
    setContentSize(sprite ? sprite->getContentSize() : Size());
    // The vertices are rebuilt only when a list already existed, so a node that never had a
    // percentage set stays empty.
    if (m_vertexData)
    {
        freeVertexData();
        updateProgress();
    }
}

void ProgressTimer::setMidpoint(const Vec2& point)
{
    m_midpoint = Vec2(std::clamp(point.x, 0.0f, 1.0f), std::clamp(point.y, 0.0f, 1.0f));
}

uint8_t ProgressTimer::getOpacity() const
{
    return m_sprite ? m_sprite->getOpacity() : Node::getOpacity();
}

void ProgressTimer::setOpacity(uint8_t opacity)
{
    // The colour is read back from the sprite's quad afterwards, so the vertices pick up whatever
    // the sprite then holds.
    if (m_sprite)
        m_sprite->setOpacity(opacity);
    updateColor();
}

const Color3B& ProgressTimer::getColor() const
{
    return m_sprite ? m_sprite->getColor() : Node::getColor();
}

void ProgressTimer::setColor(const Color3B& color)
{
    if (m_sprite)
        m_sprite->setColor(color);
    updateColor();
}

void ProgressTimer::updateColor()
{
    if (!m_sprite || !m_vertexData)
        return;
    // Every vertex takes the sprite quad's top-left colour, so per-corner colours on the sprite
    // are not kept.
    const Color4B color = m_sprite->getQuad().tl.colors;
    for (int i = 0; i < m_vertexDataCount; ++i)
        m_vertexData[i].colors = color;
}

void ProgressTimer::updateProgress()
{
    switch (m_type)
    {
    case Type::RADIAL:
        updateRadial();
        break;
    case Type::BAR:
        updateBar();
        break;
    }
}

// This is a per-axis lerp between the quad's bottom-left and top-right corners. With bl (0, 0), tr
// (100, 50) and alpha (0.5, 0.5), the result is (50, 25).
Vec2 ProgressTimer::vertexFromAlphaPoint(const Vec2& alpha) const
{
    if (!m_sprite)
        return Vec2(0, 0);
    const V3F_C4B_T2F_Quad& quad = m_sprite->getQuad();
    const Vec2 min(quad.bl.vertices.x, quad.bl.vertices.y);
    const Vec2 max(quad.tr.vertices.x, quad.tr.vertices.y);
    return Vec2(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

Tex2F ProgressTimer::textureCoordFromAlphaPoint(Vec2 alpha) const
{
    if (!m_sprite)
        return Tex2F(0, 0);
    const V3F_C4B_T2F_Quad& quad = m_sprite->getQuad();
    const Tex2F& min = quad.bl.texCoords;
    const Tex2F& max = quad.tr.texCoords;
    // A frame stored rotated in its atlas runs x along v and y along u.
    if (m_sprite->isTextureRectRotated())
        std::swap(alpha.x, alpha.y);
    return Tex2F(min.u * (1.0f - alpha.x) + max.u * alpha.x, min.v * (1.0f - alpha.y) + max.v * alpha.y);
}

void ProgressTimer::freeVertexData()
{
    std::free(m_vertexData);
    m_vertexData = nullptr;
    m_vertexDataCount = 0;
}

// Callers invoke this only when no list is held. On failure the list stays null, so draw and
// onDraw skip the node.
bool ProgressTimer::allocateVertexData(int count)
{
    m_vertexData = static_cast<V2F_C4B_T2F*>(std::malloc(static_cast<size_t>(count) * sizeof(V2F_C4B_T2F)));
    if (!m_vertexData)
    {
        logError("ProgressTimer: out of memory for %d vertices; progress not shown", count);
        m_vertexDataCount = 0;
        return false;
    }
    m_vertexDataCount = count;
    return true;
}

// Builds a fan made of the midpoint, the top point above it, each square corner the sweep has
// fully passed, and the point where the sweep ray leaves the square.
void ProgressTimer::updateRadial()
{
    if (!m_sprite)
        return;
    const float alpha = m_percentage / 100.0f;
    // This is a full turn in radians times the remaining fraction. For example, percentage 25
    // gives about 4.712, and 0 gives a full turn.
    const float angle = 6.2831855f * (1.0f - alpha);
    const Vec2 topMid(m_midpoint.x, 1.0f);
    const Vec2 percentagePt = topMid.rotateByAngle(m_midpoint, angle);

    int index = 0;
    Vec2 hit;
    // At 0 and 100 the rotated point coincides with topMid, so the ray cannot tell start from end.
    // Index 0 gives a degenerate three-vertex fan, and index 4 closes the full circle back at
    // topMid.
    if (alpha == 0.0f)
    {
        hit = topMid;
        index = 0;
    }
    else if (alpha == 1.0f)
    {
        hit = topMid;
        index = 4;
    }
    else
    {
        // Keeps the edge whose intersection lies nearest the midpoint along the ray. t is measured
        // in units of the midpoint-to-percentagePt distance.
        float minT = std::numeric_limits<float>::max();
        for (int i = 0; i <= kMaxBoundaryIndex; ++i)
        {
            const int previous = (i + kMaxBoundaryIndex - 1) % kMaxBoundaryIndex;
            Vec2 edgeA = boundaryTexCoord(i % kMaxBoundaryIndex);
            Vec2 edgeB = boundaryTexCoord(previous);
            // The top edge is split at 12 o'clock into edges 0 and 4.
            const float f = 1.0f - m_midpoint.x;
            // f = 1 - midpoint.x makes the lerp between the top corners land at x = midpoint.x.
            // With midpoint (0.3, 0.5), edge 0 runs from the top-right corner to (0.3, 1), and
            // edge 4 runs from (0.3, 1) to the top-left corner.
            if (i == 0)
                edgeB = edgeA * (1.0f - f) + edgeB * f;
            else if (i == 4)
                edgeA = edgeA * (1.0f - f) + edgeB * f;

            float s = 0.0f;
            float t = 0.0f;
            if (Vec2::isLineIntersect(edgeA, edgeB, m_midpoint, percentagePt, &s, &t))
            {
                // The two half-edges only accept hits within their own segment. Otherwise a ray
                // hitting the other half of the top would count twice.
                if ((i == 0 || i == 4) && !(s >= 0.0f && s <= 1.0f))
                    continue;
                // A negative t lies behind the midpoint, on the opposite side of the sweep.
                if (t >= 0.0f && t < minT)
                {
                    minT = t;
                    index = i;
                }
            }
        }
        hit = m_midpoint + (percentagePt - m_midpoint) * minT;
    }

    // The count is the midpoint plus topMid, plus index passed corners, plus the hit. For example,
    // a hit on edge 2 needs 5 vertices, and index 4 needs 7.
    const int needed = index + 3;
    bool rebuild = false;
    if (m_vertexDataCount != needed)
    {
        rebuild = true;
        freeVertexData();
    }
    if (!m_vertexData)
    {
        rebuild = true;
        if (!allocateVertexData(needed))
            return;
    }
    updateColor();

    // When the count is unchanged, the fixed vertices are kept and only the moving last vertex is
    // rewritten.
    if (rebuild)
    {
        m_vertexData[0].vertices = vertexFromAlphaPoint(m_midpoint);
        m_vertexData[0].texCoords = textureCoordFromAlphaPoint(m_midpoint);
        m_vertexData[1].vertices = vertexFromAlphaPoint(topMid);
        m_vertexData[1].texCoords = textureCoordFromAlphaPoint(topMid);
        for (int i = 0; i < index; ++i)
        {
            const Vec2 corner = boundaryTexCoord(i);
            m_vertexData[i + 2].vertices = vertexFromAlphaPoint(corner);
            m_vertexData[i + 2].texCoords = textureCoordFromAlphaPoint(corner);
        }
    }
    // The last vertex is the sweep's leading point.
    V2F_C4B_T2F& last = m_vertexData[m_vertexDataCount - 1];
    last.vertices = vertexFromAlphaPoint(hit);
    last.texCoords = textureCoordFromAlphaPoint(hit);
}

void ProgressTimer::updateBar()
{
    if (!m_sprite)
        return;
    const float alpha = m_percentage / 100.0f;
    // Per axis, this is half the bar's extent. With change rate (1, 0), percentage 50 and midpoint
    // (0, 0.5), the offset is (0.25, 0.5), giving min (-0.25, 0) and max (0.25, 1). The x shift
    // then yields a left-anchored bar 0.5 wide and full height.
    const Vec2 offset = Vec2((1.0f - m_barChangeRate.x) + alpha * m_barChangeRate.x,
                             (1.0f - m_barChangeRate.y) + alpha * m_barChangeRate.y) *
                        0.5f;
    Vec2 min = m_midpoint - offset;
    Vec2 max = m_midpoint + offset;
    // Shift, not cut, the bar back inside the sprite.
    if (min.x < 0.0f)
    {
        max.x += -min.x;
        min.x = 0.0f;
    }
    if (max.x > 1.0f)
    {
        min.x -= max.x - 1.0f;
        max.x = 1.0f;
    }
    if (min.y < 0.0f)
    {
        max.y += -min.y;
        min.y = 0.0f;
    }
    if (max.y > 1.0f)
    {
        min.y -= max.y - 1.0f;
        max.y = 1.0f;
    }

    if (!m_vertexData && !allocateVertexData(4))
        return;
    // The order is top-left, bottom-left, top-right, bottom-right, which makes the strip form two
    // triangles covering the rectangle.
    const Vec2 corners[4] = {Vec2(min.x, max.y), Vec2(min.x, min.y), Vec2(max.x, max.y), Vec2(max.x, min.y)};
    for (int i = 0; i < 4; ++i)
    {
        m_vertexData[i].vertices = vertexFromAlphaPoint(corners[i]);
        m_vertexData[i].texCoords = textureCoordFromAlphaPoint(corners[i]);
    }
    updateColor();
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!m_vertexData || !m_sprite || !renderer)
        return;
    m_customCommand.init(m_globalZOrder, transform, flags);
    // The transform is captured by value because the command runs after this call returns.
    m_customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&m_customCommand);
}

void ProgressTimer::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = getGLProgram();
    if (!program || !m_vertexData || !m_sprite)
        return;
    const RenderContext& context = RenderContext::current();
    program->use();
    program->setUniformsForBuiltins(context, transform);
    const BlendFunc& blend = m_sprite->getBlendFunc();
    GL::blendFunc(blend.src, blend.dst);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    Texture2D* texture = m_sprite->getTexture();
    GL::bindTexture2D(texture ? texture->getName() : 0);

    // Unbinding the array buffer makes the attribute pointers below read from m_vertexData in
    // client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const auto* base = reinterpret_cast<const char*>(m_vertexData);
    const GLsizei stride = sizeof(V2F_C4B_T2F);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride, base);
    // These byte offsets must match the layout of V2F_C4B_T2F.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride, base + 12);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 8);

    // The primitive must match the builder's vertex order: fan for radial, strip for bar.
    const GLenum mode = m_type == Type::RADIAL ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP;
    glDrawArrays(mode, 0, m_vertexDataCount);
    if (context.renderer)
    {
        context.renderer->addDrawnBatches(1);
        context.renderer->addDrawnVertices(m_vertexDataCount);
    }
}

} // namespace engine
