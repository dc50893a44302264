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
class Renderer;

/// A navigation mesh with its query and its crowd of agents, stepped by the scene that owns it (after the 3D
/// physics world). Built from convex polygons of up to six vertices each, in world units, y up. Engine thread
/// only.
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
    };
    static constexpr int kMaxPolygonVertices = 6;

    /// Null, with a log line, when a polygon has fewer than 3 or more than 6 vertices, names a vertex that does
    /// not exist, or the library refuses the mesh.
    static NavMesh* create(const std::vector<Vec3>& vertices, const std::vector<std::vector<int>>& polygons,
                           const BuildSettings& settings);
    ~NavMesh() override;

    /// Pre-updates every agent, steps the crowd, then post-updates every agent.
    void update(float deltaTime);

    /// Adds the agent's owner to the crowd at the owner's world position; the agent must have an owner.
    bool addNavMeshAgent(NavMeshAgent* agent);
    void removeNavMeshAgent(NavMeshAgent* agent);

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

    dtNavMesh* m_navMesh = nullptr;
    dtNavMeshQuery* m_query = nullptr;
    dtCrowd* m_crowd = nullptr;
    std::vector<RefPtr<NavMeshAgent>> m_agents;
    std::unique_ptr<NavMeshDebugDraw> m_debugDraw;
    bool m_debugDrawEnabled = false;
};

} // namespace engine
