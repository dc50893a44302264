#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

#include <vector>

namespace engine
{

class PhysicsBody;

/// The 2D physics world of a scene, as the scene graph sees it: the bodies
/// it holds (retained), the flag that asks it to re-read body transforms from
/// their nodes before the next step, and the step itself.
///
/// The simulation is not part of this engine: `update` does nothing here,
/// and a body's simulated position and angle are whatever was set on it.
/// A world is retained by its scene and by every node placed in it, so a
/// node outliving its scene never points at a destroyed world.
/// Engine thread only.
class PhysicsWorld : public Ref
{
public:
    /// An empty world stepping itself each frame; autoreleased.
    static PhysicsWorld* create();

    ~PhysicsWorld() override;

    /// Takes `body` in (retained); nothing for null or a body already here.
    /// A body in another world leaves that one first.
    void addBody(PhysicsBody* body);
    /// Lets `body` go; nothing when it is not in this world.
    void removeBody(PhysicsBody* body);
    const std::vector<RefPtr<PhysicsBody>>& getBodies() const { return m_bodies; }

    /// Set when a node with bodies in its subtree moved, turned or scaled:
    /// the body transforms must be read from the nodes again.
    void setUpdateBodyTransform(bool update) { m_updateBodyTransform = update; }
    bool isUpdateBodyTransform() const { return m_updateBodyTransform; }

    /// Whether the scene steps the world every frame.
    void setAutoStep(bool autoStep) { m_autoStep = autoStep; }
    bool isAutoStep() const { return m_autoStep; }
    /// One step of `deltaTime` seconds; the simulation lives elsewhere.
    virtual void update(float deltaTime);

protected:
    PhysicsWorld() = default;

private:
    std::vector<RefPtr<PhysicsBody>> m_bodies;
    bool m_updateBodyTransform = false;
    bool m_autoStep = true;
};

} // namespace engine
