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
    releaseVertsAndIndices();
    rect = other.rect;
    filename = other.filename;
    triangles.vertCount = other.triangles.vertCount;
    triangles.indexCount = other.triangles.indexCount;
    triangles.verts = new V3F_C4B_T2F[static_cast<size_t>(std::max<ssize_t>(other.triangles.vertCount, 0))];
    triangles.indices = new unsigned short[static_cast<size_t>(std::max<ssize_t>(other.triangles.indexCount, 0))];
    if (other.triangles.verts)
        std::copy(other.triangles.verts, other.triangles.verts + other.triangles.vertCount, triangles.verts);
    if (other.triangles.indices)
        std::copy(other.triangles.indices, other.triangles.indices + other.triangles.indexCount, triangles.indices);
    isVertsOwner = true;
    return *this;
}

PolygonInfo::~PolygonInfo()
{
    releaseVertsAndIndices();
}

void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad)
{
    releaseVertsAndIndices();
    isVertsOwner = false;
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quad);
    triangles.indices = kQuadIndices;
    triangles.vertCount = 4;
    triangles.indexCount = 6;
}

void PolygonInfo::releaseVertsAndIndices()
{
    if (isVertsOwner)
    {
        delete[] triangles.verts;
        delete[] triangles.indices;
        triangles.verts = nullptr;
        triangles.indices = nullptr;
        isVertsOwner = false;
    }
}

} // namespace engine
