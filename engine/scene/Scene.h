#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/Node.h"

#include <vector>

namespace engine
{

class Camera;
class EventListenerCustom;
class NavMesh;
class Physics3DWorld;
class Renderer;

/// Root of a screen. The Director renders the running scene once a frame,
/// once per visible camera in render order. Every scene owns a default
/// camera (flag 1) as a child.
class Scene : public Node
{
public:
    static Scene* create();

    ~Scene() override;
    bool init() override;
    std::string getDescription() const override;

    /// Removes every child but the default camera.
    void removeAllChildren() override;

    /// The cameras of this scene in render order. A camera joins the list
    /// when it enters the scene and leaves it on exit.
    const std::vector<Camera*>& getCameras();
    Camera* getDefaultCamera() const { return m_defaultCamera; }
    void setCameraOrderDirty() { m_cameraOrderDirty = true; }

    /// Visits the scene for each visible camera and has the renderer draw
    /// what was queued.
    virtual void render(Renderer* renderer);

    /// Steps the 3D physics world, then the navigation mesh, each when present.
    void stepPhysicsAndNavigation(float deltaTime);

    /// The scene's 3D physics world (retained; null: none). Its debug drawing joins the default camera's pass.
    void setPhysics3DWorld(Physics3DWorld* world);
    Physics3DWorld* getPhysics3DWorld() const { return m_physics3DWorld.get(); }
    /// The scene's navigation mesh (retained; null: none), debug-drawn in the pass of `camera` (null: the
    /// default camera).
    void setNavMesh(NavMesh* navMesh, Camera* camera = nullptr);
    NavMesh* getNavMesh() const { return m_navMesh.get(); }

    /// Re-initialises the default camera for the Director's new projection
    /// or window size.
    void onProjectionChanged();

protected:
    Scene();

private:
    friend class Camera;

    std::vector<Camera*> m_cameras; // not retained: each camera is a node of the tree
    Camera* m_defaultCamera = nullptr;
    bool m_cameraOrderDirty = true;
    EventListenerCustom* m_eventProjectionChangedListener = nullptr; // retained
    RefPtr<Physics3DWorld> m_physics3DWorld;
    RefPtr<NavMesh> m_navMesh;
    Camera* m_navMeshCamera = nullptr; // not retained: one of m_cameras, or null for the default
};

} // namespace engine
