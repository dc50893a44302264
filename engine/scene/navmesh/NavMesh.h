#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec3.h"

#include <array>
#include <memory>
#include <vector>

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;

namespace engine
{

class NavMeshAgent;
class NavMeshDebugDraw;
class NavMeshObstacle;
class NavMeshTileCache;
class Renderer;

/// A navigation mesh with its query and its crowd of agents, stepped by the scene that owns it (after the 3D
/// physics world). In world units, y up. Two kinds: a single tile taken from convex polygons as they stand
/// (`create`), or tiles rasterised from them into a tile cache (`createTiled`), where obstacles can be placed
/// and taken out at run time. Engine thread only.
class NavMesh : public Ref
{
public:
    struct BuildSettings
    {
        /// Size of a voxel across and up: vertices are snapped to it.
        float cellSize = 0.05f;
        float cellHeight = 0.05f;
        float agentHeight = 2.0f;
        float agentRadius = 0.5f;
        float agentMaxClimb = 0.5f;
        int maxAgents = 32;
        /// Tiled meshes only: walkable ground is eroded by the agent radius and steeper slopes are left out.
        float walkableSlopeDegrees = 45.0f;
        /// Tile edge in cells; with its border (agent radius + 3 cells each side) at most 255 cells.
        int tileSize = 48;
        int maxObstacles = 128;
    };
    static constexpr int kMaxPolygonVertices = 6;

    /// Null, with a log line, when a polygon has fewer than 3 or more than 6 vertices, names a vertex that does
    /// not exist, or the library refuses the mesh.
    static NavMesh* create(const std::vector<Vec3>& vertices, const std::vector<std::vector<int>>& polygons,
                           const BuildSettings& settings);
    /// Null, with a log line, when a polygon has fewer than 3 vertices or names one that does not exist, or the
    /// library refuses the tiles.
    static NavMesh* createTiled(const std::vector<Vec3>& vertices, const std::vector<std::vector<int>>& polygons,
                                const BuildSettings& settings);
    ~NavMesh() override;

    /// Pre-updates every agent and obstacle, steps the crowd, rebuilds tiles that obstacles changed (one tile
    /// per step), then post-updates every agent and obstacle.
    void update(float deltaTime);

    /// Adds the agent's owner to the crowd at the owner's world position; the agent must have an owner.
    bool addNavMeshAgent(NavMeshAgent* agent);
    void removeNavMeshAgent(NavMeshAgent* agent);

    /// Places the obstacle at its owner's world position; false for a mesh without a tile cache or an obstacle
    /// without an owner. The tiles it touches are rebuilt over the next steps.
    bool addNavMeshObstacle(NavMeshObstacle* obstacle);
    void removeNavMeshObstacle(NavMeshObstacle* obstacle);
    bool hasTileCache() const { return m_tileCache != nullptr; }
    /// True once the last step left no obstacle change waiting to be built into the tiles.
    bool isUpToDate() const { return m_upToDate; }

    /// The mesh's own straight path (corners) from `start` to `end`, both snapped to the mesh. False when
    /// either end is off the mesh or no path exists.
    bool findPath(const Vec3& start, const Vec3& end, std::vector<Vec3>* points) const;

    void setDebugDrawEnable(bool enable) { m_debugDrawEnabled = enable; }
    bool isDebugDrawEnabled() const { return m_debugDrawEnabled; }
    /// Draws the mesh and its agents into the debug drawer and submits it; nothing while disabled.
    void debugDraw(Renderer* renderer);

    dtCrowd* getCrowd() const { return m_crowd; }
    dtNavMeshQuery* getNavMeshQuery() const { return m_query; }

private:
    NavMesh() = default;
    bool build(const std::vector<Vec3>& vertices, const std::vector<std::vector<int>>& polygons,
               const BuildSettings& settings);
    bool initQueryAndCrowd(const BuildSettings& settings);
    void drawObstacles();

    dtNavMesh* m_navMesh = nullptr;
    dtNavMeshQuery* m_query = nullptr;
    dtCrowd* m_crowd = nullptr;
    std::unique_ptr<NavMeshTileCache> m_tileCache;
    bool m_upToDate = true;
    std::vector<RefPtr<NavMeshAgent>> m_agents;
    std::vector<RefPtr<NavMeshObstacle>> m_obstacles;
    std::unique_ptr<NavMeshDebugDraw> m_debugDraw;
    bool m_debugDrawEnabled = false;
};

} // namespace engine
