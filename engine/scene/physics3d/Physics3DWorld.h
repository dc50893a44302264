#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec3.h"

#include <memory>
#include <vector>

class btBroadphaseInterface;
class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;
class btSequentialImpulseConstraintSolver;

namespace engine
{

class Physics3DDebugDrawer;
class Physics3DObject;
class Renderer;

/// A 3D physics world a scene steps once per frame, before its navigation mesh. Each step syncs the objects'
/// nodes into the simulation, steps it (fixed sub-steps of 1/60 s, at most 3 a frame), syncs the results back
/// and reports contacts to the objects that asked for them. Engine thread only.
class Physics3DWorld : public Ref
{
public:
    static constexpr float kFixedTimeStep = 1.0f / 60.0f;
    static constexpr int kMaxSubSteps = 3;

    static Physics3DWorld* create(const Vec3& gravity = Vec3(0.0f, -9.8f, 0.0f));
    ~Physics3DWorld() override;

    /// Retains the object and adds it to the simulation; an object already in a world is refused.
    bool addPhysics3DObject(Physics3DObject* object);
    void removePhysics3DObject(Physics3DObject* object);
    void removeAllPhysics3DObjects();
    const std::vector<RefPtr<Physics3DObject>>& getPhysicsObjects() const { return m_objects; }

    void stepSimulate(float deltaTime);

    /// The debug drawer exists only while debug drawing is on.
    void setDebugDrawEnable(bool enable);
    bool isDebugDrawEnabled() const;
    /// Redraws the world into the debug drawer and submits it; nothing while debug drawing is off.
    void debugDraw(Renderer* renderer);

    /// Collision checking is recomputed at the next step (a callback was set or an object came or went).
    void setCollisionCheckingDirty() { m_collisionCheckingDirty = true; }
    /// Whether the pair cache feeds colliders their overlapping pairs (only while the world holds one).
    bool hasGhostPairCallback() const { return m_ghostPairCallbackInstalled; }

private:
    Physics3DWorld() = default;
    bool init(const Vec3& gravity);
    bool needCollisionChecking();
    void updateGhostPairCallback();
    void collisionChecking();

    std::unique_ptr<btDefaultCollisionConfiguration> m_configuration;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    std::unique_ptr<btGhostPairCallback> m_ghostPairCallback;
    std::unique_ptr<Physics3DDebugDrawer> m_debugDrawer;
    std::vector<RefPtr<Physics3DObject>> m_objects;
    bool m_needCollisionChecking = false;
    bool m_collisionCheckingDirty = true;
    bool m_ghostPairCheckPending = false;
    bool m_ghostPairCallbackInstalled = false;
};

} // namespace engine
