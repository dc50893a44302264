#include "engine/scene/Scene.h"

#include "engine/core/StringUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"

#include <algorithm>
#include <new>

namespace engine
{

Scene* Scene::create()
{
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init())
    {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene::Scene()
{
    m_ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_defaultCamera = Camera::create();
    if (m_defaultCamera)
        addChild(m_defaultCamera);
    Camera::setVisitingCamera(nullptr);
}

Scene::~Scene()
{
    // The cameras outlive this body (the children go last); they must not
    // reach back into a half-destroyed scene.
    for (Camera* camera : m_cameras)
        camera->m_scene = nullptr;
}

bool Scene::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Scene::getDescription() const
{
    return StringUtils::format("<Scene | tag = %d>", m_tag);
}

void Scene::removeAllChildren()
{
    Camera* defaultCamera = m_defaultCamera;
    if (defaultCamera)
        defaultCamera->retain();
    Node::removeAllChildren();
    if (defaultCamera)
    {
        addChild(defaultCamera);
        defaultCamera->release();
    }
}

const std::vector<Camera*>& Scene::getCameras()
{
    if (m_cameraOrderDirty)
    {
        std::stable_sort(m_cameras.begin(), m_cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->getRenderOrder() < b->getRenderOrder(); });
        m_cameraOrderDirty = false;
    }
    return m_cameras;
}

void Scene::render(Renderer* renderer)
{
    const Mat4 transform = getNodeToParentTransform();
    // A copy: a node's draw may add or remove cameras.
    const std::vector<Camera*> cameras = getCameras();
    for (Camera* camera : cameras)
    {
        if (!camera->isVisible())
            continue;
        Camera::setVisitingCamera(camera);
        visit(renderer, transform, 0);
        renderer->render();
    }
    Camera::setVisitingCamera(nullptr);
}

void Scene::stepPhysicsAndNavigation(float) {}

} // namespace engine
