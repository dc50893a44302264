#pragma once

#include "engine/scene/Component.h"

class dtTileCache;

namespace engine
{

/// A cylinder its owner node puts in a tiled navigation mesh: the tiles it touches are rebuilt without it, so
/// agents path around it. Before the mesh steps, a node that moved (or a new radius or height) re-places the
/// obstacle (sync flag NODE_TO_OBSTACLE); after, the obstacle's position comes back to the node
/// (OBSTACLE_TO_NODE). Engine thread only.
class NavMeshObstacle : public Component
{
public:
    enum NavMeshObstacleSyncFlag
    {
        NONE = 0,
        NODE_TO_OBSTACLE = 1,
        OBSTACLE_TO_NODE = 2,
        NODE_AND_NODE = NODE_TO_OBSTACLE | OBSTACLE_TO_NODE,
    };

    static const char* const kComponentName;

    /// Radius across and height up, in world units; null unless both are positive.
    static NavMeshObstacle* create(float radius, float height);
    ~NavMeshObstacle() override = default;

    void setRadius(float radius);
    float getRadius() const { return m_radius; }
    void setHeight(float height);
    float getHeight() const { return m_height; }
    void setSyncFlag(int flag) { m_syncFlag = flag; }
    int getSyncFlag() const { return m_syncFlag; }

    /// Called by the mesh: places the obstacle at the owner's world position, or takes it out (null cache).
    bool setTileCache(dtTileCache* tileCache);
    /// Zero while the obstacle is not in a tile cache.
    unsigned int getObstacleRef() const { return m_obstacleRef; }
    void preUpdate(float deltaTime);
    void postUpdate(float deltaTime);

private:
    NavMeshObstacle() = default;
    bool addToTileCache();
    void removeFromTileCache();

    dtTileCache* m_tileCache = nullptr;
    unsigned int m_obstacleRef = 0;
    float m_radius = 0.0f;
    float m_height = 0.0f;
    int m_syncFlag = NODE_AND_NODE;
};

} // namespace engine
