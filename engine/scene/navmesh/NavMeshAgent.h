#pragma once

#include "engine/core/Vec3.h"
#include "engine/scene/Component.h"

#include <functional>

class dtCrowd;
class dtNavMeshQuery;

namespace engine
{

/// How an agent moves through the crowd.
struct NavMeshAgentParam
{
    float radius = 0.6f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float collisionQueryRange = 0.6f * 12.0f;
    float pathOptimizationRange = 0.6f * 30.0f;
    float separationWeight = 2.0f;
    unsigned char updateFlags = 0x1F;
    unsigned char obstacleAvoidanceType = 3;
    unsigned char queryFilterType = 0;
};

/// Moves its owner node along a navigation mesh as one agent of the mesh's crowd. Before the crowd steps, the
/// node's world position goes to the agent (sync flag NODE_TO_AGENT); after, the agent's position comes back
/// to the node (AGENT_TO_NODE). Engine thread only.
class NavMeshAgent : public Component
{
public:
    enum NavMeshAgentSyncFlag
    {
        NONE = 0,
        NODE_TO_AGENT = 1,
        AGENT_TO_NODE = 2,
        NODE_AND_NODE = NODE_TO_AGENT | AGENT_TO_NODE,
    };
    enum class MoveState
    {
        Idle = 0,
        Moving = 1,
    };
    /// Called before each crowd step while moving, with seconds since the move began.
    using MoveCallback = std::function<void(NavMeshAgent* agent, float totalTimeAfterMove)>;

    static const char* const kComponentName;

    static NavMeshAgent* create(const NavMeshAgentParam& param);
    ~NavMeshAgent() override = default;

    /// Heads for `destination` from the next step on.
    void move(const Vec3& destination, const MoveCallback& callback = nullptr);
    MoveState getMoveState() const { return m_state; }
    Vec3 getVelocity() const;

    void setSyncFlag(int flag) { m_syncFlag = flag; }
    int getSyncFlag() const { return m_syncFlag; }
    void setParam(const NavMeshAgentParam& param);
    const NavMeshAgentParam& getParam() const { return m_param; }
    void setRotationFollowsVelocity(bool follows, const Vec3& referenceAxis = Vec3(1.0f, 0.0f, 0.0f));

    int getAgentId() const { return m_agentId; }
    /// Called by the mesh when the agent joins or leaves its crowd.
    void setCrowd(dtCrowd* crowd, dtNavMeshQuery* query, int agentId);
    void preUpdate(float deltaTime);
    void postUpdate(float deltaTime);

private:
    NavMeshAgent() = default;
    void syncToAgent();
    void syncToNode();

    NavMeshAgentParam m_param;
    bool m_paramChanged = false;
    dtCrowd* m_crowd = nullptr;
    dtNavMeshQuery* m_query = nullptr;
    int m_agentId = -1;
    int m_syncFlag = NODE_AND_NODE;
    Vec3 m_destination;
    bool m_needMove = false;
    MoveState m_state = MoveState::Idle;
    float m_totalTimeAfterMove = 0.0f;
    MoveCallback m_moveCallback;
    bool m_rotationFollowsVelocity = false;
    Vec3 m_referenceAxis{1.0f, 0.0f, 0.0f};
};

} // namespace engine
