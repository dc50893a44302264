/*
 * Tests NavMesh. Plain meshes are built from hand-written polygons, and tiled meshes have a tile
 * cache that can take cylindrical obstacles. Path checks call findPath directly. Walking checks
 * put an agent on a node in a running scene and step whole frames, and debug drawing is measured
 * through the renderer's batch and vertex counts. Obstacle additions, moves and removals only
 * reach the tiles through later update() calls; settle() steps a mesh until isUpToDate() reports
 * them built. The distance helpers work in the xz plane only and measure how far paths or walkers
 * stay from a point.
 */
#include "engine/scene/navmesh/NavMesh.h"

#include "engine/renderer/Renderer.h"
#include "engine/scene/navmesh/NavMeshAgent.h"
#include "engine/scene/navmesh/NavMeshObstacle.h"

#include "../RenderFixture.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <vector>

using engine::NavMesh;
using engine::NavMeshAgent;
using engine::NavMeshObstacle;
using engine::Vec3;

namespace
{

using NavMeshTest = test::RenderFixture;

/// Three 4 x 4 cells in an L on the ground: (0..4, 0..4), (4..8, 0..4) and (4..8, 4..8) in x and z.
NavMesh* lShapedMesh()
{
    const std::vector<Vec3> vertices = {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {0, 0, 4},
                                        {4, 0, 4}, {8, 0, 4}, {4, 0, 8}, {8, 0, 8}};
    // Cells 0 and 1 share the edge from vertex 1 to 4, and cells 1 and 2 share the edge from 4 to
    // 5. Cells 0 and 2 meet only at vertex 4, (4, 0, 4), so a path between them has to pass
    // through cell 1.
    const std::vector<std::vector<int>> polygons = {{0, 3, 4, 1}, {1, 4, 5, 2}, {4, 6, 7, 5}};
    return NavMesh::create(vertices, polygons, NavMesh::BuildSettings{});
}

const Vec3 kStart(1.0f, 0.0f, 1.0f);
const Vec3 kEnd(6.0f, 0.0f, 7.0f);

// Projects p onto segment ab in xz and clamps the parameter to [0, 1], so points beyond either end
// measure to that end. For example p (2, 0, 2) against (0, 0, 0)-(4, 0, 0) gives t = 0.5 and
// distance 2. A zero-length segment uses t = 0.
float distanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float lengthSquared = dx * dx + dz * dz;
    float t = lengthSquared > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSquared : 0.0f;
    t = std::max(0.0f, std::min(1.0f, t));
    return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

// The smallest distance over consecutive pairs. A path with fewer than two points leaves the 1e9
// start value, which is why closestApproach handles one-point paths separately.
float distanceToPath(const Vec3& p, const std::vector<Vec3>& path)
{
    float best = 1e9f;
    for (size_t i = 1; i < path.size(); ++i)
        best = std::min(best, distanceToSegment(p, path[i - 1], path[i]));
    return best;
}

TEST_F(NavMeshTest, DetourPathTurnsAtTheInnerCorner)
{
    NavMesh* mesh = lShapedMesh();
    ASSERT_NE(mesh, nullptr);
    std::vector<Vec3> path;
    ASSERT_TRUE(mesh->findPath(kStart, kEnd, &path));
    // The straight line from (1, 1) to (6, 7) crosses the missing cell at x 0..4, z 4..8. The path
    // therefore has start, inner corner and end, and the corner lies within 0.05 of (4, 4).
    ASSERT_EQ(path.size(), 3u);
    EXPECT_NEAR(path[1].x, 4.0f, 0.05f);
    EXPECT_NEAR(path[1].z, 4.0f, 0.05f);
    // (1, 0, 7) lies in the missing cell, off the mesh, so findPath fails.
    EXPECT_FALSE(mesh->findPath(kStart, Vec3(1.0f, 0.0f, 7.0f), &path));
}

TEST_F(NavMeshTest, AgentWalksFromAToBAlongTheMeshPath)
{
    engine::Scene* scene = runScene();
    NavMesh* mesh = lShapedMesh();
    ASSERT_NE(mesh, nullptr);
    scene->setNavMesh(mesh);
    std::vector<Vec3> path;
    ASSERT_TRUE(mesh->findPath(kStart, kEnd, &path));

    engine::Node* walker = engine::Node::create();
    walker->setPosition3D(kStart);
    scene->addChild(walker);
    // The agent is a component of the walker node and must also be registered with the mesh before
    // move().
    NavMeshAgent* agent = NavMeshAgent::create(engine::NavMeshAgentParam{});
    walker->addComponent(agent);
    ASSERT_TRUE(mesh->addNavMeshAgent(agent));
    float movingFor = 0.0f;
    agent->move(kEnd, [&](NavMeshAgent*, float seconds) { movingFor = seconds; });

    float worst = 0.0f;
    int frames = 0;
    bool started = false;
    // The loop is capped at 900 frames so that a stuck agent fails the test instead of hanging it.
    for (; frames < 900; ++frames)
    {
        frame();
        const Vec3 at = walker->getPosition3D();
        worst = std::max(worst, distanceToPath(at, path));
        // started latches once the agent reports Moving. Without it, the Idle state before
        // movement begins would end the loop at once.
        started = started || agent->getMoveState() == NavMeshAgent::MoveState::Moving;
        if (started && agent->getMoveState() == NavMeshAgent::MoveState::Idle)
            break;
    }
    const Vec3 end = walker->getPosition3D();
    EXPECT_TRUE(started);
    EXPECT_LT(frames, 900) << "the agent never arrived";
    // The agent must end within 0.5 of the target in xz.
    EXPECT_LT(std::hypot(end.x - kEnd.x, end.z - kEnd.z), 0.5f);
    // The crowd cuts the corner by less than the agent's radius.
    EXPECT_LT(worst, engine::NavMeshAgentParam{}.radius);
    EXPECT_GT(movingFor, 0.0f);
}

TEST_F(NavMeshTest, DebugDrawSubmitsOnlyWhenEnabled)
{
    engine::Scene* scene = runScene();
    NavMesh* mesh = lShapedMesh();
    scene->setNavMesh(mesh);
    frame();
    // The batch count with debug drawing off is the baseline. Enabling it must add batches, and
    // disabling it must bring the count back to exactly this value.
    const int64_t without = director->getRenderer()->getDrawnBatches();
    mesh->setDebugDrawEnable(true);
    frame();
    EXPECT_GT(director->getRenderer()->getDrawnBatches(), without);
    mesh->setDebugDrawEnable(false);
    frame();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), without);
}

TEST_F(NavMeshTest, BadPolygonsAreRefusedWithALogLine)
{
    test::LogCapture log;
    const std::vector<Vec3> vertices = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}};
    // Two indices do not make a polygon, and index 9 is past the three vertices. Each refusal
    // returns nullptr and logs one problem.
    EXPECT_EQ(NavMesh::create(vertices, {{0, 1}}, NavMesh::BuildSettings{}), nullptr);
    EXPECT_EQ(NavMesh::create(vertices, {{0, 1, 9}}, NavMesh::BuildSettings{}), nullptr);
    EXPECT_EQ(log.problems().size(), 2u);
}

// A 12 x 6 floor (x 0..12, z 0..6) in tiles of 3.2 m; walkable ground is eroded by the agent radius.
NavMesh::BuildSettings tiledSettings()
{
    NavMesh::BuildSettings settings;
    settings.cellSize = 0.1f;
    // 32 cells of 0.1 m make the 3.2 m tiles the comment above gives.
    settings.tileSize = 32;
    return settings;
}

NavMesh* tiledFloor()
{
    const std::vector<Vec3> vertices = {{0, 0, 0}, {0, 0, 6}, {12, 0, 6}, {12, 0, 0}};
    // Only createTiled gives a mesh a tile cache; the plain mesh below refuses obstacles.
    return NavMesh::createTiled(vertices, {{0, 1, 2, 3}}, tiledSettings());
}

const Vec3 kFloorStart(1.0f, 0.0f, 3.0f);
const Vec3 kFloorEnd(11.0f, 0.0f, 3.0f);
const Vec3 kMiddle(6.0f, 0.0f, 3.0f);
constexpr float kObstacleRadius = 1.0f;
// Obstacle cuts follow the cells and the contour simplification, not the exact circle.
constexpr float kCutTolerance = 0.2f;

// A one-point path is measured as point-to-point distance, because distanceToPath needs at least
// two points.
float closestApproach(const std::vector<Vec3>& path, const Vec3& centre)
{
    return path.size() == 1 ? std::hypot(path[0].x - centre.x, path[0].z - centre.z) : distanceToPath(centre, path);
}

/// Steps the mesh until every obstacle change is built into the tiles.
bool settle(NavMesh* mesh)
{
    // Up to 100 steps of 1/60 s. It returns false if the obstacle changes are still not built
    // after that.
    for (int i = 0; i < 100; ++i)
    {
        mesh->update(1.0f / 60.0f);
        if (mesh->isUpToDate())
            return true;
    }
    return false;
}

engine::Node* obstacleNode(engine::Node* parent, const Vec3& at, NavMeshObstacle** out = nullptr)
{
    engine::Node* node = engine::Node::create();
    node->setPosition3D(at);
    parent->addChild(node);
    // Radius 1 matches kObstacleRadius, and the height is 2.
    NavMeshObstacle* obstacle = NavMeshObstacle::create(kObstacleRadius, 2.0f);
    node->addComponent(obstacle);
    if (out)
        *out = obstacle;
    return node;
}

TEST_F(NavMeshTest, ObstacleBendsThePathAndRemovingItStraightensIt)
{
    NavMesh* mesh = tiledFloor();
    ASSERT_NE(mesh, nullptr);
    std::vector<Vec3> path;
    ASSERT_TRUE(mesh->findPath(kFloorStart, kFloorEnd, &path));
    ASSERT_EQ(path.size(), 2u);

    engine::Node* root = engine::Node::create();
    NavMeshObstacle* obstacle = nullptr;
    obstacleNode(root, kMiddle, &obstacle);
    ASSERT_TRUE(mesh->addNavMeshObstacle(obstacle));
    // A non-zero reference shows the tile cache accepted the obstacle; removal sets it back to 0.
    EXPECT_NE(obstacle->getObstacleRef(), 0u);
    ASSERT_TRUE(settle(mesh));
    ASSERT_TRUE(mesh->findPath(kFloorStart, kFloorEnd, &path));
    EXPECT_GT(path.size(), 2u);
    // The bent path must stay more than 1 - 0.2 = 0.8 from the obstacle's centre.
    EXPECT_GT(closestApproach(path, kMiddle), kObstacleRadius - kCutTolerance);
    EXPECT_NEAR(path.back().x, kFloorEnd.x, 0.05f);

    // Removing the obstacle clears its reference at once, but the path only straightens after the
    // rebuild done by settle().
    mesh->removeNavMeshObstacle(obstacle);
    EXPECT_EQ(obstacle->getObstacleRef(), 0u);
    ASSERT_TRUE(settle(mesh));
    ASSERT_TRUE(mesh->findPath(kFloorStart, kFloorEnd, &path));
    EXPECT_EQ(path.size(), 2u);
}

TEST_F(NavMeshTest, WalkingAgentTurnsAsideForAnObstaclePlacedInItsWay)
{
    engine::Scene* scene = runScene();
    NavMesh* mesh = tiledFloor();
    ASSERT_NE(mesh, nullptr);
    scene->setNavMesh(mesh);
    engine::Node* walker = engine::Node::create();
    walker->setPosition3D(kFloorStart);
    scene->addChild(walker);
    NavMeshAgent* agent = NavMeshAgent::create(engine::NavMeshAgentParam{});
    walker->addComponent(agent);
    ASSERT_TRUE(mesh->addNavMeshAgent(agent));
    agent->move(kFloorEnd);
    for (int i = 0; i < 10; ++i)
        frame();
    ASSERT_EQ(agent->getMoveState(), NavMeshAgent::MoveState::Moving);
    // After 10 frames the agent must still be moving and more than 2 m short of x = 6, so the
    // obstacle is placed ahead of it.
    ASSERT_LT(walker->getPosition3D().x, kMiddle.x - 2.0f) << "the agent passed the obstacle's place already";

    NavMeshObstacle* obstacle = nullptr;
    obstacleNode(scene, kMiddle, &obstacle);
    ASSERT_TRUE(mesh->addNavMeshObstacle(obstacle));
    bool built = false;
    float closest = 1e9f;
    int frames = 0;
    for (; frames < 900 && agent->getMoveState() == NavMeshAgent::MoveState::Moving; ++frames)
    {
        frame();
        // built latches once the tile cache has taken in the obstacle.
        built = built || mesh->isUpToDate();
        if (built)
        {
            const Vec3 at = walker->getPosition3D();
            // Closeness is only measured after the build, because the agent may pass near the spot
            // before the cut exists.
            closest = std::min(closest, std::hypot(at.x - kMiddle.x, at.z - kMiddle.z));
        }
    }
    const Vec3 end = walker->getPosition3D();
    EXPECT_TRUE(built);
    EXPECT_LT(frames, 900) << "the agent never arrived";
    EXPECT_LT(std::hypot(end.x - kFloorEnd.x, end.z - kFloorEnd.z), 0.5f);
    EXPECT_GT(closest, kObstacleRadius - kCutTolerance);
}

TEST_F(NavMeshTest, ObstacleFollowsItsNodeAlongTheGround)
{
    NavMesh* mesh = tiledFloor();
    ASSERT_NE(mesh, nullptr);
    engine::Node* root = engine::Node::create();
    NavMeshObstacle* obstacle = nullptr;
    engine::Node* node = obstacleNode(root, kMiddle, &obstacle);
    ASSERT_TRUE(mesh->addNavMeshObstacle(obstacle));
    ASSERT_TRUE(settle(mesh));

    // Only x changes: the obstacle moves all the same, and the node is not put back.
    const Vec3 moved(8.5f, 0.0f, 3.0f);
    // The obstacle follows its node, and the node keeps x 8.5 rather than being moved back to
    // where the obstacle was.
    node->setPosition3D(moved);
    ASSERT_TRUE(settle(mesh));
    EXPECT_FLOAT_EQ(node->getPosition3D().x, moved.x);
    std::vector<Vec3> path;
    ASSERT_TRUE(mesh->findPath(kFloorStart, kFloorEnd, &path));
    EXPECT_GT(closestApproach(path, moved), kObstacleRadius - kCutTolerance);
    // The straight part of the path runs through (6, 3), so its distance to the old place is near
    // 0.
    EXPECT_LT(closestApproach(path, kMiddle), kObstacleRadius - kCutTolerance) << "the old place is still cut out";

    // A new radius re-places it too, and the node takes what the cache holds.
    obstacle->setRadius(2.0f);
    // After the radius becomes 2, the path must keep 2 - 0.2 = 1.8 from the moved centre, and
    // getRadius reports the new value.
    ASSERT_TRUE(settle(mesh));
    ASSERT_TRUE(mesh->findPath(kFloorStart, kFloorEnd, &path));
    EXPECT_GT(closestApproach(path, moved), 2.0f - kCutTolerance);
    EXPECT_FLOAT_EQ(obstacle->getRadius(), 2.0f);
}

TEST_F(NavMeshTest, ObstacleToNodeOnlyPutsTheNodeBack)
{
    NavMesh* mesh = tiledFloor();
    ASSERT_NE(mesh, nullptr);
    engine::Node* root = engine::Node::create();
    root->setPosition3D(Vec3(1.0f, 0.0f, 0.0f));
    NavMeshObstacle* obstacle = nullptr;
    // In the parent's space: world (6, 0, 3).
    engine::Node* node = obstacleNode(root, Vec3(5.0f, 0.0f, 3.0f), &obstacle);
    ASSERT_TRUE(mesh->addNavMeshObstacle(obstacle));
    // With OBSTACLE_TO_NODE the obstacle is the source. One update moves the node back to the
    // obstacle's world point (6, 0, 3), put into the parent's space as 6 - 1 = 5 in x and 3 in z.
    obstacle->setSyncFlag(NavMeshObstacle::OBSTACLE_TO_NODE);
    node->setPosition3D(Vec3(2.0f, 0.0f, 1.0f));
    mesh->update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(node->getPosition3D().x, 5.0f);
    EXPECT_FLOAT_EQ(node->getPosition3D().z, 3.0f);
}

TEST_F(NavMeshTest, ObstaclesAndBadTilesAreRefusedWithALogLine)
{
    test::LogCapture log;
    NavMesh* plain = lShapedMesh();
    ASSERT_NE(plain, nullptr);
    engine::Node* root = engine::Node::create();
    NavMeshObstacle* obstacle = nullptr;
    obstacleNode(root, Vec3(2.0f, 0.0f, 2.0f), &obstacle);
    // A mesh built with create() has no tile cache, so it refuses obstacles.
    EXPECT_FALSE(plain->addNavMeshObstacle(obstacle));
    EXPECT_FALSE(plain->hasTileCache());
    // A radius of 0 makes create return nullptr.
    EXPECT_EQ(NavMeshObstacle::create(0.0f, 1.0f), nullptr);

    const std::vector<Vec3> vertices = {{0, 0, 0}, {0, 0, 6}, {12, 0, 6}};
    NavMesh::BuildSettings huge = tiledSettings();
    huge.tileSize = 250;
    // A tile size of 250 is refused, and so are a two-index polygon and index 7 past three
    // vertices.
    EXPECT_EQ(NavMesh::createTiled(vertices, {{0, 1, 2}}, huge), nullptr);
    EXPECT_EQ(NavMesh::createTiled(vertices, {{0, 1}}, tiledSettings()), nullptr);
    EXPECT_EQ(NavMesh::createTiled(vertices, {{0, 1, 7}}, tiledSettings()), nullptr);
    EXPECT_EQ(log.problems().size(), 4u);

    NavMesh::BuildSettings oneObstacle = tiledSettings();
    oneObstacle.maxObstacles = 1;
    NavMesh* tiled = NavMesh::createTiled({{0, 0, 0}, {0, 0, 6}, {12, 0, 6}, {12, 0, 0}}, {{0, 1, 2, 3}}, oneObstacle);
    ASSERT_NE(tiled, nullptr);
    NavMeshObstacle* first = nullptr;
    NavMeshObstacle* second = nullptr;
    obstacleNode(root, Vec3(3.0f, 0.0f, 3.0f), &first);
    obstacleNode(root, Vec3(9.0f, 0.0f, 3.0f), &second);
    EXPECT_TRUE(tiled->addNavMeshObstacle(first));
    // maxObstacles 1 leaves no slot for the second obstacle, so its reference stays 0 and one more
    // problem is logged.
    EXPECT_FALSE(tiled->addNavMeshObstacle(second));
    EXPECT_EQ(second->getObstacleRef(), 0u);
    EXPECT_EQ(log.problems().size(), 5u);
    // Once the first is gone its slot is free again.
    tiled->removeNavMeshObstacle(first);
    // The removal has to be built by settle() before the freed slot can take the second obstacle.
    ASSERT_TRUE(settle(tiled));
    EXPECT_TRUE(tiled->addNavMeshObstacle(second));
}

TEST_F(NavMeshTest, DebugDrawShowsObstacles)
{
    engine::Scene* scene = runScene();
    NavMesh* mesh = tiledFloor();
    ASSERT_NE(mesh, nullptr);
    scene->setNavMesh(mesh);
    mesh->setDebugDrawEnable(true);
    frame();
    // Debug drawing is already on for the baseline, so the only change measured is the obstacle.
    const int64_t without = director->getRenderer()->getDrawnVertices();
    NavMeshObstacle* obstacle = nullptr;
    obstacleNode(scene, kMiddle, &obstacle);
    ASSERT_TRUE(mesh->addNavMeshObstacle(obstacle));
    frame();
    // One frame after adding the obstacle is enough for more vertices to be drawn; no settle()
    // comes first.
    EXPECT_GT(director->getRenderer()->getDrawnVertices(), without);
}

} // namespace
