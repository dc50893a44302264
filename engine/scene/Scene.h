#pragma once

#include "engine/scene/Node.h"

namespace engine
{

class Renderer;

/// Root of a screen. The Director renders the running scene once a frame.
class Scene : public Node
{
public:
    static Scene* create();

    /// Visits the scene and has the renderer draw what it queued.
    virtual void render(Renderer* renderer);

    /// Steps navigation meshes and 3D physics; none are enabled here.
    void stepPhysicsAndNavigation(float deltaTime);

protected:
    Scene() = default;
};

} // namespace engine
