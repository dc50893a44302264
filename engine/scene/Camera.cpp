/*
 * Implements the camera node. A default perspective or orthographic projection is derived from the
 * Director's window size and mode. The view and view-projection matrices are cached lazily against
 * the node's world transform. Projection and unprojection convert between world and window points.
 * The file also covers render order from the frame buffer's name and the depth, the lazily made
 * background brush, frame buffer and viewport binding, and keeping the camera in its scene's
 * camera list as it enters and leaves. isScreenPointInRect uses unprojection to hit-test a node's
 * rectangle.
 */
#include "engine/scene/Camera.h"

#include "engine/core/Create.h"
#include "engine/renderer/CameraBackgroundDepthBrush.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace engine
{

// Cleared by the destructor when it points at the dying camera, so it never dangles.
Camera* Camera::s_visitingCamera = nullptr;
experimental::Viewport Camera::s_defaultViewport;

Camera* Camera::create()
{
    // A camera whose default projection cannot be set up is still returned.
    auto* camera = finishCreate(new (std::nothrow) Camera(),
                                [](Camera* made)
                                {
                                    made->initDefault();
                                    return true;
                                });
    if (!camera)
        return nullptr;
    // m_depth starts at -1, so this call passes setDepth's equality check and stores 0.
    camera->setDepth(0);
    return camera;
}

Camera* Camera::getDefaultCamera()
{
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? scene->getDefaultCamera() : nullptr;
}

Camera::~Camera()
{
    if (s_visitingCamera == this)
        s_visitingCamera = nullptr;
}

bool Camera::initDefault()
{
    Director* director = Director::getInstance();
    const Size size = director->getWinSize();
    // Before the Director has a view there is no window to fit; the scene's
    // projection listener calls again once there is.
    if (size.width <= 0.0f || size.height <= 0.0f)
        return true;
    switch (director->getProjection())
    {
    case Director::Projection::_3D:
    {
        // For a 960 x 640 window: aspect 1.5, near 10, far zEye + 320, eye at (480, 320, zEye)
        // looking at the window's centre on z = 0.
        const float zEye = director->getZEye();
        m_fieldOfView = 60.0f;
        m_aspectRatio = size.width / size.height;
        m_nearPlane = 10.0f;
        // The far plane reaches half a window height beyond the z = 0 plane the eye looks at.
        m_farPlane = zEye + size.height / 2.0f;
        Mat4::createPerspective(m_fieldOfView, m_aspectRatio, m_nearPlane, m_farPlane, &m_projection);
        m_viewProjectionDirty = true;
        setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, zEye));
        lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        break;
    }
    case Director::Projection::_2D:
        // The zoom values record the window size; the orthographic box spans 0..width and
        // 0..height with a depth of -1024..1024.
        m_zoom[0] = size.width;
        m_zoom[1] = size.height;
        m_nearPlane = -1024.0f;
        m_farPlane = 1024.0f;
        Mat4::createOrthographicOffCenter(0.0f, size.width, 0.0f, size.height, m_nearPlane, m_farPlane, &m_projection);
        m_viewProjectionDirty = true;
        setPosition3D(Vec3::ZERO);
        setRotation3D(Vec3::ZERO);
        break;
    // Any other projection leaves the projection matrix and pose unchanged.
    default:
        break;
    }
    return true;
}

void Camera::lookAt(const Vec3& target, const Vec3& up)
{
    Vec3 upAxis = up;
    upAxis.normalize();
    // The camera looks down its negative z axis, so z points from the target back to the eye.
    Vec3 zAxis = getPosition3D() - target;
    zAxis.normalize();
    Vec3 xAxis;
    // x = up cross z, then y = z cross x, re-orthogonalises an up that is not perpendicular to the
    // view direction.
    Vec3::cross(upAxis, zAxis, &xAxis);
    xAxis.normalize();
    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    // The basis vectors fill the rotation part only (column-major: m[0..2], m[4..6], m[8..10]);
    // the position stays as set.
    Mat4 rotation;
    rotation.m[0] = xAxis.x;
    rotation.m[1] = xAxis.y;
    rotation.m[2] = xAxis.z;
    rotation.m[4] = yAxis.x;
    rotation.m[5] = yAxis.y;
    rotation.m[6] = yAxis.z;
    rotation.m[8] = zAxis.x;
    rotation.m[9] = zAxis.y;
    rotation.m[10] = zAxis.z;

    Quaternion quaternion;
    rotation.getRotation(&quaternion);
    quaternion.normalize();
    setRotationQuat(quaternion);
}

const Mat4& Camera::getViewMatrix() const
{
    const Mat4 world = getNodeToWorldTransform();
    // Byte comparison with the last inverted world transform; a change refreshes the view and
    // marks the view-projection stale.
    if (std::memcmp(world.m, m_viewInv.m, sizeof(world.m)) != 0)
    {
        m_viewProjectionDirty = true;
        m_viewInv = world;
        m_view = world.getInversed();
    }
    return m_view;
}

const Mat4& Camera::getViewProjectionMatrix() const
{
    // Called for its side effect: it marks the view-projection dirty when the world transform
    // moved.
    getViewMatrix();
    if (m_viewProjectionDirty)
    {
        Mat4::multiply(m_projection, m_view, &m_viewProjection);
        m_viewProjectionDirty = false;
    }
    return m_viewProjection;
}

Vec2 Camera::projectGL(const Vec3& src) const
{
    const Size size = Director::getInstance()->getWinSize();
    Vec4 clip;
    getViewProjectionMatrix().transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
    // w is zero only for a point on the plane through the eye, which has no screen position.
    if (clip.w == 0.0f)
        return Vec2(-1.0e9f, -1.0e9f); // in the eye's plane: nowhere on screen
    // Normalised device coordinates -1..1 map to 0..size: x/w = 0 on a 960-wide window gives 480.
    return Vec2((clip.x / clip.w + 1.0f) * 0.5f * size.width, (clip.y / clip.w + 1.0f) * 0.5f * size.height);
}

Vec3 Camera::unprojectGL(const Vec3& src) const
{
    Vec3 dst;
    unproject(Director::getInstance()->getWinSize(), &src, &dst);
    return dst;
}

void Camera::unproject(const Size& size, const Vec3* src, Vec3* dst) const
{
    if (!src || !dst || size.width == 0.0f || size.height == 0.0f)
        return;
    // Window to normalised coordinates: x 480 of 960 gives 0, and z 0..1 becomes -1..1.
    Vec4 screen(src->x / size.width * 2.0f - 1.0f, src->y / size.height * 2.0f - 1.0f, src->z * 2.0f - 1.0f, 1.0f);
    const Mat4 inverse = getViewProjectionMatrix().getInversed();
    inverse.transformVector(&screen);
    // Perspective divide, skipped when w is zero so no division by zero happens.
    if (screen.w != 0.0f)
    {
        screen.x /= screen.w;
        screen.y /= screen.w;
        screen.z /= screen.w;
    }
    *dst = Vec3(screen.x, screen.y, screen.z);
}

float Camera::getDepthInView(const Mat4& transform) const
{
    const Mat4 view = getNodeToWorldTransform().getInversed();
    // The view matrix's third row dotted with the transform's translation gives the view-space z;
    // it is negated because the camera looks down -z.
    return -(view.m[2] * transform.m[12] + view.m[6] * transform.m[13] + view.m[10] * transform.m[14] + view.m[14]);
}

void Camera::setDepth(int8_t depth)
{
    // An unchanged depth returns early, so the scene's camera order is not marked dirty.
    if (m_depth == depth)
        return;
    m_depth = depth;
    if (m_scene)
        m_scene->setCameraOrderDirty();
}

int Camera::getRenderOrder() const
{
    // Depth is int8_t (-128..127), so spacing targets by 256 keeps them apart: frame buffer 3 at
    // depth 2 gives 770, and the screen at depth 0 gives 32512.
    const int target = m_fbo ? static_cast<int>(m_fbo->getFBO()) : 127;
    return target * 256 + m_depth;
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* brush)
{
    m_clearBrush.reset(brush);
    // Any explicit brush, null included, cancels the lazily made default.
    m_defaultBrushPending = false;
}

CameraBackgroundBrush* Camera::getBackgroundBrush()
{
    if (m_defaultBrushPending)
    {
        m_defaultBrushPending = false;
        // Made once on first request; later calls return the stored brush.
        m_clearBrush.reset(CameraBackgroundBrush::createDepthBrush(1.0f));
    }
    return m_clearBrush.get();
}

void Camera::setFrameBufferObject(experimental::FrameBuffer* frameBuffer)
{
    // Rebinding the same frame buffer neither resets it nor reorders the scene's cameras.
    if (m_fbo.get() == frameBuffer)
        return;
    m_fbo.reset(frameBuffer);
    if (m_scene)
        m_scene->setCameraOrderDirty();
}

void Camera::apply()
{
    applyFrameBuffer();
    applyViewport();
}

void Camera::applyFrameBuffer()
{
    if (m_fbo)
        m_fbo->applyFBO();
    else
        experimental::FrameBuffer::applyDefaultFBO();
}

void Camera::applyViewport()
{
    if (m_fbo)
    {
        // Frame buffers carry no size of their own: off-screen targets are
        // made the size of the window.
        const Size size = Director::getInstance()->getWinSizeInPixels();
        // Viewport fractions scale the window's pixel size: left 0.5 and width 0.5 of a 1920-pixel
        // window give x 960, width 960.
        glViewport(
            static_cast<GLint>(m_viewport.left * size.width), static_cast<GLint>(m_viewport.bottom * size.height),
            static_cast<GLsizei>(size.width * m_viewport.width), static_cast<GLsizei>(size.height * m_viewport.height));
    }
    else
    {
        glViewport(static_cast<GLint>(s_defaultViewport.left), static_cast<GLint>(s_defaultViewport.bottom),
                   static_cast<GLsizei>(s_defaultViewport.width), static_cast<GLsizei>(s_defaultViewport.height));
    }
}

void Camera::clearBackground()
{
    if (CameraBackgroundBrush* brush = getBackgroundBrush())
        brush->drawBackground(this);
}

void Camera::onEnter()
{
    if (!m_scene)
    {
        // A camera added under a scene before entering joins that scene's camera list here.
        if (Scene* scene = getScene())
            setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit()
{
    // Leaving the tree removes the camera from its scene's list.
    setScene(nullptr);
    Node::onExit();
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Records the transform-changed flag as it stands before the base visit runs.
    m_viewProjectionUpdated = m_transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

void Camera::setScene(Scene* scene)
{
    if (m_scene == scene)
        return;
    if (m_scene)
    {
        auto& cameras = m_scene->m_cameras;
        // Erase-remove drops every entry for this camera.
        cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
    }
    m_scene = scene;
    if (m_scene)
    {
        auto& cameras = m_scene->m_cameras;
        // Guards against duplicates; camera order is marked dirty only when the camera is actually
        // added.
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end())
        {
            cameras.push_back(this);
            m_scene->setCameraOrderDirty();
        }
    }
}

bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToNode, const Rect& rect, Vec3* hit)
{
    if (!camera || rect.size.width <= 0.0f || rect.size.height <= 0.0f)
        return false;

    // The ray from the near to the far plane through the point.
    Vec3 nearPoint = camera->unprojectGL(Vec3(point.x, point.y, 0.0f));
    Vec3 farPoint = camera->unprojectGL(Vec3(point.x, point.y, 1.0f));
    // Both points move into node space, so the rectangle is tested in the node's own coordinates.
    worldToNode.transformPoint(&nearPoint);
    worldToNode.transformPoint(&farPoint);

    const Vec3 direction = farPoint - nearPoint;
    const Vec3 a(rect.origin.x, rect.origin.y, 0.0f);
    const Vec3 b = Vec3(rect.origin.x + rect.size.width, rect.origin.y, 0.0f) - a;
    const Vec3 c = Vec3(rect.origin.x, rect.origin.y + rect.size.height, 0.0f) - a;
    Vec3 normal;
    // b cross c is (0, 0, width * height), the normal of the z = 0 plane.
    Vec3::cross(b, c, &normal);
    const float denominator = normal.dot(direction);
    if (denominator == 0.0f)
        return false;
    // t runs from 0 at the near point to 1 at the far point: near z 10 and far z -10 give t = 0.5.
    const float t = (normal.dot(a) - normal.dot(nearPoint)) / denominator;
    const Vec3 crossing = nearPoint + direction * t;
    if (hit)
        *hit = crossing;
    // The crossing lies on z = 0, so only its x and y are tested against the rectangle.
    return rect.containsPoint(Vec2(crossing.x, crossing.y));
}

} // namespace engine
