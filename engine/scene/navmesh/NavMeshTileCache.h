#pragma once

#include "engine/core/Vec3.h"
#include "engine/scene/navmesh/NavMesh.h"

#include <memory>
#include <vector>

class rcContext;
struct rcConfig;
struct rcHeightfieldLayer;
class dtNavMesh;
class dtTileCache;
struct dtTileCacheAlloc;
struct dtTileCacheCompressor;
struct dtTileCacheMeshProcess;

namespace engine
{

/// The compressed layers of a tiled navigation mesh, from which tiles are rebuilt when obstacles come and go.
/// Built by rasterising walkable polygons; owns the library's tile cache and the helpers it calls back.
/// Engine thread only.
class NavMeshTileCache
{
public:
    ~NavMeshTileCache();

    /// Rasterises the polygons (convex, any vertex count from 3) tile by tile into layers and builds every
    /// tile of a new mesh from them. Null, with a log line, when the input or the library refuses.
    static std::unique_ptr<NavMeshTileCache> build(const std::vector<Vec3>& vertices,
                                                   const std::vector<std::vector<int>>& polygons,
                                                   const NavMesh::BuildSettings& settings);

    dtTileCache* getTileCache() const { return m_tileCache; }
    /// The mesh the layers were built into; its owner frees it with dtFreeNavMesh.
    dtNavMesh* releaseNavMesh();

private:
    NavMeshTileCache();
    bool buildLayers(const std::vector<float>& vertices, const std::vector<int>& triangles,
                     const NavMesh::BuildSettings& settings);
    /// The empty mesh the cache builds tiles into, `tileEdge` world units a tile from `origin`.
    bool createNavMesh(const float* origin, float tileEdge, int tilesWide, int tilesHigh);
    /// The level's triangles and the walkable area of each, for rasterising tiles.
    struct TileInput
    {
        const std::vector<float>& vertices;
        const std::vector<int>& triangles;
        const std::vector<unsigned char>& areas;
    };
    /// Rasterises one tile (`tile` holds its bounds) and files its layers in the cache.
    bool addTileLayers(rcContext& context, const rcConfig& tile, const TileInput& input, int tx, int ty);
    /// Compresses one layer of tile tx, ty into the cache.
    bool addLayer(const rcHeightfieldLayer& layer, int tx, int ty, int index);

    std::unique_ptr<dtTileCacheAlloc> m_alloc;
    std::unique_ptr<dtTileCacheCompressor> m_compressor;
    std::unique_ptr<dtTileCacheMeshProcess> m_meshProcess;
    dtTileCache* m_tileCache = nullptr;
    dtNavMesh* m_navMesh = nullptr;
};

} // namespace engine
