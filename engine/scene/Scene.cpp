/*
 * Scene is the root node that owns a default camera and, optionally, 2D and 3D physics worlds and
 * a navigation mesh. render() goes through the cameras from getCameras(), sorted by render order.
 * For each visible camera it loads that camera's projection, visits the tree and flushes the
 * renderer. It skips that flush when the next pass would redraw the same picture on top. Child
 * additions are routed into the physics world, and removeAllChildren keeps the default camera.
 * Cameras register in m_cameras themselves (Camera is a friend), and the destructor unhooks them.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Create.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/CameraBackgroundBrush.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventCustom.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerCustom.h"
#include "engine/scene/navmesh/NavMesh.h"
#include "engine/scene/physics/PhysicsBody.h"
#include "engine/scene/physics/PhysicsWorld.h"
#include "engine/scene/physics3d/Physics3DWorld.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace engine
{

Scene* Scene::create()
{
    // A failed allocation leaves scene null, and the short-circuit then hands finishCreate a false
    // init result without calling init.
    auto* scene = new (std::nothrow) Scene();
    return finishCreate(scene, scene && scene->init());
}

Scene::Scene()
{
    // A scene is positioned by its origin, while its anchor stays at the centre for rotation and
    // scale.
    m_ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_defaultCamera = Camera::create();
    // The camera becomes an ordinary child, so removeAllChildren has to put it back explicitly.
    if (m_defaultCamera)
        addChild(m_defaultCamera);
    if (m_eventDispatcher)
    {
        m_eventProjectionChangedListener.reset(EventListenerCustom::create(
            Director::EVENT_PROJECTION_CHANGED, [this](EventCustom*) { onProjectionChanged(); }));
        // Registered with fixed priority 1, so it fires independently of any node's scene-graph
        // priority. The destructor removes it because the lambda captures this.
        if (m_eventProjectionChangedListener)
            m_eventDispatcher->addEventListenerWithFixedPriority(m_eventProjectionChangedListener.get(), 1);
    }
    Camera::setVisitingCamera(nullptr);
}

Scene::~Scene()
{
    if (m_eventProjectionChangedListener)
    {
        if (m_eventDispatcher)
            m_eventDispatcher->removeEventListener(m_eventProjectionChangedListener.get());
        m_eventProjectionChangedListener = nullptr;
    }
    // The cameras outlive this body (the children go last); they must not
    // reach back into a half-destroyed scene.
    for (Camera* camera : m_cameras)
        camera->m_scene = nullptr;
}

bool Scene::init()
{
    // Content size is taken from the window at init time; a later window change does not resize
    // the scene.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Scene::getDescription() const
{
    return StringUtils::format("<Scene | tag = %d>", m_tag);
}

void Scene::addChild(Node* child, int localZOrder, int tag)
{
    Node::addChild(child, localZOrder, tag);
    // Node::addChild may refuse the child, so the physics step only runs when the child really
    // ended up under this scene.
    if (child && child->getParent() == this)
        addChildToPhysicsWorld(child);
}

void Scene::addChild(Node* child, int localZOrder, const std::string& name)
{
    Node::addChild(child, localZOrder, name);
    if (child && child->getParent() == this)
        addChildToPhysicsWorld(child);
}

void Scene::addChildToPhysicsWorld(Node* child)
{
    if (!m_physicsWorld || !child)
        return;
    PhysicsWorld* world = m_physicsWorld.get();
    // The std::function lets the lambda call itself. The walk is depth-first through getChildren,
    // so a ProtectedNode's protected children are not placed in the world.
    std::function<void(Node*)> place = [world, &place](Node* node)
    {
        node->setPhysicsWorld(world);
        if (PhysicsBody* body = node->getPhysicsBody())
            world->addBody(body);
        for (Node* grandChild : node->getChildren())
            place(grandChild);
    };
    place(child);
}

void Scene::removeAllChildren()
{
    // Kept alive through the removal, then put back.
    const RefPtr<Camera> defaultCamera(m_defaultCamera);
    // Without the RefPtr above, removing the camera could drop its last reference before it is
    // re-added.
    Node::removeAllChildren();
    if (defaultCamera)
        addChild(defaultCamera.get());
}

const std::vector<Camera*>& Scene::getCameras()
{
    if (m_cameraOrderDirty)
    {
        // stable_sort keeps cameras with equal render order in the order they joined.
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
    // Copying into RefPtrs keeps every camera alive for the whole frame. The renders check then
    // drops any camera that has since left this scene or been hidden.
    const std::vector<RefPtr<Camera>> cameras(current.begin(), current.end());
    const auto renders = [this](const Camera* camera)
    { return camera->isVisible() && camera->getCameraScene() == this; };
    Camera* passDefaultCamera = nullptr;
    for (size_t index = 0; index < cameras.size(); ++index)
    {
        Camera* camera = cameras[index].get();
        if (!renders(camera))
            continue;
        Camera::setVisitingCamera(camera);
        // The last visible pass with camera flag 1 becomes the fallback viewer for the 3D physics
        // debug drawing.
        if (camera->getCameraFlag() == 1)
            passDefaultCamera = camera;

        director->pushMatrix(MatrixStackType::PROJECTION);
        director->loadMatrix(MatrixStackType::PROJECTION, camera->getViewProjectionMatrix());
        context.projection = camera->getViewProjectionMatrix();
        context.cameraView = camera->getViewMatrix();
        // This compares against the running scene's default camera, not this scene's, so a nested
        // scene's own default camera is not treated as the default.
        context.isDefaultCamera = running && camera == running->getDefaultCamera();
        RenderContext::Scope scope(context);

        camera->apply();
        // The background is only cleared while the renderer is drawing.
        if (renderer->isDrawing())
            camera->clearBackground();

        // The scene is visited with flags 0 and its own node-to-parent transform, once per camera.
        visit(renderer, transform, 0);
        const bool isDefault = camera == m_defaultCamera;
        // With no nav-mesh camera set, the debug drawing goes into the pass of this scene's
        // default camera. Otherwise it goes only into that camera's pass.
        if (m_navMesh && (m_navMeshCamera ? camera == m_navMeshCamera : isDefault))
            m_navMesh->debugDraw(renderer);

        // Two cameras that see the scene alike (a popup's scene nested in the screen's brings its own
        // camera) draw it twice, the second time over the first. When the second drawing starts by
        // painting the whole viewport opaquely, nothing of the first can show: it is not drawn.
        Camera* next = nullptr;
        // The next camera is the first later one that will actually render; hidden or departed
        // cameras in between are skipped.
        for (size_t later = index + 1; later < cameras.size() && !next; ++later)
        {
            if (renders(cameras[later].get()))
                next = cameras[later].get();
        }
        // Discarding requires both that the passes repeat and that the renderer reports the queued
        // commands paint the whole viewport before anything else.
        if (next && passRepeats(camera, next) && renderer->coversViewportFirst(context))
            renderer->discard();
        else
            renderer->render(context);

        // Each pass pops exactly the projection it pushed, so the Director's stack is balanced
        // after the loop.
        director->popMatrix(MatrixStackType::PROJECTION);
    }

    // The 3D physics debug drawing is a pass of its own, over everything the cameras drew.
    if (m_physics3DWorld && m_physics3DWorld->isDebugDrawEnabled())
        renderPhysics3DDebug(renderer, context, passDefaultCamera);
    // Resetting the visiting camera keeps code that runs after render from culling against a stale
    // camera.
    Camera::setVisitingCamera(nullptr);
    experimental::FrameBuffer::applyDefaultFBO();
}

bool Scene::passRepeats(const Camera* camera, Camera* next) const
{
    // A culling pass could leave out the very first drawing.
    Scene* running = Director::getInstance()->getRunningScene();
    // If next is the running default camera, the pass never counts as a repeat, whatever its
    // matrices.
    if (running && next == running->getDefaultCamera())
        return false;
    // Differing flags mean different nodes are visible, and differing framebuffers mean different
    // targets, so either rules out a repeat.
    if (next->getCameraFlag() != camera->getCameraFlag() ||
        next->getFrameBufferObject() != camera->getFrameBufferObject())
        return false;
    // Viewports are compared only when the passes draw into a framebuffer object.
    if (camera->getFrameBufferObject())
    {
        const experimental::Viewport& a = camera->getViewport();
        const experimental::Viewport& b = next->getViewport();
        if (a.left != b.left || a.bottom != b.bottom || a.width != b.width || a.height != b.height)
            return false;
    }
    // The next pass starts afresh in depth, whatever the skipped drawing would have left there.
    CameraBackgroundBrush* brush = next->getBackgroundBrush();
    // Only a depth-only brush qualifies. Any other brush, or none, returns false.
    if (!brush || brush->getBrushType() != CameraBackgroundBrush::BrushType::DEPTH)
        return false;
    const Mat4& viewProjection = camera->getViewProjectionMatrix();
    const Mat4& nextViewProjection = next->getViewProjectionMatrix();
    const Mat4& view = camera->getViewMatrix();
    const Mat4& nextView = next->getViewMatrix();
    // The matrices are compared bit for bit, so even a tiny float difference counts as a different
    // view.
    return std::memcmp(viewProjection.m, nextViewProjection.m, sizeof(viewProjection.m)) == 0 &&
           std::memcmp(view.m, nextView.m, sizeof(view.m)) == 0;
}

void Scene::renderPhysics3DDebug(Renderer* renderer, RenderContext context, Camera* passDefaultCamera)
{
    // The explicit debug camera wins. Without it, the flag-1 camera of this frame's passes is
    // used, and if there was none nothing is drawn.
    Camera* camera = m_physics3DDebugCamera ? m_physics3DDebugCamera.get() : passDefaultCamera;
    if (!camera)
        return; // no camera to see it by: nothing rendered this frame
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStackType::PROJECTION);
    director->loadMatrix(MatrixStackType::PROJECTION, camera->getViewProjectionMatrix());
    context.projection = camera->getViewProjectionMatrix();
    context.cameraView = camera->getViewMatrix();
    // context is a copy, so narrowing it here does not leak back to the caller.
    RenderContext::Scope scope(context);
    m_physics3DWorld->debugDraw(renderer);
    renderer->render(context);
    director->popMatrix(MatrixStackType::PROJECTION);
}

void Scene::stepPhysicsAndNavigation(float deltaTime)
{
    // The 2D world is only stepped here when it steps itself. The 3D world and the mesh are
    // stepped whenever present.
    if (m_physicsWorld && m_physicsWorld->isAutoStep())
        m_physicsWorld->update(deltaTime);
    if (m_physics3DWorld)
        m_physics3DWorld->stepSimulate(deltaTime);
    if (m_navMesh)
        m_navMesh->update(deltaTime);
}

void Scene::setPhysicsWorld(PhysicsWorld* world)
{
    // reset retains the new world and lets go of the old one. Nodes already added are not moved
    // into the new world.
    m_physicsWorld.reset(world);
}

void Scene::setPhysics3DWorld(Physics3DWorld* world)
{
    m_physics3DWorld.reset(world);
}

void Scene::setPhysics3DDebugCamera(Camera* camera)
{
    m_physics3DDebugCamera.reset(camera);
}

void Scene::setNavMesh(NavMesh* navMesh, Camera* camera)
{
    m_navMesh.reset(navMesh);
    // Stored without a reference, so the camera must stay in the tree while the mesh debug-draws
    // through it.
    m_navMeshCamera = camera;
}

} // namespace engine
