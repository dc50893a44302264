/*
 * Keeps a Detour tile-cache cylinder obstacle matched to its owner node. The mesh calls
 * setTileCache, which removes any obstacle already placed and adds a new one at the owner's world
 * position. m_obstacleRef is zero whenever no obstacle is placed, and removeFromTileCache and
 * addToTileCache keep it that way. Each step, preUpdate places the obstacle again if it is missing
 * or if the node's position, radius or height differ from the cached cylinder. postUpdate copies
 * the cached cylinder back into the node and fields.
 */
#include "engine/scene/navmesh/NavMeshObstacle.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/scene/navmesh/NavMeshNodeSpace.h"

#include <DetourTileCache.h>

#include <new>

namespace engine
{

const char* const NavMeshObstacle::kComponentName = "___NavMeshObstacleComponent___";

// The negated comparisons reject NaN as well as zero and negative sizes.
NavMeshObstacle* NavMeshObstacle::create(float radius, float height)
{
    if (!(radius > 0.0f) || !(height > 0.0f))
        return nullptr;
    auto* obstacle = new (std::nothrow) NavMeshObstacle();
    if (!obstacle || !obstacle->init())
    {
        delete obstacle;
        return nullptr;
    }
    obstacle->setName(kComponentName);
    obstacle->m_radius = radius;
    obstacle->m_height = height;
    return finishCreate(obstacle, true);
}

// A non-positive radius is ignored; a valid one takes effect at the next preUpdate, which sees the
// mismatch and places the obstacle again.
void NavMeshObstacle::setRadius(float radius)
{
    if (radius > 0.0f)
        m_radius = radius;
}

void NavMeshObstacle::setHeight(float height)
{
    if (height > 0.0f)
        m_height = height;
}

// Returns true either when the obstacle is taken out (null cache) or when it is placed
// successfully.
bool NavMeshObstacle::setTileCache(dtTileCache* tileCache)
{
    removeFromTileCache();
    m_tileCache = tileCache;
    if (!m_tileCache || addToTileCache())
        return true;
    m_tileCache = nullptr; // not placed: the mesh does not keep it
    return false;
}

bool NavMeshObstacle::addToTileCache()
{
    // Without an owner the add fails, and setTileCache then forgets the cache.
    if (!m_tileCache || !getOwner())
        return false;
    const Vec3 position = detail::worldPositionOf(getOwner());
    const float at[3] = {position.x, position.y, position.z};
    dtObstacleRef ref = 0;
    if (dtStatusFailed(m_tileCache->addObstacle(at, m_radius, m_height, &ref)))
    {
        // Full (too many obstacles, or too many changes queued); a re-placement tries again at the next step.
        logOnce("NavMeshObstacle: full", LogLevel::Warning, "NavMesh: the tile cache has no room for an obstacle");
        m_obstacleRef = 0;
        return false;
    }
    m_obstacleRef = ref;
    return true;
}

void NavMeshObstacle::removeFromTileCache()
{
    // The ref is zeroed even when there was no cache, so callers can test it as "not placed".
    if (m_tileCache && m_obstacleRef)
        m_tileCache->removeObstacle(m_obstacleRef);
    m_obstacleRef = 0;
}

void NavMeshObstacle::preUpdate(float)
{
    if (!(m_syncFlag & NODE_TO_OBSTACLE) || !m_tileCache || !getOwner())
        return;
    const dtTileCacheObstacle* obstacle = m_obstacleRef ? m_tileCache->getObstacleByRef(m_obstacleRef) : nullptr;
    if (!obstacle)
    {
        // A missing obstacle, such as one the full cache refused, is added again on every step
        // until the add succeeds.
        addToTileCache();
        return;
    }
    // Any one coordinate is enough: a node sliding along the ground keeps its height.
    const Vec3 position = detail::worldPositionOf(getOwner());
    const float* at = obstacle->cylinder.pos;
    // The comparison is exact, so any change at all in position or size removes the obstacle and
    // adds a new one; the tile cache is never asked to move it.
    if (position.x != at[0] || position.y != at[1] || position.z != at[2] || m_radius != obstacle->cylinder.radius ||
        m_height != obstacle->cylinder.height)
    {
        removeFromTileCache();
        addToTileCache();
    }
}

void NavMeshObstacle::postUpdate(float)
{
    if (!(m_syncFlag & OBSTACLE_TO_NODE) || !m_tileCache || !m_obstacleRef || !getOwner())
        return;
    const dtTileCacheObstacle* obstacle = m_tileCache->getObstacleByRef(m_obstacleRef);
    if (!obstacle)
        return;
    const float* at = obstacle->cylinder.pos;
    getOwner()->setPosition3D(detail::toParentSpace(getOwner(), Vec3(at[0], at[1], at[2])));
    // Radius and height also come back from the cache, so later preUpdate comparisons match until
    // something changes.
    m_radius = obstacle->cylinder.radius;
    m_height = obstacle->cylinder.height;
}

} // namespace engine
