/*
 * Builds trigger volumes from a box or sphere shape wrapped in a pair-caching ghost object; the
 * collider owns both the shape and the ghost. Creation rejects non-positive sizes before
 * allocating anything. init then sets the ghost up to report overlaps without any collision
 * response, and to lead back to the collider through its user pointer.
 */
#include "engine/scene/physics3d/Physics3DCollider.h"

#include "engine/core/Create.h"
#include "engine/scene/physics3d/Physics3DConversions.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <new>

namespace engine
{

Physics3DCollider* Physics3DCollider::createBox(const Vec3& halfExtents)
{
    // Written with ! so that a NaN extent is rejected as well.
    if (!(halfExtents.x > 0.0f && halfExtents.y > 0.0f && halfExtents.z > 0.0f))
        return nullptr;
    auto* collider = new (std::nothrow) Physics3DCollider();
    return finishCreate(collider,
                        collider && collider->init(std::make_unique<btBoxShape>(convertVec3TobtVector3(halfExtents))));
}

Physics3DCollider* Physics3DCollider::createSphere(float radius)
{
    if (!(radius > 0.0f))
        return nullptr;
    auto* collider = new (std::nothrow) Physics3DCollider();
    return finishCreate(collider, collider && collider->init(std::make_unique<btSphereShape>(radius)));
}

Physics3DCollider::~Physics3DCollider() = default;

bool Physics3DCollider::init(std::unique_ptr<btCollisionShape> shape)
{
    m_shape = std::move(shape);
    // The ghost keeps only a raw pointer to m_shape. m_ghost is declared after m_shape, so it is
    // destroyed first and never outlives the shape.
    m_ghost = std::make_unique<btPairCachingGhostObject>();
    m_ghost->setCollisionShape(m_shape.get());
    // Contacts are found and reported, but the solver never pushes anything out of a trigger.
    m_ghost->setCollisionFlags(m_ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Keeps the ghost from being deactivated, so overlaps go on being reported while nothing
    // moves.
    m_ghost->setActivationState(DISABLE_DEACTIVATION);
    // Lets code that is handed the library's collision object get back to this collider.
    m_ghost->setUserPointer(this);
    return true;
}

btCollisionObject* Physics3DCollider::getCollisionObject() const
{
    return m_ghost.get();
}

Mat4 Physics3DCollider::getWorldTransform() const
{
    return convertbtTransformToMat4(m_ghost->getWorldTransform());
}

void Physics3DCollider::setWorldTransform(const Mat4& transform)
{
    m_ghost->setWorldTransform(convertMat4TobtTransform(transform));
}

} // namespace engine
