#pragma once

#include "engine/scene/Node.h"

#include <vector>

namespace engine
{

class Camera;
class EventListenerCustom;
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

    /// Steps navigation meshes and 3D physics; none are enabled here.
    void stepPhysicsAndNavigation(float deltaTime);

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
};

} // namespace engine
