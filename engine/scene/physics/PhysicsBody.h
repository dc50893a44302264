#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"

namespace engine
{

class Node;
class PhysicsWorld;

/// A 2D physics body as the scene graph sees it: the node it belongs to, the
/// world it lives in, and its simulated position and angle, which the node
/// follows during the visit (Node::updateTransformFromPhysics) and which the
/// node poses before a step (Node::updatePhysicsBodyTransform).
///
/// The simulation itself is not part of this engine: whatever steps the
/// world sets the simulated position and angle. Attach a body with
/// Node::setPhysicsBody (the node retains it). Engine thread only.
class PhysicsBody : public Ref
{
public:
    /// A body at the origin with angle 0, in no world; autoreleased.
    static PhysicsBody* create();

    /// The position the node follows: the owner's world position while the
    /// position-reset flag is set, else the simulated position minus the
    /// position offset. Cached as the last position.
    Vec2 getPosition();
    /// The rotation in degrees the node follows (clockwise positive): the
    /// simulated angle turned into degrees minus the rotation offset;
    /// recomputed only when the angle changed.
    float getRotation();
    /// Leaves its world, if any.
    void removeFromWorld();

    /// Poses the body: the simulated position becomes `position` plus the
    /// position offset.
    void setPosition(const Vec2& position);
    /// Poses the body: the simulated angle becomes the one getRotation turns
    /// back into `rotation`.
    void setRotation(float rotation);
    void setScale(float scaleX, float scaleY);
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    // The simulation's side: position in world points, angle in radians
    // (counter-clockwise positive).
    void setSimulatedPosition(double x, double y);
    void setSimulatedAngle(double angle);
    double getSimulatedX() const { return m_simulatedX; }
    double getSimulatedY() const { return m_simulatedY; }
    double getSimulatedAngle() const { return m_simulatedAngle; }

    void setPositionOffset(const Vec2& offset) { m_positionOffset = offset; }
    const Vec2& getPositionOffset() const { return m_positionOffset; }
    void setRotationOffset(float offset) { m_rotationOffset = offset; }
    float getRotationOffset() const { return m_rotationOffset; }
    /// While set, getPosition reports the owner's position instead of the simulation's.
    void setPositionReset(bool reset) { m_positionReset = reset; }
    bool isPositionReset() const { return m_positionReset; }

    /// The position the owner last moved to; the owner follows again only
    /// when getPosition differs from it (or its parent moved).
    void recordPosition(const Vec2& position) { m_recordedPosition = position; }
    const Vec2& getRecordedPosition() const { return m_recordedPosition; }

    /// The node the body belongs to (not retained); set by Node::setPhysicsBody.
    Node* getNode() const { return m_owner; }
    void setNode(Node* owner) { m_owner = owner; }
    /// The world holding the body, or null; set by PhysicsWorld.
    PhysicsWorld* getWorld() const { return m_world; }
    void setWorld(PhysicsWorld* world) { m_world = world; }

private:
    PhysicsBody() = default;

    Node* m_owner = nullptr;
    PhysicsWorld* m_world = nullptr;
    double m_simulatedX = 0.0;
    double m_simulatedY = 0.0;
    double m_simulatedAngle = 0.0;
    Vec2 m_positionOffset;
    float m_rotationOffset = 0.0f;
    bool m_positionReset = false;
    Vec2 m_lastPosition;
    double m_lastAngle = 0.0;
    float m_lastRotation = 0.0f;
    Vec2 m_recordedPosition;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
};

} // namespace engine
