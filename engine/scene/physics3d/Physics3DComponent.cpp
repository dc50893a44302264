/*
 * Links a node to a physics object through a fixed local offset. create stores the offset matrix
 * and its inverse. syncNodeToPhysics pushes the node's scale-free world transform, times the
 * offset, into the object. syncPhysicsToNode removes the offset, moves into the parent's space and
 * writes position and rotation back to the node. The component and the object point at each other,
 * so the destructor clears the object's back pointer, but only if it still names this component.
 */
#include "engine/scene/physics3d/Physics3DComponent.h"

#include "engine/core/Create.h"
#include "engine/scene/Node.h"

#include <new>

namespace engine
{

const char* const Physics3DComponent::kComponentName = "___Physics3DComponent___";

Physics3DComponent* Physics3DComponent::create(Physics3DObject* physicsObj, const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhysics)
{
    if (!physicsObj)
        return nullptr;
    auto* component = new (std::nothrow) Physics3DComponent();
    if (!component || !component->init())
    {
        delete component;
        return nullptr;
    }
    component->setName(kComponentName);
    // The object is held in a RefPtr and is given a back pointer to this component.
    component->m_physics3DObj.reset(physicsObj);
    physicsObj->setComponent(component);
    Mat4 translation;
    Mat4 rotation;
    Mat4::createTranslation(translateInPhysics, &translation);
    Mat4::createRotation(rotInPhysics, &rotation);
    // The rotation is applied before the translation, so the object is turned by rotInPhysics
    // about its own origin and then placed at translateInPhysics.
    component->m_transformInPhysics = translation * rotation;
    // The inverse is computed once here because syncPhysicsToNode needs it after every step.
    component->m_invTransformInPhysics = component->m_transformInPhysics.getInversed();
    return finishCreate(component, true);
}

Physics3DComponent::~Physics3DComponent()
{
    if (m_physics3DObj && m_physics3DObj->getComponent() == this)
        m_physics3DObj->setComponent(nullptr);
}

void Physics3DComponent::syncNodeToPhysics()
{
    Node* owner = getOwner();
    if (!(m_syncFlag & NODE_TO_PHYSICS) || !m_physics3DObj || !owner)
        return;
    Mat4 world = owner->getNodeToWorldTransform();
    // The simulation knows no scale: keep only the basis directions.
    for (int column = 0; column < 3; ++column)
    {
        float* c = world.m + column * 4;
        Vec3 axis(c[0], c[1], c[2]);
        axis.normalize();
        c[0] = axis.x;
        c[1] = axis.y;
        c[2] = axis.z;
    }
    m_physics3DObj->setWorldTransform(world * m_transformInPhysics);
}

void Physics3DComponent::syncPhysicsToNode()
{
    Node* owner = getOwner();
    if (!(m_syncFlag & PHYSICS_TO_NODE) || !m_physics3DObj || !owner)
        return;
    // This removes the offset, then maps into the parent's space so the result can serve as the
    // node's local transform. The scale that decompose returns is discarded, so the node keeps its
    // own scale.
    Mat4 local = m_physics3DObj->getWorldTransform() * m_invTransformInPhysics;
    if (Node* parent = owner->getParent())
        local = parent->getWorldToNodeTransform() * local;
    Vec3 scale;
    Quaternion rotation;
    Vec3 translation;
    local.decompose(&scale, &rotation, &translation);
    owner->setPosition3D(translation);
    owner->setRotationQuat(rotation);
}

} // namespace engine
