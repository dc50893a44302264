#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec3.h"
#include "engine/scene/Component.h"
#include "engine/scene/physics3d/Physics3DObject.h"

namespace engine
{

/// Ties a physics object to its owner node: before each step the node poses the object, after it the object
/// poses the node (each direction when its sync flag is set). Engine thread only.
class Physics3DComponent : public Component
{
public:
    enum PhysicsSyncFlag
    {
        NONE = 0,
        NODE_TO_PHYSICS = 1,
        PHYSICS_TO_NODE = 2,
        NODE_AND_NODE = NODE_TO_PHYSICS | PHYSICS_TO_NODE,
    };

    static const char* const kComponentName;

    /// The object sits at `translateInPhysics` and `rotInPhysics` relative to the owner; both directions sync.
    static Physics3DComponent* create(Physics3DObject* physicsObj, const Vec3& translateInPhysics = Vec3::ZERO,
                                      const Quaternion& rotInPhysics = Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    ~Physics3DComponent() override;

    Physics3DObject* getPhysics3DObject() const { return m_physics3DObj.get(); }
    void setSyncFlag(int flag) { m_syncFlag = flag; }
    int getSyncFlag() const { return m_syncFlag; }

    void syncNodeToPhysics();
    void syncPhysicsToNode();

private:
    Physics3DComponent() = default;

    RefPtr<Physics3DObject> m_physics3DObj;
    Mat4 m_transformInPhysics;
    Mat4 m_invTransformInPhysics;
    int m_syncFlag = NODE_AND_NODE;
};

} // namespace engine
