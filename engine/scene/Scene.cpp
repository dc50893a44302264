#include "engine/scene/Scene.h"

#include "engine/core/RefPtr.h"

#include "engine/core/StringUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventCustom.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerCustom.h"
#include "engine/scene/navmesh/NavMesh.h"
#include "engine/scene/physics3d/Physics3DWorld.h"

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
        if (renderer->isDrawing())
            camera->clearBackground();

        visit(renderer, transform, 0);
        const bool isDefault = camera == m_defaultCamera;
        if (m_physics3DWorld && isDefault)
            m_physics3DWorld->debugDraw(renderer);
        if (m_navMesh && (m_navMeshCamera ? camera == m_navMeshCamera : isDefault))
            m_navMesh->debugDraw(renderer);
        renderer->render(context);

        director->popMatrix(MatrixStackType::PROJECTION);
    }
    Camera::setVisitingCamera(nullptr);
    experimental::FrameBuffer::applyDefaultFBO();
}

void Scene::stepPhysicsAndNavigation(float deltaTime)
{
    if (m_physics3DWorld)
        m_physics3DWorld->stepSimulate(deltaTime);
    if (m_navMesh)
        m_navMesh->update(deltaTime);
}

void Scene::setPhysics3DWorld(Physics3DWorld* world)
{
    m_physics3DWorld.reset(world);
}

void Scene::setNavMesh(NavMesh* navMesh, Camera* camera)
{
    m_navMesh.reset(navMesh);
    m_navMeshCamera = camera;
}

} // namespace engine
