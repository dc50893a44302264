/*
 * Drives a scene node through a Detour crowd as one crowd agent. The mesh hands the component its
 * crowd, query and agent id through setCrowd, and a negative id or null crowd turns every crowd
 * access into a no-op. move only records a request. preUpdate, which runs before the crowd steps,
 * reports progress, pushes the node position and any changed parameters to the agent, then sends
 * the pending target. postUpdate, which runs after the step, copies the agent position back into
 * the node, marks arrival and can turn the node to face its velocity.
 */
#include "engine/scene/navmesh/NavMeshAgent.h"

#include "engine/core/Create.h"
#include "engine/core/Mat4.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/Node.h"
#include "engine/scene/navmesh/NavMeshNodeSpace.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace engine
{

namespace
{

// Copies each field one to one into the Detour struct; value-initialisation zeroes any field of
// dtCrowdAgentParams that is not set here.
dtCrowdAgentParams toCrowdParams(const NavMeshAgentParam& param)
{
    dtCrowdAgentParams out{};
    out.radius = param.radius;
    out.height = param.height;
    out.maxAcceleration = param.maxAcceleration;
    out.maxSpeed = param.maxSpeed;
    out.collisionQueryRange = param.collisionQueryRange;
    out.pathOptimizationRange = param.pathOptimizationRange;
    out.separationWeight = param.separationWeight;
    out.updateFlags = param.updateFlags;
    out.obstacleAvoidanceType = param.obstacleAvoidanceType;
    out.queryFilterType = param.queryFilterType;
    return out;
}

} // namespace

const char* const NavMeshAgent::kComponentName = "___NavMeshAgentComponent___";

// Allocation uses nothrow, so a failed allocation or a failed init frees the object and returns
// null instead of throwing.
NavMeshAgent* NavMeshAgent::create(const NavMeshAgentParam& param)
{
    auto* agent = new (std::nothrow) NavMeshAgent();
    if (!agent || !agent->init())
    {
        delete agent;
        return nullptr;
    }
    agent->setName(kComponentName);
    // m_paramChanged stays false here, so syncToAgent never pushes these values itself; only
    // setParam marks parameters for the crowd.
    agent->m_param = param;
    return finishCreate(agent, true);
}

void NavMeshAgent::setCrowd(dtCrowd* crowd, dtNavMeshQuery* query, int agentId)
{
    m_crowd = crowd;
    m_query = query;
    m_agentId = agentId;
}

// No path query happens here; preUpdate issues it, so two calls before one step keep only the last
// destination and callback.
void NavMeshAgent::move(const Vec3& destination, const MoveCallback& callback)
{
    m_destination = destination;
    m_moveCallback = callback;
    m_needMove = true;
}

Vec3 NavMeshAgent::getVelocity() const
{
    if (!m_crowd || m_agentId < 0)
        return Vec3::ZERO;
    const dtCrowdAgent* agent = m_crowd->getAgent(m_agentId);
    return agent ? Vec3(agent->vel[0], agent->vel[1], agent->vel[2]) : Vec3::ZERO;
}

// Reaches the crowd at the next syncToAgent, which runs only while the NODE_TO_AGENT flag is set.
void NavMeshAgent::setParam(const NavMeshAgentParam& param)
{
    m_param = param;
    m_paramChanged = true;
}

void NavMeshAgent::setRotationFollowsVelocity(bool follows, const Vec3& referenceAxis)
{
    m_rotationFollowsVelocity = follows;
    m_referenceAxis = referenceAxis;
}

// The callback runs before a new request resets the timer, so a move issued while already Moving
// reports the old elapsed time once more.
void NavMeshAgent::preUpdate(float deltaTime)
{
    if (m_state == MoveState::Moving)
    {
        m_totalTimeAfterMove += deltaTime;
        if (m_moveCallback)
            m_moveCallback(this, m_totalTimeAfterMove);
    }
    if ((m_syncFlag & NODE_TO_AGENT) && getOwner())
        syncToAgent();

    // m_needMove stays set while there is no crowd, so a move requested before the agent joins is
    // sent once setCrowd supplies one.
    if (!m_needMove || !m_crowd || !m_query || m_agentId < 0)
        return;
    const dtCrowdAgent* agent = m_crowd->getAgent(m_agentId);
    // An agent crossing an off-mesh link keeps m_needMove set, and the request is retried on each
    // later step until the link is done.
    if (!agent || agent->state == DT_CROWDAGENT_STATE_OFFMESH)
        return;
    m_state = MoveState::Moving;
    m_totalTimeAfterMove = 0.0f;
    dtPolyRef ref = 0;
    float nearest[3];
    const float target[3] = {m_destination.x, m_destination.y, m_destination.z};
    // Snaps the destination to the nearest polygon point within the crowd's query extents, using
    // the crowd's filter 0.
    m_query->findNearestPoly(target, m_crowd->getQueryExtents(), m_crowd->getFilter(0), &ref, nearest);
    m_crowd->requestMoveTarget(m_agentId, ref, nearest);
    m_needMove = false;
}

// Writes npos directly, so the next crowd step starts from where the node is rather than from
// where the simulation left the agent.
void NavMeshAgent::syncToAgent()
{
    if (!m_crowd || m_agentId < 0)
        return;
    dtCrowdAgent* agent = m_crowd->getEditableAgent(m_agentId);
    if (!agent)
        return;
    const Vec3 position = detail::worldPositionOf(getOwner());
    agent->npos[0] = position.x;
    agent->npos[1] = position.y;
    agent->npos[2] = position.z;
    if (m_paramChanged)
    {
        const dtCrowdAgentParams params = toCrowdParams(m_param);
        m_crowd->updateAgentParameters(m_agentId, &params);
        m_paramChanged = false;
    }
}

void NavMeshAgent::postUpdate(float)
{
    if ((m_syncFlag & AGENT_TO_NODE) && getOwner())
        syncToNode();
}

void NavMeshAgent::syncToNode()
{
    if (!m_crowd || m_agentId < 0)
        return;
    const dtCrowdAgent* agent = m_crowd->getAgent(m_agentId);
    if (!agent)
        return;
    Node* owner = getOwner();
    // The crowd works in world space; toParentSpace turns the agent's position into the parent's
    // space that setPosition3D expects.
    owner->setPosition3D(detail::toParentSpace(owner, Vec3(agent->npos[0], agent->npos[1], agent->npos[2])));
    // Arrived once the crowd has nothing left to follow.
    if (agent->targetState == DT_CROWDAGENT_TARGET_VALID && agent->ncorners == 0)
        m_state = MoveState::Idle;

    if (!m_rotationFollowsVelocity)
        return;
    Vec3 velocity(agent->vel[0], agent->vel[1], agent->vel[2]);
    // When every velocity component is within 0.3, the rotation is left unchanged.
    if (std::fabs(velocity.x) <= 0.3f && std::fabs(velocity.y) <= 0.3f && std::fabs(velocity.z) <= 0.3f)
        return;
    Node* parent = owner->getParent();
    if (parent)
    {
        // transformVector ignores translation, so only the direction moves into the parent's
        // space, where the node's rotation is expressed.
        parent->getWorldToNodeTransform().transformVector(&velocity);
    }
    velocity.normalize();
    Vec3 axis;
    Vec3::cross(m_referenceAxis, velocity, &axis);
    // The dot product is clamped so rounding just past plus or minus 1 cannot make acos return
    // NaN. Example: reference (1,0,0) and velocity (0,0,1) give axis (0,-1,0) and angle pi/2.
    const float angle = std::acos(std::max(-1.0f, std::min(1.0f, m_referenceAxis.dot(velocity))));
    // The cross product is zero when the velocity is parallel or opposite to the reference axis,
    // and the rotation is then left as it was.
    if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f)
        return;
    owner->setRotationQuat(Quaternion(axis, angle));
}

} // namespace engine
