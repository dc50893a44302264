#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/Vec3.h"
#include "engine/scene/Node.h"

namespace engine::detail
{

/// Navigation works in world space; nodes are placed in their parent's space.
inline Vec3 worldPositionOf(Node* node)
{
    const Mat4 world = node->getNodeToWorldTransform();
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

inline Vec3 toParentSpace(Node* node, const Vec3& world)
{
    Node* parent = node->getParent();
    if (!parent)
        return world;
    Vec3 local;
    parent->getWorldToNodeTransform().transformPoint(world, &local);
    return local;
}

} // namespace engine::detail
