#pragma once

#include "engine/core/Mat4.h"

#include <cstdint>

namespace engine
{

/// What a node hands the renderer in its draw: filled during the visit,
/// drawn later in the render pass by its type.
///
/// Commands are owned by whoever submits them (usually a member of the node)
/// and must stay alive and unchanged until the render pass that draws them
/// has ended; the renderer keeps only pointers.
class RenderCommand
{
public:
    enum class Type : int32_t
    {
        UNSET_COMMAND = 0,
        QUAD_COMMAND = 1,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
        TRIANGLES_COMMAND = 7,
    };

    /// Draw flag: the command is depth-sorted as 3D.
    static constexpr uint32_t FLAGS_RENDER_AS_3D = 1u << 3;

    RenderCommand() = default;
    virtual ~RenderCommand() = default;

    /// Stores the global order. With FLAGS_RENDER_AS_3D the command becomes
    /// 3D and takes its depth from the camera being visited (kept as it was
    /// when none is); otherwise it is 2D with depth 0.
    void init(float globalOrder, const Mat4& modelView, uint32_t flags);

    Type getType() const { return m_type; }
    float getGlobalOrder() const { return m_globalOrder; }
    /// Only 3D commands at global order 0 use it: transparent or opaque queue.
    bool isTransparent() const { return m_isTransparent; }
    void setTransparent(bool transparent) { m_isTransparent = transparent; }
    /// The renderer draws such a command on its own.
    bool isSkipBatching() const { return m_skipBatching; }
    void setSkipBatching(bool skip) { m_skipBatching = skip; }
    bool is3D() const { return m_is3D; }
    void set3D(bool is3D) { m_is3D = is3D; }
    /// Depth in the visiting camera's view; sorts transparent 3D commands.
    float getDepth() const { return m_depth; }

protected:
    Type m_type = Type::UNSET_COMMAND;
    float m_globalOrder = 0.0f;
    bool m_isTransparent = true;
    bool m_skipBatching = false;
    bool m_is3D = false;
    float m_depth = 0.0f;
};

} // namespace engine
