#include "engine/scene/navmesh/NavMesh.h"

#include "engine/renderer/Renderer.h"
#include "engine/scene/navmesh/NavMeshAgent.h"

#include "../RenderFixture.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <vector>

using engine::NavMesh;
using engine::NavMeshAgent;
using engine::Vec3;

namespace
{

using NavMeshTest = test::RenderFixture;

/// Three 4 x 4 cells in an L on the ground: (0..4, 0..4), (4..8, 0..4) and (4..8, 4..8) in x and z.
NavMesh* lShapedMesh()
{
    const std::vector<Vec3> vertices = {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {0, 0, 4},
                                        {4, 0, 4}, {8, 0, 4}, {4, 0, 8}, {8, 0, 8}};
    const std::vector<std::vector<int>> polygons = {{0, 3, 4, 1}, {1, 4, 5, 2}, {4, 6, 7, 5}};
    return NavMesh::create(vertices, polygons, NavMesh::BuildSettings{});
}

const Vec3 kStart(1.0f, 0.0f, 1.0f);
const Vec3 kEnd(6.0f, 0.0f, 7.0f);

float distanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float lengthSquared = dx * dx + dz * dz;
    float t = lengthSquared > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSquared : 0.0f;
    t = std::max(0.0f, std::min(1.0f, t));
    return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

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
    ASSERT_EQ(path.size(), 3u);
    EXPECT_NEAR(path[1].x, 4.0f, 0.05f);
    EXPECT_NEAR(path[1].z, 4.0f, 0.05f);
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
    NavMeshAgent* agent = NavMeshAgent::create(engine::NavMeshAgentParam{});
    walker->addComponent(agent);
    ASSERT_TRUE(mesh->addNavMeshAgent(agent));
    float movingFor = 0.0f;
    agent->move(kEnd, [&](NavMeshAgent*, float seconds) { movingFor = seconds; });

    float worst = 0.0f;
    int frames = 0;
    bool started = false;
    for (; frames < 900; ++frames)
    {
        frame();
        const Vec3 at = walker->getPosition3D();
        worst = std::max(worst, distanceToPath(at, path));
        started = started || agent->getMoveState() == NavMeshAgent::MoveState::Moving;
        if (started && agent->getMoveState() == NavMeshAgent::MoveState::Idle)
            break;
    }
    const Vec3 end = walker->getPosition3D();
    EXPECT_TRUE(started);
    EXPECT_LT(frames, 900) << "the agent never arrived";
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
    EXPECT_EQ(NavMesh::create(vertices, {{0, 1}}, NavMesh::BuildSettings{}), nullptr);
    EXPECT_EQ(NavMesh::create(vertices, {{0, 1, 9}}, NavMesh::BuildSettings{}), nullptr);
    EXPECT_EQ(log.problems().size(), 2u);
}

} // namespace
