/*
 * Builds a Detour navigation mesh from convex polygons supplied by the caller, or takes one from a
 * tile cache, and wraps it with a path query and a crowd. create encodes the polygons directly
 * into a single tile, while createTiled takes the mesh from NavMeshTileCache, which also handles
 * obstacles. Either way, initQueryAndCrowd must succeed before agents, obstacles or findPath can
 * work. update places each crowd and tile-cache step between the pre- and post-updates of the held
 * agents and obstacles, and the destructor detaches them before freeing the Detour objects.
 */
#include "engine/scene/navmesh/NavMesh.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/navmesh/NavMeshAgent.h"
#include "engine/scene/navmesh/NavMeshDebugDraw.h"
#include "engine/scene/navmesh/NavMeshObstacle.h"
#include "engine/scene/navmesh/NavMeshTileCache.h"

#include <DebugDraw.h>
#include <DetourCrowd.h>
#include <DetourDebugDraw.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <utility>

namespace engine
{

namespace
{
// Marks an empty vertex or neighbour slot in Detour polygon data; the vertex count is also kept
// below it so that no real index collides with it.
constexpr unsigned short kNoIndex = 0xFFFF;
constexpr int kMaxSearchNodes = 2048;
// Caps both the polygon corridor and the number of corner points that findPath reads.
constexpr int kMaxPathPolys = 256;
} // namespace

NavMesh* NavMesh::create(const std::vector<Vec3>& vertices, const std::vector<std::vector<int>>& polygons,
                         const BuildSettings& settings)
{
    auto* mesh = new (std::nothrow) NavMesh();
    // The build result goes to finishCreate; the mesh && test keeps build from running after a
    // failed allocation.
    return finishCreate(mesh, mesh && mesh->build(vertices, polygons, settings));
}

NavMesh* NavMesh::createTiled(const std::vector<Vec3>& vertices, const std::vector<std::vector<int>>& polygons,
                              const BuildSettings& settings)
{
    std::unique_ptr<NavMeshTileCache> tileCache = NavMeshTileCache::build(vertices, polygons, settings);
    if (!tileCache)
        return nullptr;
    auto* mesh = new (std::nothrow) NavMesh();
    if (!mesh)
        return nullptr;
    // The mesh is moved out of the tile cache into this object, which frees it with dtFreeNavMesh
    // in the destructor; the cache itself is kept for obstacles.
    mesh->m_navMesh = tileCache->releaseNavMesh();
    mesh->m_tileCache = std::move(tileCache);
    if (!mesh->initQueryAndCrowd(settings))
    {
        delete mesh;
        return nullptr;
    }
    return finishCreate(mesh, true);
}

NavMesh::~NavMesh()
{
    // Agents and obstacles are detached first, so that none keeps pointers into the crowd, query
    // or cache freed below.
    for (const auto& agent : m_agents)
        agent->setCrowd(nullptr, nullptr, -1);
    for (const auto& obstacle : m_obstacles)
        obstacle->setTileCache(nullptr);
    // Obstacles are gone from the cache; the cache itself goes with the mesh it rebuilt.
    m_tileCache.reset();
    // The crowd and the query both refer to m_navMesh, so they are freed before it.
    dtFreeCrowd(m_crowd);
    dtFreeNavMeshQuery(m_query);
    dtFreeNavMesh(m_navMesh);
}

bool NavMesh::build(const std::vector<Vec3>& vertices, const std::vector<std::vector<int>>& polygons,
                    const BuildSettings& settings)
{
    // The vertex limit keeps every index below kNoIndex, and the cell sizes must be positive
    // because vertices are divided by them below.
    if (vertices.size() < 3 || vertices.size() >= kNoIndex || polygons.empty() || settings.cellSize <= 0.0f ||
        settings.cellHeight <= 0.0f)
    {
        logError("NavMesh: a mesh needs at least 3 vertices, one polygon and positive cell sizes");
        return false;
    }
    // Bounds of all vertices; Detour stores each vertex as a whole-cell offset from bmin.
    Vec3 bmin = vertices[0];
    Vec3 bmax = vertices[0];
    for (const Vec3& v : vertices)
    {
        bmin = Vec3(std::min(bmin.x, v.x), std::min(bmin.y, v.y), std::min(bmin.z, v.z));
        bmax = Vec3(std::max(bmax.x, v.x), std::max(bmax.y, v.y), std::max(bmax.z, v.z));
    }
    std::vector<unsigned short> verts;
    for (const Vec3& v : vertices)
    {
        // For example, with cellSize 0.05, an x of 1.23 above bmin.x becomes 25 (24.6 rounded).
        verts.push_back(static_cast<unsigned short>(std::lround((v.x - bmin.x) / settings.cellSize)));
        verts.push_back(static_cast<unsigned short>(std::lround((v.y - bmin.y) / settings.cellHeight)));
        verts.push_back(static_cast<unsigned short>(std::lround((v.z - bmin.z) / settings.cellSize)));
    }

    // Each polygon: its vertex indices, then for every edge the polygon across it (or none).
    const int nvp = kMaxPolygonVertices;
    // Detour layout: 2 × nvp entries per polygon, first nvp vertex indices and then nvp neighbour
    // indices, all starting as kNoIndex so that unused corners and open edges stay empty.
    std::vector<unsigned short> polys(polygons.size() * 2 * nvp, kNoIndex);
    std::map<std::pair<int, int>, std::pair<int, int>> edges; // (low, high) vertex -> (polygon, edge)
    for (size_t p = 0; p < polygons.size(); ++p)
    {
        const std::vector<int>& polygon = polygons[p];
        if (polygon.size() < 3 || polygon.size() > size_t(nvp))
        {
            logError("NavMesh: polygon %zu has %zu vertices (3 to 6 allowed)", p, polygon.size());
            return false;
        }
        for (size_t j = 0; j < polygon.size(); ++j)
        {
            const int a = polygon[j];
            // The edge runs to the next corner and wraps to corner 0 after the last one.
            const int b = polygon[(j + 1) % polygon.size()];
            if (a < 0 || size_t(a) >= vertices.size())
            {
                logError("NavMesh: polygon %zu names vertex %d, which does not exist", p, a);
                return false;
            }
            polys[p * 2 * nvp + j] = static_cast<unsigned short>(a);
            // Keyed on the sorted pair, so that two polygons listing a shared edge in opposite
            // directions meet on the same key.
            auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto found = edges.find(key);
            if (found == edges.end())
            {
                edges.emplace(key, std::make_pair(int(p), int(j)));
                continue;
            }
            const auto [other, otherEdge] = found->second;
            // The second polygon with this edge: each polygon's edge slot gets the other's index,
            // so polygons 0 and 1 that both use vertices 2 and 5 link to each other.
            polys[p * 2 * nvp + nvp + j] = static_cast<unsigned short>(other);
            polys[size_t(other) * 2 * nvp + nvp + size_t(otherEdge)] = static_cast<unsigned short>(p);
        }
    }
    // Every polygon gets flag 1 and area 0, so a filter that includes flag 1 accepts all of them.
    std::vector<unsigned short> flags(polygons.size(), 1);
    std::vector<unsigned char> areas(polygons.size(), 0);

    dtNavMeshCreateParams params{};
    params.verts = verts.data();
    params.vertCount = int(vertices.size());
    params.polys = polys.data();
    params.polyFlags = flags.data();
    params.polyAreas = areas.data();
    params.polyCount = int(polygons.size());
    params.nvp = nvp;
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    params.bmin[0] = bmin.x;
    params.bmin[1] = bmin.y;
    params.bmin[2] = bmin.z;
    params.bmax[0] = bmax.x;
    // The upper bound is raised by one agent height, so the space above the highest vertex lies
    // inside the tile.
    params.bmax[1] = bmax.y + settings.agentHeight;
    params.bmax[2] = bmax.z;
    params.cs = settings.cellSize;
    params.ch = settings.cellHeight;
    // Builds a bounding-volume tree so that nearest-polygon queries need not scan every polygon.
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
    {
        logError("NavMesh: the navigation library refused the polygons");
        return false;
    }
    m_navMesh = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh takes the data only on success; after a failure it still
    // belongs here and is freed.
    if (!m_navMesh || dtStatusFailed(m_navMesh->init(data, dataSize, DT_TILE_FREE_DATA)))
    {
        dtFree(data);
        logError("NavMesh: could not create the mesh");
        return false;
    }
    return initQueryAndCrowd(settings);
}

bool NavMesh::initQueryAndCrowd(const BuildSettings& settings)
{
    m_query = dtAllocNavMeshQuery();
    m_crowd = dtAllocCrowd();
    // Each init runs only if the allocation before it succeeded; the crowd is tied to the same
    // mesh, and its init takes the agent radius from the settings.
    if (!m_query || dtStatusFailed(m_query->init(m_navMesh, kMaxSearchNodes)) || !m_crowd ||
        !m_crowd->init(settings.maxAgents, settings.agentRadius, m_navMesh))
    {
        logError("NavMesh: could not create the query or the crowd");
        return false;
    }
    m_debugDraw = std::make_unique<NavMeshDebugDraw>();
    return true;
}

void NavMesh::update(float deltaTime)
{
    // A copy: callbacks may add or remove agents.
    const std::vector<RefPtr<NavMeshAgent>> agents = m_agents;
    const std::vector<RefPtr<NavMeshObstacle>> obstacles = m_obstacles;
    for (const auto& agent : agents)
        agent->preUpdate(deltaTime);
    for (const auto& obstacle : obstacles)
        obstacle->preUpdate(deltaTime);
    // The crowd steps after every pre-update, so any changes the agents make in preUpdate take
    // effect in this step.
    if (m_crowd)
        m_crowd->update(deltaTime, nullptr);
    if (m_tileCache)
    {
        bool upToDate = false;
        // Stays false while the cache reports work left or its update fails, and becomes true once
        // a step finishes every pending obstacle change.
        m_upToDate = dtStatusSucceed(m_tileCache->getTileCache()->update(deltaTime, m_navMesh, &upToDate)) && upToDate;
    }
    for (const auto& agent : agents)
        agent->postUpdate(deltaTime);
    for (const auto& obstacle : obstacles)
        obstacle->postUpdate(deltaTime);
}

bool NavMesh::addNavMeshObstacle(NavMeshObstacle* obstacle)
{
    // Refused without an owner, or when the obstacle already holds an obstacle reference.
    if (!obstacle || !obstacle->getOwner() || obstacle->getObstacleRef())
        return false;
    if (!m_tileCache)
    {
        logWarning("NavMesh: obstacles need a tiled mesh");
        return false;
    }
    if (!obstacle->setTileCache(m_tileCache->getTileCache()))
        return false;
    m_obstacles.emplace_back(obstacle);
    // The tiles now need rebuilding; update sets the flag again once the cache has caught up.
    m_upToDate = false;
    return true;
}

void NavMesh::removeNavMeshObstacle(NavMeshObstacle* obstacle)
{
    auto found = std::find_if(m_obstacles.begin(), m_obstacles.end(),
                              [obstacle](const RefPtr<NavMeshObstacle>& held) { return held.get() == obstacle; });
    if (found == m_obstacles.end())
        return;
    obstacle->setTileCache(nullptr);
    m_obstacles.erase(found);
    m_upToDate = false;
}

bool NavMesh::addNavMeshAgent(NavMeshAgent* agent)
{
    // An agent id of zero or more means the agent already sits in a crowd.
    if (!agent || !agent->getOwner() || !m_crowd || agent->getAgentId() >= 0)
        return false;
    const Mat4 world = agent->getOwner()->getNodeToWorldTransform();
    // Elements 12 to 14 of the world matrix give the owner's world position.
    const float position[3] = {world.m[12], world.m[13], world.m[14]};
    const NavMeshAgentParam& p = agent->getParam();
    dtCrowdAgentParams params{};
    params.radius = p.radius;
    params.height = p.height;
    params.maxAcceleration = p.maxAcceleration;
    params.maxSpeed = p.maxSpeed;
    params.collisionQueryRange = p.collisionQueryRange;
    params.pathOptimizationRange = p.pathOptimizationRange;
    params.separationWeight = p.separationWeight;
    params.updateFlags = p.updateFlags;
    params.obstacleAvoidanceType = p.obstacleAvoidanceType;
    params.queryFilterType = p.queryFilterType;
    // A negative id means the crowd did not take the agent.
    const int id = m_crowd->addAgent(position, &params);
    if (id < 0)
    {
        logWarning("NavMesh: the crowd is full or the agent is off the mesh");
        return false;
    }
    agent->setCrowd(m_crowd, m_query, id);
    m_agents.emplace_back(agent);
    return true;
}

void NavMesh::removeNavMeshAgent(NavMeshAgent* agent)
{
    auto found = std::find_if(m_agents.begin(), m_agents.end(),
                              [agent](const RefPtr<NavMeshAgent>& held) { return held.get() == agent; });
    if (found == m_agents.end())
        return;
    m_crowd->removeAgent(agent->getAgentId());
    agent->setCrowd(nullptr, nullptr, -1);
    m_agents.erase(found);
}

bool NavMesh::findPath(const Vec3& start, const Vec3& end, std::vector<Vec3>* points) const
{
    if (!m_query || !points)
        return false;
    points->clear();
    // The crowd's filter 0 and query extents are used to snap both ends to the nearest polygon.
    const dtQueryFilter* filter = m_crowd->getFilter(0);
    const float* extents = m_crowd->getQueryExtents();
    const float from[3] = {start.x, start.y, start.z};
    const float to[3] = {end.x, end.y, end.z};
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    float startPos[3];
    float endPos[3];
    m_query->findNearestPoly(from, extents, filter, &startRef, startPos);
    m_query->findNearestPoly(to, extents, filter, &endRef, endPos);
    // A zero reference means no polygon lay within the extents of that point.
    if (!startRef || !endRef)
        return false;
    dtPolyRef path[kMaxPathPolys];
    int pathCount = 0;
    if (dtStatusFailed(
            m_query->findPath(startRef, endRef, startPos, endPos, filter, path, &pathCount, kMaxPathPolys)) ||
        pathCount == 0)
        return false;
    float straight[kMaxPathPolys * 3];
    int straightCount = 0;
    // Turns the polygon corridor into corner points, three floats each, with at most kMaxPathPolys
    // of them.
    if (dtStatusFailed(m_query->findStraightPath(startPos, endPos, path, pathCount, straight, nullptr, nullptr,
                                                 &straightCount, kMaxPathPolys)))
        return false;
    for (int i = 0; i < straightCount; ++i)
        points->emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return !points->empty();
}

void NavMesh::debugDraw(Renderer* renderer)
{
    if (!m_debugDrawEnabled || !m_debugDraw || !m_navMesh)
        return;
    NavMeshDebugDraw& dd = *m_debugDraw;
    dd.clear();
    // Depth writes stay off for every shape below and are turned back on before the batch is
    // submitted.
    dd.depthMask(false);
    drawObstacles();
    for (const auto& agent : m_agents)
    {
        const dtCrowdAgent* ag = m_crowd->getAgent(agent->getAgentId());
        if (!ag || !ag->active)
            continue;
        const float* pos = ag->npos;
        const float radius = ag->params.radius;
        const float height = ag->params.height;
        // Yellow while the agent is moving, light blue otherwise.
        const unsigned int colour = agent->getMoveState() == NavMeshAgent::MoveState::Moving ? duRGBA(220, 220, 0, 220)
                                                                                             : duRGBA(0, 192, 255, 220);
        duDebugDrawCircle(&dd, pos[0], pos[1], pos[2], radius, colour, 2.0f);
        duDebugDrawCylinderWire(&dd, pos[0] - radius, pos[1], pos[2] - radius, pos[0] + radius, pos[1] + height,
                                pos[2] + radius, colour, 1.0f);
    }
    // Also shades the polygons closed by the query's last search.
    duDebugDrawNavMeshWithClosedList(&dd, *m_navMesh, *m_query, DU_DRAWNAVMESH_OFFMESHCONS | DU_DRAWNAVMESH_CLOSEDLIST);
    dd.depthMask(true);
    dd.draw(renderer);
}

void NavMesh::drawObstacles()
{
    if (!m_tileCache)
        return;
    dtTileCache* cache = m_tileCache->getTileCache();
    for (int i = 0; i < cache->getObstacleCount(); ++i)
    {
        const dtTileCacheObstacle* obstacle = cache->getObstacle(i);
        if (obstacle->state == DT_OBSTACLE_EMPTY)
            continue;
        float bmin[3];
        float bmax[3];
        cache->getObstacleBounds(obstacle, bmin, bmax);
        // Red once built into the tiles, yellow while being processed, grey while being removed.
        unsigned int colour = duRGBA(255, 0, 0, 128); // built into the tiles
        if (obstacle->state == DT_OBSTACLE_PROCESSING)
            colour = duRGBA(255, 255, 0, 128);
        else if (obstacle->state == DT_OBSTACLE_REMOVING)
            colour = duRGBA(220, 220, 220, 128);
        duDebugDrawCylinder(&*m_debugDraw, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], colour);
        duDebugDrawBoxWire(&*m_debugDraw, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], duDarkenCol(colour),
                           2.0f);
    }
}

} // namespace engine
