/*
 * Builds a Detour tiled navigation mesh, together with a tile cache that can rebuild tiles around
 * obstacles, from vertices and convex polygons. build checks the input and fan-triangulates the
 * polygons. buildLayers then sizes the Recast grid, creates the nav mesh and the cache, and
 * rasterises every tile into heightfield layers through addTileLayers and addLayer. Only after all
 * layers are stored does it build the mesh tiles from the cache. The object owns both the cache
 * and the mesh; releaseNavMesh hands over the mesh, and the destructor frees the cache and
 * whatever mesh is left.
 */
#include "engine/scene/navmesh/NavMeshTileCache.h"

#include "engine/core/Log.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine
{

namespace
{

// Most ground has one walkable layer per tile; bridges and floors stacked over each other add more.
constexpr int kLayersPerTile = 4;
// Passed as maxSimplificationError to both the Recast config and the tile cache params.
constexpr float kMaxSimplificationError = 1.3f;

/// Layers are kept as they are: the meshes are small and live in memory only.
struct StoredLayerCompressor : dtTileCacheCompressor
{
    // Layers are stored uncompressed, so the largest output is the input size.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }

    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override
    {
        if (bufferSize > maxCompressedSize)
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, size_t(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }

    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override
    {
        if (compressedSize > maxBufferSize)
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, size_t(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

/// Rebuilt tiles get the same area and flags as every other polygon: only the walkable ones can be used.
struct WalkableFlagsProcess : dtTileCacheMeshProcess
{
    // Polygons in DT_TILECACHE_WALKABLE_AREA get flag 1 and all others get 0; every area is then
    // set to 0, so filters tell polygons apart by flag only.
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override
    {
        for (int i = 0; i < params->polyCount; ++i)
        {
            polyFlags[i] = polyAreas[i] == DT_TILECACHE_WALKABLE_AREA ? 1 : 0;
            polyAreas[i] = 0;
        }
    }
};

/// The heightfields of one tile, freed together.
struct TileFields
{
    // Any of these allocations can fail and leave a null pointer, which addTileLayers checks
    // before use.
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcHeightfieldLayerSet* layers = rcAllocHeightfieldLayerSet();

    ~TileFields()
    {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeHeightfieldLayerSet(layers);
    }
};

} // namespace

// The tile cache is given these pointers in init, so they live as members; the destructor body
// frees the tile cache before the members are destroyed.
NavMeshTileCache::NavMeshTileCache()
    : m_alloc(std::make_unique<dtTileCacheAlloc>()), m_compressor(std::make_unique<StoredLayerCompressor>()),
      m_meshProcess(std::make_unique<WalkableFlagsProcess>())
{
}

NavMeshTileCache::~NavMeshTileCache()
{
    dtFreeTileCache(m_tileCache);
    dtFreeNavMesh(m_navMesh);
}

// The caller takes ownership of the mesh; the destructor then passes null to dtFreeNavMesh.
dtNavMesh* NavMeshTileCache::releaseNavMesh()
{
    dtNavMesh* mesh = m_navMesh;
    m_navMesh = nullptr;
    return mesh;
}

// Returns null after logging whenever the input or any build step fails.
std::unique_ptr<NavMeshTileCache> NavMeshTileCache::build(const std::vector<Vec3>& vertices,
                                                          const std::vector<std::vector<int>>& polygons,
                                                          const NavMesh::BuildSettings& settings)
{
    if (vertices.size() < 3 || polygons.empty() || settings.cellSize <= 0.0f || settings.cellHeight <= 0.0f ||
        settings.tileSize <= 0 || settings.maxObstacles <= 0)
    {
        logError("NavMesh: a tiled mesh needs at least 3 vertices, one polygon, positive cell and tile sizes");
        return nullptr;
    }
    std::vector<float> coordinates;
    for (const Vec3& v : vertices)
        coordinates.insert(coordinates.end(), {v.x, v.y, v.z});
    std::vector<int> triangles;
    for (size_t p = 0; p < polygons.size(); ++p)
    {
        const std::vector<int>& polygon = polygons[p];
        if (polygon.size() < 3)
        {
            logError("NavMesh: polygon %zu has %zu vertices (at least 3 needed)", p, polygon.size());
            return nullptr;
        }
        for (int index : polygon)
        {
            if (index < 0 || size_t(index) >= vertices.size())
            {
                logError("NavMesh: polygon %zu names vertex %d, which does not exist", p, index);
                return nullptr;
            }
        }
        // Convex: a fan from the first vertex covers it.
        for (size_t j = 2; j < polygon.size(); ++j)
            triangles.insert(triangles.end(), {polygon[0], polygon[j - 1], polygon[j]});
    }
    std::unique_ptr<NavMeshTileCache> cache(new NavMeshTileCache());
    // On failure the unique_ptr frees the partly built cache and mesh.
    if (!cache->buildLayers(coordinates, triangles, settings))
        return nullptr;
    return cache;
}

bool NavMeshTileCache::buildLayers(const std::vector<float>& vertices, const std::vector<int>& triangles,
                                   const NavMesh::BuildSettings& settings)
{
    const int vertexCount = int(vertices.size() / 3);
    const int triangleCount = int(triangles.size() / 3);
    float bmin[3];
    float bmax[3];
    rcCalcBounds(vertices.data(), vertexCount, bmin, bmax);
    // Raising the top of the bounds leaves room for an agent standing on the highest surface.
    bmax[1] += settings.agentHeight;

    rcConfig config{};
    config.cs = settings.cellSize;
    config.ch = settings.cellHeight;
    config.walkableSlopeAngle = settings.walkableSlopeDegrees;
    // Sizes become cell counts. Height and radius round up and climb rounds down, so an agent
    // never climbs more than allowed. Example: height 2 with ch 0.2 gives 10 cells, and radius 0.6
    // with cs 0.3 gives 2 cells.
    config.walkableHeight = int(std::ceil(settings.agentHeight / config.ch));
    config.walkableClimb = int(std::floor(settings.agentMaxClimb / config.ch));
    config.walkableRadius = int(std::ceil(settings.agentRadius / config.cs));
    config.maxSimplificationError = kMaxSimplificationError;
    config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    config.tileSize = settings.tileSize;
    // The border lets erosion and region building see past the tile's edge.
    config.borderSize = config.walkableRadius + 3;
    // Example: walkableRadius 2 gives a border of 5, so tileSize 48 makes tiles 58 cells wide.
    config.width = config.tileSize + config.borderSize * 2;
    config.height = config.width;
    // The limit of 255 holds because addLayer stores layer widths and heights in unsigned char
    // header fields.
    if (config.width > 255)
    {
        logError("NavMesh: tiles of %d cells with a %d-cell border are too large (255 at most)", config.tileSize,
                 config.borderSize);
        return false;
    }
    int gridWidth = 0;
    int gridHeight = 0;
    rcCalcGridSize(bmin, bmax, config.cs, &gridWidth, &gridHeight);
    // Rounds up, so a partial tile is still covered. Example: 100 cells with tileSize 48 gives 3
    // tiles.
    const int tilesWide = (gridWidth + config.tileSize - 1) / config.tileSize;
    const int tilesHigh = (gridHeight + config.tileSize - 1) / config.tileSize;
    const float tileEdge = float(config.tileSize) * config.cs;

    if (!createNavMesh(bmin, tileEdge, tilesWide, tilesHigh))
        return false;

    dtTileCacheParams cacheParams{};
    dtVcopy(cacheParams.orig, bmin);
    cacheParams.cs = config.cs;
    cacheParams.ch = config.ch;
    cacheParams.width = config.tileSize;
    cacheParams.height = config.tileSize;
    // The tile cache takes these sizes in world units, not in cells.
    cacheParams.walkableHeight = settings.agentHeight;
    cacheParams.walkableRadius = settings.agentRadius;
    cacheParams.walkableClimb = settings.agentMaxClimb;
    cacheParams.maxSimplificationError = config.maxSimplificationError;
    // Leaves room for kLayersPerTile layers in every tile.
    cacheParams.maxTiles = tilesWide * tilesHigh * kLayersPerTile;
    cacheParams.maxObstacles = settings.maxObstacles;
    m_tileCache = dtAllocTileCache();
    if (!m_tileCache ||
        dtStatusFailed(m_tileCache->init(&cacheParams, m_alloc.get(), m_compressor.get(), m_meshProcess.get())))
    {
        logError("NavMesh: could not create the tile cache");
        return false;
    }

    rcContext context(false);
    // Every triangle starts unwalkable, and rcMarkWalkableTriangles marks those whose slope is
    // within the walkable angle.
    std::vector<unsigned char> areas(size_t(triangleCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, vertices.data(), vertexCount, triangles.data(),
                            triangleCount, areas.data());
    const TileInput input{vertices, triangles, areas};
    for (int ty = 0; ty < tilesHigh; ++ty)
    {
        for (int tx = 0; tx < tilesWide; ++tx)
        {
            rcConfig tile = config;
            const float border = float(config.borderSize) * config.cs;
            // Tile bounds are widened by the border on x and z, while y spans the whole mesh.
            tile.bmin[0] = bmin[0] + float(tx) * tileEdge - border;
            tile.bmin[1] = bmin[1];
            tile.bmin[2] = bmin[2] + float(ty) * tileEdge - border;
            tile.bmax[0] = bmin[0] + float(tx + 1) * tileEdge + border;
            tile.bmax[1] = bmax[1];
            tile.bmax[2] = bmin[2] + float(ty + 1) * tileEdge + border;
            if (!addTileLayers(context, tile, input, tx, ty))
                return false;
        }
    }
    // A second pass, so every layer of every tile is already in the cache when the mesh tiles of
    // each column are built into m_navMesh.
    for (int ty = 0; ty < tilesHigh; ++ty)
    {
        for (int tx = 0; tx < tilesWide; ++tx)
        {
            if (dtStatusFailed(m_tileCache->buildNavMeshTilesAt(tx, ty, m_navMesh)))
            {
                logError("NavMesh: could not build the mesh of tile %d, %d", tx, ty);
                return false;
            }
        }
    }
    return true;
}

bool NavMeshTileCache::createNavMesh(const float* origin, float tileEdge, int tilesWide, int tilesHigh)
{
    // Example: 3 x 3 tiles times 4 layers is 36, which rounds up to 64, giving 6 tile bits, 64
    // tiles and 2^16 polygons per tile. The tile bits are capped at 14, so tile and polygon bits
    // together stay at 22.
    const int tileBits = std::min(int(dtIlog2(dtNextPow2(unsigned(tilesWide * tilesHigh * kLayersPerTile)))), 14);
    dtNavMeshParams meshParams{};
    dtVcopy(meshParams.orig, origin);
    meshParams.tileWidth = tileEdge;
    meshParams.tileHeight = tileEdge;
    meshParams.maxTiles = 1 << tileBits;
    meshParams.maxPolys = 1 << (22 - tileBits);
    m_navMesh = dtAllocNavMesh();
    if (!m_navMesh || dtStatusFailed(m_navMesh->init(&meshParams)))
    {
        logError("NavMesh: could not create a tiled mesh of %d x %d tiles", tilesWide, tilesHigh);
        return false;
    }
    return true;
}

bool NavMeshTileCache::addTileLayers(rcContext& context, const rcConfig& tile, const TileInput& input, int tx, int ty)
{
    const int vertexCount = int(input.vertices.size() / 3);
    const int triangleCount = int(input.triangles.size() / 3);
    // The tile's heightfields are freed on every return path.
    TileFields fields;
    if (!fields.solid || !fields.compact || !fields.layers ||
        !rcCreateHeightfield(&context, *fields.solid, tile.width, tile.height, tile.bmin, tile.bmax, tile.cs,
                             tile.ch) ||
        !rcRasterizeTriangles(&context, input.vertices.data(), vertexCount, input.triangles.data(), input.areas.data(),
                              triangleCount, *fields.solid, tile.walkableClimb))
    {
        logError("NavMesh: could not rasterise tile %d, %d", tx, ty);
        return false;
    }
    // Low obstacles an agent can step over become walkable, spans at ledges are dropped, and spans
    // with less headroom than the agent's height are dropped.
    rcFilterLowHangingWalkableObstacles(&context, tile.walkableClimb, *fields.solid);
    rcFilterLedgeSpans(&context, tile.walkableHeight, tile.walkableClimb, *fields.solid);
    rcFilterWalkableLowHeightSpans(&context, tile.walkableHeight, *fields.solid);
    // Erosion by the agent radius keeps polygons that far from walls, and the layers leave out the
    // border cells.
    if (!rcBuildCompactHeightfield(&context, tile.walkableHeight, tile.walkableClimb, *fields.solid, *fields.compact) ||
        !rcErodeWalkableArea(&context, tile.walkableRadius, *fields.compact) ||
        !rcBuildHeightfieldLayers(&context, *fields.compact, tile.borderSize, tile.walkableHeight, *fields.layers))
    {
        logError("NavMesh: could not build the layers of tile %d, %d", tx, ty);
        return false;
    }
    for (int i = 0; i < fields.layers->nlayers; ++i)
    {
        if (!addLayer(fields.layers->layers[i], tx, ty, i))
            return false;
    }
    return true;
}

bool NavMeshTileCache::addLayer(const rcHeightfieldLayer& layer, int tx, int ty, int index)
{
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = tx;
    header.ty = ty;
    header.tlayer = index;
    dtVcopy(header.bmin, layer.bmin);
    dtVcopy(header.bmax, layer.bmax);
    // These narrowing casts fit because the tile width was checked against 255 in buildLayers.
    header.width = static_cast<unsigned char>(layer.width);
    header.height = static_cast<unsigned char>(layer.height);
    header.minx = static_cast<unsigned char>(layer.minx);
    header.maxx = static_cast<unsigned char>(layer.maxx);
    header.miny = static_cast<unsigned char>(layer.miny);
    header.maxy = static_cast<unsigned char>(layer.maxy);
    header.hmin = static_cast<unsigned short>(layer.hmin);
    header.hmax = static_cast<unsigned short>(layer.hmax);
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (dtStatusFailed(dtBuildTileCacheLayer(m_compressor.get(), &header, layer.heights, layer.areas, layer.cons, &data,
                                             &dataSize)))
    {
        logError("NavMesh: could not store layer %d of tile %d, %d", index, tx, ty);
        return false;
    }
    // With DT_COMPRESSEDTILE_FREE_DATA the cache frees the data once it has accepted it; when the
    // add fails, the data is freed here instead.
    if (dtStatusFailed(m_tileCache->addTile(data, dataSize, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
    {
        dtFree(data);
        logError("NavMesh: tile %d, %d has more layers than the cache holds", tx, ty);
        return false;
    }
    return true;
}

} // namespace engine
