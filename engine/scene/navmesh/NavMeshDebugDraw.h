#pragma once

#include "engine/core/RefPtr.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/RenderState.h"
#include "engine/scene/DebugVertexBuffer.h"

#include <DebugDraw.h>

#include <cstdint>
#include <vector>

namespace engine
{

class Renderer;

/// Collects what the navigation library draws (points, lines, triangles) and submits it as one custom command
/// that draws each primitive with its own depth-write flag and line width.
class NavMeshDebugDraw : public duDebugDraw
{
public:
    struct Primitive
    {
        uint32_t type;
        bool depthMask;
        uint16_t start;
        uint16_t end;
        float size;
    };

    NavMeshDebugDraw();
    ~NavMeshDebugDraw() override = default;

    void depthMask(bool state) override { m_currentDepthMask = state; }
    void texture(bool) override {}
    void begin(duDebugDrawPrimitives prim, float size = 1.0f) override;
    void vertex(const float* pos, unsigned int color) override;
    void vertex(const float x, const float y, const float z, unsigned int color) override;
    void vertex(const float* pos, unsigned int color, const float* uv) override;
    void vertex(const float x, const float y, const float z, unsigned int color, const float u, const float v) override;
    void end() override;

    /// Submits what was drawn since the last `clear`; nothing when nothing was.
    void draw(Renderer* renderer);
    void clear();
    const std::vector<Primitive>& getPrimitives() const { return m_primitives; }
    size_t getVertexCount() const { return m_buffer.size(); }

private:
    void drawImplement();

    DebugVertexBuffer m_buffer;
    std::vector<Primitive> m_primitives;
    Primitive m_current{};
    bool m_open = false;
    bool m_currentDepthMask = true;
    CustomCommand m_customCommand;
    RefPtr<RenderState::StateBlock> m_stateBlock;
};

} // namespace engine
