#pragma once

#include "engine/core/Rect.h"
#include "engine/renderer/TrianglesCommand.h"

#include <string>
#include <vector>

namespace engine
{

struct V3F_C4B_T2F_Quad;

/// The triangles a sprite draws: normally its own quad (4 vertices, 6
/// indices, borrowed), or arrays of its own after a copy.
class PolygonInfo
{
public:
    PolygonInfo() = default;
    /// Deep copy: the copy owns its vertices and indices.
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo() = default;

    /// Points the triangles at `quad` (borrowed) with the shared quad indices
    /// 0, 1, 2, 3, 2, 1, dropping arrays it owned.
    void setQuad(V3F_C4B_T2F_Quad* quad);

    ssize_t getVertCount() const { return triangles.vertCount; }

    /// In pixels.
    Rect rect;
    std::string filename;
    TrianglesCommand::Triangles triangles;
    bool isVertsOwner = false;

private:
    // What `triangles` points at when isVertsOwner.
    std::vector<V3F_C4B_T2F> m_ownedVerts;
    std::vector<unsigned short> m_ownedIndices;
};

} // namespace engine
