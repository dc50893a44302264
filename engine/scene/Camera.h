#pragma once

#include "engine/renderer/Viewport.h"
#include "engine/scene/Node.h"

#include <cstdint>

namespace engine
{

class Scene;

/// A node whose world transform is the eye's pose. A scene renders its tree
/// once per visible camera; nodes draw only for cameras whose flag meets
/// their camera mask.
///
/// The camera being processed (while a scene renders, and while the event
/// dispatcher offers a touch to each camera in turn) is published as the
/// visiting camera; it is null at every other time.
class Camera : public Node
{
public:
    static Camera* create();

    /// The camera being processed, or null.
    static Camera* getVisitingCamera() { return s_visitingCamera; }
    /// Only scenes and the event dispatcher set it.
    static void setVisitingCamera(Camera* camera) { s_visitingCamera = camera; }

    /// Where cameras without a frame buffer of their own draw, in pixels;
    /// (0, 0, 1, 1) until the GL view sets it (GLView::setViewPortInPoints).
    static const experimental::Viewport& getDefaultViewport() { return s_defaultViewport; }
    static void setDefaultViewport(const experimental::Viewport& viewport) { s_defaultViewport = viewport; }

    ~Camera() override;

    /// The bit nodes' camera masks are tested against; 1 is the default camera.
    uint16_t getCameraFlag() const { return m_cameraFlag; }
    void setCameraFlag(uint16_t flag) { m_cameraFlag = flag; }
    /// Order among cameras; a larger depth renders later (on top).
    int8_t getDepth() const { return m_depth; }
    void setDepth(int8_t depth);
    /// Cameras render in ascending render order.
    int getRenderOrder() const;

    /// Distance in front of the camera of `transform`'s origin (positive
    /// ahead of it); sorts transparent 3D commands.
    float getDepthInView(const Mat4& transform) const;

    void onEnter() override;
    void onExit() override;

    /// Moves the camera into `scene`'s camera list (out of the old one).
    void setScene(Scene* scene);
    Scene* getCameraScene() const { return m_scene; }

protected:
    Camera() = default;

private:
    friend class Scene;

    static Camera* s_visitingCamera;
    static experimental::Viewport s_defaultViewport;

    Scene* m_scene = nullptr; // not retained
    uint16_t m_cameraFlag = 1;
    int8_t m_depth = -1;
};

} // namespace engine
