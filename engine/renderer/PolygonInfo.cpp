/*
 * Keeps a sprite's triangle list in one of two modes: borrowing a caller's quad together with one
 * shared index table, or owning deep copies of another instance's vertex and index arrays. The
 * copy constructor runs the assignment, which snapshots the source arrays into fresh vectors,
 * moves them in and then points `triangles` at them. setQuad frees any owned storage and switches
 * back to borrowing.
 */
#include "engine/renderer/PolygonInfo.h"

#include "engine/renderer/VertexFormats.h"

#include <algorithm>

namespace engine
{

namespace
{

// The quad's corners are tl, bl, tr, br: two triangles (tl, bl, tr) and (br, tr, bl).
unsigned short kQuadIndices[6] = {0, 1, 2, 3, 2, 1};

} // namespace

PolygonInfo::PolygonInfo(const PolygonInfo& other)
{
    *this = other;
}

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other)
{
    if (this == &other)
        return *this;
    rect = other.rect;
    filename = other.filename;
    // Negative counts are clamped to 0 so the vectors get a valid size; a vertCount of -1 gives an
    // empty vertex array.
    const auto vertCount = static_cast<size_t>(std::max<ssize_t>(other.triangles.vertCount, 0));
    const auto indexCount = static_cast<size_t>(std::max<ssize_t>(other.triangles.indexCount, 0));
    // Copied before assigning: `other` may point into our own arrays.
    std::vector<V3F_C4B_T2F> verts(vertCount);
    std::vector<unsigned short> indices(indexCount);
    if (other.triangles.verts)
        std::copy(other.triangles.verts, other.triangles.verts + vertCount, verts.begin());
    if (other.triangles.indices)
        std::copy(other.triangles.indices, other.triangles.indices + indexCount, indices.begin());
    m_ownedVerts = std::move(verts);
    m_ownedIndices = std::move(indices);
    // The pointers are taken after the moves, because the member vectors now hold the buffers.
    triangles.verts = m_ownedVerts.data();
    triangles.indices = m_ownedIndices.data();
    triangles.vertCount = other.triangles.vertCount;
    triangles.indexCount = other.triangles.indexCount;
    isVertsOwner = true;
    return *this;
}

void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad)
{
    // clear plus shrink_to_fit releases the buffers themselves, not only their sizes; isVertsOwner
    // false then marks `triangles` as borrowed.
    m_ownedVerts.clear();
    m_ownedVerts.shrink_to_fit();
    m_ownedIndices.clear();
    m_ownedIndices.shrink_to_fit();
    isVertsOwner = false;
    // The quad is read as four consecutive V3F_C4B_T2F vertices, so its layout must be exactly
    // four of them.
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quad);
    // Every instance in quad mode points at this one table.
    triangles.indices = kQuadIndices;
    triangles.vertCount = 4;
    triangles.indexCount = 6;
}

} // namespace engine
