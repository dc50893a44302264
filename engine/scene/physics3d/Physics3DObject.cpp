/*
 * Implements the shared collision-callback setter and a rigid body built from a box or sphere
 * shape. A body owns its shape, its motion state and the library's rigid body. Its pose is read
 * from the motion state and written to the motion state and the body together.
 */
#include "engine/scene/physics3d/Physics3DObject.h"

#include "engine/core/Create.h"
#include "engine/scene/physics3d/Physics3DConversions.h"
#include "engine/scene/physics3d/Physics3DWorld.h"

#include <btBulletDynamicsCommon.h>

#include <new>

namespace engine
{

void Physics3DObject::setCollisionCallback(const CollisionCallbackFunc& callback)
{
    m_collisionCallback = callback;
    // The world is told to rebuild its collision checking, since the callback set on one of its
    // objects has changed.
    if (m_world)
        m_world->setCollisionCheckingDirty();
}

Physics3DRigidBody* Physics3DRigidBody::createBox(float mass, const Vec3& halfExtents)
{
    auto* body = new (std::nothrow) Physics3DRigidBody();
    return finishCreate(body,
                        body && body->init(mass, std::make_unique<btBoxShape>(convertVec3TobtVector3(halfExtents))));
}

Physics3DRigidBody* Physics3DRigidBody::createSphere(float mass, float radius)
{
    auto* body = new (std::nothrow) Physics3DRigidBody();
    // A non-positive radius fails creation; box extents are not checked here.
    return finishCreate(body, body && radius > 0.0f && body->init(mass, std::make_unique<btSphereShape>(radius)));
}

Physics3DRigidBody::~Physics3DRigidBody() = default;

bool Physics3DRigidBody::init(float mass, std::unique_ptr<btCollisionShape> shape)
{
    // A negative mass fails. A zero mass gives a static body with zero inertia, while a positive
    // mass takes its inertia from the shape.
    if (mass < 0.0f || !shape)
        return false;
    m_shape = std::move(shape);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f)
        m_shape->calculateLocalInertia(mass, inertia);
    // The body starts at the identity pose. The motion state and shape given to the construction
    // info are owned by this object, not by m_body, and must stay valid as long as it does.
    m_motionState = std::make_unique<btDefaultMotionState>(btTransform::getIdentity());
    btRigidBody::btRigidBodyConstructionInfo info(mass, m_motionState.get(), m_shape.get(), inertia);
    m_body = std::make_unique<btRigidBody>(info);
    m_body->setUserPointer(this);
    return true;
}

btCollisionObject* Physics3DRigidBody::getCollisionObject() const
{
    return m_body.get();
}

Mat4 Physics3DRigidBody::getWorldTransform() const
{
    btTransform transform;
    m_motionState->getWorldTransform(transform);
    return convertbtTransformToMat4(transform);
}

void Physics3DRigidBody::setWorldTransform(const Mat4& transform)
{
    const btTransform t = convertMat4TobtTransform(transform);
    // All three are written so the body jumps straight to the new pose: the motion state, the
    // current transform and the interpolation transform agree, so no interpolated motion from the
    // old pose is left.
    m_motionState->setWorldTransform(t);
    m_body->setWorldTransform(t);
    m_body->setInterpolationWorldTransform(t);
}

Vec3 Physics3DRigidBody::getLinearVelocity() const
{
    return convertbtVector3ToVec3(m_body->getLinearVelocity());
}

void Physics3DRigidBody::setLinearVelocity(const Vec3& velocity)
{
    m_body->setLinearVelocity(convertVec3TobtVector3(velocity));
    // Wakes the body so that a deactivated one responds to the new velocity.
    m_body->activate(true);
}

} // namespace engine
