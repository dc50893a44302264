#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/CameraBackgroundBrush.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Viewport.h"
#include "engine/scene/Node.h"

#include <cstdint>

namespace engine
{

class Scene;

/// A node whose world transform is the eye's pose: the view matrix is the
/// inverse of its node-to-world transform, the projection follows the
/// Director's (perspective for "3d", orthographic for "2d"). A scene renders
/// its tree once per visible camera in render order; nodes draw only for
/// cameras whose flag meets their camera mask.
///
/// The camera being processed (while a scene renders, and while the event
/// dispatcher offers a touch to each camera in turn) is published as the
/// visiting camera; it is null at every other time.
///
/// The view is recomputed only when the world transform changed bytewise,
/// the view-projection only when the view or the projection changed.
class Camera : public Node
{
public:
    /// A camera with the Director's default projection, depth 0.
    static Camera* create();

    /// The camera being processed, or null.
    static Camera* getVisitingCamera() { return s_visitingCamera; }
    /// Only scenes and the event dispatcher set it.
    static void setVisitingCamera(Camera* camera) { s_visitingCamera = camera; }
    /// The running scene's default camera, or null when no scene runs.
    static Camera* getDefaultCamera();

    /// Where cameras without a frame buffer of their own draw, in pixels;
    /// (0, 0, 1, 1) until the GL view sets it (GLView::setViewPortInPoints).
    static const experimental::Viewport& getDefaultViewport() { return s_defaultViewport; }
    static void setDefaultViewport(const experimental::Viewport& viewport) { s_defaultViewport = viewport; }

    ~Camera() override;

    /// Sets projection and pose from the Director's projection and window
    /// size; a custom projection changes nothing.
    bool initDefault();

    /// Turns the camera (from its position in the parent's space) towards
    /// `target`, with `up` giving the vertical.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0.0f, 1.0f, 0.0f));

    const Mat4& getProjectionMatrix() const { return m_projection; }
    const Mat4& getViewMatrix() const;
    const Mat4& getViewProjectionMatrix() const;
    /// Whether the camera's transform changed before its last visit.
    bool isViewProjectionUpdated() const { return m_viewProjectionUpdated; }

    /// A world point to window coordinates (points, origin lower left).
    Vec2 projectGL(const Vec3& src) const;
    /// A window point (points, origin lower left; z in 0..1 from the near to
    /// the far plane) back to the world.
    Vec3 unprojectGL(const Vec3& src) const;
    /// As unprojectGL with a viewport of `size`.
    void unproject(const Size& size, const Vec3* src, Vec3* dst) const;

    /// Distance in front of the camera of `transform`'s origin (positive
    /// ahead of it); sorts transparent 3D commands.
    float getDepthInView(const Mat4& transform) const;

    float getFOV() const { return m_fieldOfView; }
    float getAspectRatio() const { return m_aspectRatio; }
    float getNearPlane() const { return m_nearPlane; }
    float getFarPlane() const { return m_farPlane; }
    float getZoomX() const { return m_zoom[0]; }
    float getZoomY() const { return m_zoom[1]; }

    /// The bit nodes' camera masks are tested against; 1 is the default camera.
    uint16_t getCameraFlag() const { return m_cameraFlag; }
    void setCameraFlag(uint16_t flag) { m_cameraFlag = flag; }
    /// Order among cameras sharing a target; a larger depth renders later (on top).
    int8_t getDepth() const { return m_depth; }
    void setDepth(int8_t depth);
    /// Cameras render in ascending render order: frame buffers by id (their
    /// GL name) first, the screen (127) last; within one target by depth.
    int getRenderOrder() const;

    /// Retained. Null leaves the background as it is.
    void setBackgroundBrush(CameraBackgroundBrush* brush);
    /// The brush; the default depth brush is made on first use (it needs GL).
    CameraBackgroundBrush* getBackgroundBrush();
    /// Retained; null draws to the screen.
    void setFrameBufferObject(experimental::FrameBuffer* frameBuffer);
    experimental::FrameBuffer* getFrameBufferObject() const { return m_fbo.get(); }
    /// Fractions of the frame buffer; used only with a frame buffer.
    void setViewport(const experimental::Viewport& viewport) { m_viewport = viewport; }
    const experimental::Viewport& getViewport() const { return m_viewport; }

    /// Binds the frame buffer, then sets the viewport.
    void apply();
    void applyFrameBuffer();
    void applyViewport();
    /// Has the background brush clear this camera's target.
    void clearBackground();

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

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
    Mat4 m_projection;
    mutable Mat4 m_view;
    mutable Mat4 m_viewInv;
    mutable Mat4 m_viewProjection;
    float m_fieldOfView = 0.0f;
    float m_zoom[2] = {0.0f, 0.0f};
    float m_aspectRatio = 0.0f;
    float m_nearPlane = 0.0f;
    float m_farPlane = 0.0f;
    mutable bool m_viewProjectionDirty = true;
    bool m_viewProjectionUpdated = false;
    uint16_t m_cameraFlag = 1;
    int8_t m_depth = -1;
    RefPtr<CameraBackgroundBrush> m_clearBrush;
    bool m_defaultBrushPending = true;
    experimental::Viewport m_viewport;
    RefPtr<experimental::FrameBuffer> m_fbo;
};

/// Whether the ray through the window point `point` (points, origin lower
/// left) seen by `camera` crosses the z = 0 plane of a node inside `rect`
/// (edges included); `worldToNode` is that node's world-to-node transform.
/// False without a camera, for an empty rectangle and for a ray parallel to
/// the plane. `hit`, when given, receives the crossing in node space.
bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToNode, const Rect& rect, Vec3* hit);

} // namespace engine
