#include "engine/scene/Scene.h"

#include "engine/core/RefPtr.h"

#include "engine/core/StringUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventCustom.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerCustom.h"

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
    if (m_eventDispatcher)
    {
        m_eventProjectionChangedListener = EventListenerCustom::create(Director::EVENT_PROJECTION_CHANGED,
                                                                       [this](EventCustom*) { onProjectionChanged(); });
        if (m_eventProjectionChangedListener)
        {
            m_eventProjectionChangedListener->retain();
            m_eventDispatcher->addEventListenerWithFixedPriority(m_eventProjectionChangedListener, 1);
        }
    }
    Camera::setVisitingCamera(nullptr);
}

Scene::~Scene()
{
    if (m_eventProjectionChangedListener)
    {
        if (m_eventDispatcher)
            m_eventDispatcher->removeEventListener(m_eventProjectionChangedListener);
        m_eventProjectionChangedListener->release();
    }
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

void Scene::onProjectionChanged()
{
    if (m_defaultCamera)
        m_defaultCamera->initDefault();
}

void Scene::render(Renderer* renderer)
{
    Director* director = Director::getInstance();
    Scene* running = director->getRunningScene();
    // The frame's context, narrowed to each camera in turn.
    RenderContext context = RenderContext::current();
    context.renderer = renderer;
    context.hasCamera = true;
    const Mat4 transform = getNodeToParentTransform();
    // A retaining copy: a node's draw may add or remove cameras. One removed
    // meanwhile does not render.
    const std::vector<Camera*>& current = getCameras();
    const std::vector<RefPtr<Camera>> cameras(current.begin(), current.end());
    for (const RefPtr<Camera>& held : cameras)
    {
        Camera* camera = held.get();
        if (!camera->isVisible() || camera->getCameraScene() != this)
            continue;
        Camera::setVisitingCamera(camera);

        director->pushMatrix(MatrixStackType::PROJECTION);
        director->loadMatrix(MatrixStackType::PROJECTION, camera->getViewProjectionMatrix());
        context.projection = camera->getViewProjectionMatrix();
        context.cameraView = camera->getViewMatrix();
        context.isDefaultCamera = running && camera == running->getDefaultCamera();
        RenderContext::Scope scope(context);

        camera->apply();
        camera->clearBackground();

        visit(renderer, transform, 0);
        // The navigation mesh's debug drawing joins this pass once scenes can hold one.
        renderer->render(context);

        director->popMatrix(MatrixStackType::PROJECTION);
    }
    // The 3D physics world's debug pass goes here once scenes can hold one.
    Camera::setVisitingCamera(nullptr);
    experimental::FrameBuffer::applyDefaultFBO();
}

// Scenes hold no physics world or navigation mesh yet: nothing to step.
void Scene::stepPhysicsAndNavigation(float) {}

} // namespace engine
