#include "engine/scene/Camera.h"

#include "engine/scene/Scene.h"

#include <algorithm>
#include <new>

namespace engine
{

Camera* Camera::s_visitingCamera = nullptr;
experimental::Viewport Camera::s_defaultViewport;

Camera* Camera::create()
{
    auto* camera = new (std::nothrow) Camera();
    if (!camera || !camera->init())
    {
        delete camera;
        return nullptr;
    }
    camera->autorelease();
    camera->setDepth(0);
    return camera;
}

Camera::~Camera()
{
    if (s_visitingCamera == this)
        s_visitingCamera = nullptr;
}

void Camera::setDepth(int8_t depth)
{
    if (m_depth == depth)
        return;
    m_depth = depth;
    if (m_scene)
        m_scene->setCameraOrderDirty();
}

int Camera::getRenderOrder() const
{
    // Cameras that draw into frame buffers come before the screen's.
    return 127 * 256 + m_depth;
}

float Camera::getDepthInView(const Mat4& transform) const
{
    const Mat4 view = getNodeToWorldTransform().getInversed();
    return -(view.m[2] * transform.m[12] + view.m[6] * transform.m[13] + view.m[10] * transform.m[14] + view.m[14]);
}

void Camera::onEnter()
{
    if (!m_scene)
    {
        if (Scene* scene = getScene())
            setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit()
{
    setScene(nullptr);
    Node::onExit();
}

void Camera::setScene(Scene* scene)
{
    if (m_scene == scene)
        return;
    if (m_scene)
    {
        auto& cameras = m_scene->m_cameras;
        cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
    }
    m_scene = scene;
    if (m_scene)
    {
        auto& cameras = m_scene->m_cameras;
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end())
        {
            cameras.push_back(this);
            m_scene->setCameraOrderDirty();
        }
    }
}

} // namespace engine
