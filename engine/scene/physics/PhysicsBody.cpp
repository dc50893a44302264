/*
 * Translates between the node's view of a body and the simulation's values. The node side uses a
 * position in points and a rotation in degrees, clockwise positive; the simulation side uses
 * coordinates shifted by m_positionOffset and an angle in radians, counter-clockwise positive. The
 * setters write the simulated values, and the getters convert them back and cache the results in
 * the m_last fields.
 */
#include "engine/scene/physics/PhysicsBody.h"

#include "engine/core/Create.h"
#include "engine/scene/Node.h"
#include "engine/scene/physics/PhysicsWorld.h"

#include <cmath>
#include <new>

namespace engine
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
}

PhysicsBody* PhysicsBody::create()
{
    auto* body = new (std::nothrow) PhysicsBody();
    return finishCreate(body, true);
}

Vec2 PhysicsBody::getPosition()
{
    // While reset is set, the owner's world position is reported; with reset set but no owner, the
    // previously cached position is returned unchanged.
    if (m_positionReset && m_owner)
    {
        Node* parent = m_owner->getParent();
        m_lastPosition = parent ? parent->convertToWorldSpace(m_owner->getPosition()) : m_owner->getPosition();
    }
    else if (!m_positionReset)
    {
        m_lastPosition = Vec2(static_cast<float>(m_simulatedX - m_positionOffset.x),
                              static_cast<float>(m_simulatedY - m_positionOffset.y));
    }
    return m_lastPosition;
}

float PhysicsBody::getRotation()
{
    if (m_simulatedAngle != m_lastAngle)
    {
        m_lastAngle = m_simulatedAngle;
        // Example: an angle of π/2 with offset 0 gives -90 degrees, and setRotation(-90) turns
        // that back into exactly π/2.
        m_lastRotation = static_cast<float>(m_simulatedAngle * -180.0 / kPi - m_rotationOffset);
    }
    return m_lastRotation;
}

void PhysicsBody::removeFromWorld()
{
    if (m_world)
        m_world->removeBody(this);
}

void PhysicsBody::setPosition(const Vec2& position)
{
    // This adds the offset that getPosition subtracts, so with reset off, getPosition returns the
    // position just set.
    setSimulatedPosition(static_cast<double>(position.x) + m_positionOffset.x,
                         static_cast<double>(position.y) + m_positionOffset.y);
}

void PhysicsBody::setRotation(float rotation)
{
    setSimulatedAngle(-(static_cast<double>(rotation) + m_rotationOffset) * kPi / 180.0);
}

void PhysicsBody::setScale(float scaleX, float scaleY)
{
    m_scaleX = scaleX;
    m_scaleY = scaleY;
}

void PhysicsBody::setSimulatedPosition(double x, double y)
{
    m_simulatedX = x;
    m_simulatedY = y;
}

void PhysicsBody::setSimulatedAngle(double angle)
{
    m_simulatedAngle = angle;
}

} // namespace engine
