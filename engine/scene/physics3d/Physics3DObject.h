#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec3.h"

#include <functional>
#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionShape;
class btDefaultMotionState;
class btRigidBody;

namespace engine
{

class Physics3DComponent;
class Physics3DObject;
class Physics3DWorld;

/// What two touching objects report to their collision callbacks.
struct Physics3DCollisionInfo
{
    struct CollisionPoint
    {
        Vec3 localPositionOnA;
        Vec3 worldPositionOnA;
        Vec3 localPositionOnB;
        Vec3 worldPositionOnB;
        Vec3 worldNormalOnB;
    };

    Physics3DObject* objA = nullptr;
    Physics3DObject* objB = nullptr;
    std::vector<CollisionPoint> collisionPointList;
};

/// An object simulated by a 3D physics world. Engine thread only.
class Physics3DObject : public Ref
{
public:
    enum class PhysicsObjType
    {
        UNKNOWN = 0,
        RIGID_BODY = 1,
        COLLIDER = 2,
    };
    using CollisionCallbackFunc = std::function<void(const Physics3DCollisionInfo&)>;

    virtual PhysicsObjType getObjType() const = 0;
    /// The library's object; the world adds and removes it.
    virtual btCollisionObject* getCollisionObject() const = 0;
    virtual Mat4 getWorldTransform() const = 0;
    virtual void setWorldTransform(const Mat4& transform) = 0;

    /// Called after a step with each contact report that involves this object.
    void setCollisionCallback(const CollisionCallbackFunc& callback);
    const CollisionCallbackFunc& getCollisionCallback() const { return m_collisionCallback; }
    bool needCollisionCallback() const { return static_cast<bool>(m_collisionCallback); }

    Physics3DWorld* getPhysicsWorld() const { return m_world; }
    void setPhysicsWorld(Physics3DWorld* world) { m_world = world; }
    /// The component that ties this object to a node, or null.
    Physics3DComponent* getComponent() const { return m_component; }
    void setComponent(Physics3DComponent* component) { m_component = component; }

protected:
    Physics3DObject() = default;

    CollisionCallbackFunc m_collisionCallback;
    Physics3DWorld* m_world = nullptr;
    Physics3DComponent* m_component = nullptr;
};

/// A rigid body with a box or sphere shape; mass 0 makes it static.
class Physics3DRigidBody : public Physics3DObject
{
public:
    /// A box of the given half extents, or null when `mass` is negative.
    static Physics3DRigidBody* createBox(float mass, const Vec3& halfExtents);
    static Physics3DRigidBody* createSphere(float mass, float radius);
    ~Physics3DRigidBody() override;

    PhysicsObjType getObjType() const override { return PhysicsObjType::RIGID_BODY; }
    btCollisionObject* getCollisionObject() const override;
    btRigidBody* getRigidBody() const { return m_body.get(); }
    /// Read through the motion state, which the world updates after each step.
    Mat4 getWorldTransform() const override;
    void setWorldTransform(const Mat4& transform) override;

    Vec3 getLinearVelocity() const;
    void setLinearVelocity(const Vec3& velocity);

private:
    Physics3DRigidBody() = default;
    bool init(float mass, std::unique_ptr<btCollisionShape> shape);

    std::unique_ptr<btCollisionShape> m_shape;
    std::unique_ptr<btDefaultMotionState> m_motionState;
    std::unique_ptr<btRigidBody> m_body;
};

} // namespace engine
