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
class PhysicsWorld;
class Renderer;
struct RenderContext;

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

    using Node::addChild;
    /// Node's add, then the child's subtree joins the physics world (if any).
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    /// With a physics world: every node of `child`'s subtree is placed in it
    /// and its body (if any) added. Nothing without one.
    void addChildToPhysicsWorld(Node* child);

    /// The cameras of this scene in render order. A camera joins the list
    /// when it enters the scene and leaves it on exit.
    const std::vector<Camera*>& getCameras();
    Camera* getDefaultCamera() const { return m_defaultCamera; }
    void setCameraOrderDirty() { m_cameraOrderDirty = true; }

    /// Visits the scene for each visible camera and has the renderer draw
    /// what was queued.
    virtual void render(Renderer* renderer);

    /// Steps the physics world (when it steps itself), the 3D physics world,
    /// then the navigation mesh, each when present.
    void stepPhysicsAndNavigation(float deltaTime);

    /// The scene's 2D physics world (retained; null: none). Set it before
    /// adding the nodes whose bodies it should hold.
    void setPhysicsWorld(PhysicsWorld* world);
    PhysicsWorld* getPhysicsWorld() const { return m_physicsWorld.get(); }
    /// The scene's 3D physics world (retained; null: none). Its debug drawing
    /// is rendered after the camera passes, seen by the debug camera.
    void setPhysics3DWorld(Physics3DWorld* world);
    Physics3DWorld* getPhysics3DWorld() const { return m_physics3DWorld.get(); }
    /// The camera the 3D physics debug drawing is seen by (retained); null:
    /// the default camera of the last render, when it rendered.
    void setPhysics3DDebugCamera(Camera* camera);
    Camera* getPhysics3DDebugCamera() const { return m_physics3DDebugCamera.get(); }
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

    /// Renders the 3D physics world's debug drawing seen by the debug camera,
    /// or else by `passDefaultCamera`; nothing when neither exists.
    void renderPhysics3DDebug(Renderer* renderer, RenderContext context, Camera* passDefaultCamera);
    /// Whether the pass of `next`, the camera rendering right after `camera`, sees the scene as
    /// `camera` does, over the same pixels, and would queue its commands alike save for those that
    /// `camera`'s culling left out.
    bool passRepeats(const Camera* camera, Camera* next) const;

    std::vector<Camera*> m_cameras; // not retained: each camera is a node of the tree
    Camera* m_defaultCamera = nullptr;
    bool m_cameraOrderDirty = true;
    RefPtr<EventListenerCustom> m_eventProjectionChangedListener;
    RefPtr<PhysicsWorld> m_physicsWorld;
    RefPtr<Physics3DWorld> m_physics3DWorld;
    RefPtr<Camera> m_physics3DDebugCamera;
    RefPtr<NavMesh> m_navMesh;
    Camera* m_navMeshCamera = nullptr; // not retained: one of m_cameras, or null for the default
};

} // namespace engine
