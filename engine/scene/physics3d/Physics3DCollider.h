#pragma once

#include "engine/scene/physics3d/Physics3DObject.h"

class btCollisionShape;
class btPairCachingGhostObject;

namespace engine
{

/// A trigger volume: bodies pass through it unhindered, and while one touches it both objects' collision
/// callbacks receive the contact report after each step. Posed by its component like a body, or directly.
class Physics3DCollider : public Physics3DObject
{
public:
    /// A box of the given half extents; null unless all are positive.
    static Physics3DCollider* createBox(const Vec3& halfExtents);
    /// Null unless the radius is positive.
    static Physics3DCollider* createSphere(float radius);
    ~Physics3DCollider() override;

    PhysicsObjType getObjType() const override { return PhysicsObjType::COLLIDER; }
    btCollisionObject* getCollisionObject() const override;
    Mat4 getWorldTransform() const override;
    void setWorldTransform(const Mat4& transform) override;

private:
    Physics3DCollider() = default;
    bool init(std::unique_ptr<btCollisionShape> shape);

    std::unique_ptr<btCollisionShape> m_shape;
    std::unique_ptr<btPairCachingGhostObject> m_ghost;
};

} // namespace engine
