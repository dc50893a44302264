/*
 * Wraps a Bullet discrete dynamics world and keeps the engine's physics objects in step with it.
 * addPhysics3DObject hands each object's Bullet object to the world and retains the wrapper in
 * m_objects, and removal undoes both. Each stepSimulate first installs or drops the ghost pair
 * callback if membership changed, then pushes node poses into the simulation, steps Bullet, pulls
 * the results back into the nodes and walks the dispatcher's contact manifolds to call collision
 * callbacks. Two dirty flags put off the "any collider" and "any callback" scans until a step
 * follows a change, instead of scanning every frame.
 */
#include "engine/scene/physics3d/Physics3DWorld.h"

#include "engine/core/Create.h"
#include "engine/scene/physics3d/Physics3DComponent.h"
#include "engine/scene/physics3d/Physics3DConversions.h"
#include "engine/scene/physics3d/Physics3DDebugDrawer.h"
#include "engine/scene/physics3d/Physics3DObject.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <new>

namespace engine
{

Physics3DWorld* Physics3DWorld::create(const Vec3& gravity)
{
    // A failed allocation gives null, and the && keeps init from being called on it.
    auto* world = new (std::nothrow) Physics3DWorld();
    return finishCreate(world, world && world->init(gravity));
}

bool Physics3DWorld::init(const Vec3& gravity)
{
    m_configuration = std::make_unique<btDefaultCollisionConfiguration>();
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_configuration.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The world is built last because it takes the dispatcher, broadphase, solver and
    // configuration, and the dispatcher needs the configuration first.
    m_world = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                        m_configuration.get());
    m_world->setGravity(convertVec3TobtVector3(gravity));
    // Nodes are posed from the simulation and pose it again before the next step: the motion states must
    // report where the bodies are now, not where they were a sub-step ago.
    m_world->setLatencyMotionStateInterpolation(false);
    // Only created here; updateGhostPairCallback installs it in the pair cache, and only while a
    // collider is present.
    m_ghostPairCallback = std::make_unique<btGhostPairCallback>();
    return true;
}

Physics3DWorld::~Physics3DWorld()
{
    // Takes every Bullet object out of the world and clears each wrapper's world pointer before
    // the Bullet world goes.
    removeAllPhysics3DObjects();
    // The callback member is destroyed before the broadphase that owns the pair cache, so the
    // cache must stop pointing at it first.
    m_broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
    // The world goes before the parts it was built from.
    m_world.reset();
}

bool Physics3DWorld::addPhysics3DObject(Physics3DObject* object)
{
    // Null is refused, and so is an object already in any world, this one included, so adding the
    // same object twice returns false.
    if (!object || object->getPhysicsWorld())
        return false;
    btCollisionObject* body = object->getCollisionObject();
    // Rigid bodies go through addRigidBody so the solver moves them; the cast relies on getObjType
    // matching the real Bullet type.
    if (object->getObjType() == Physics3DObject::PhysicsObjType::RIGID_BODY)
        m_world->addRigidBody(static_cast<btRigidBody*>(body));
    else
        m_world->addCollisionObject(body);
    object->setPhysicsWorld(this);
    // The RefPtr retains the object for as long as it is in the list.
    m_objects.emplace_back(object);
    m_collisionCheckingDirty = true;
    m_ghostPairCheckPending = true;
    return true;
}

void Physics3DWorld::removePhysics3DObject(Physics3DObject* object)
{
    // A linear search by pointer; an object not held by this world, or null, is ignored.
    auto found = std::find_if(m_objects.begin(), m_objects.end(),
                              [object](const RefPtr<Physics3DObject>& held) { return held.get() == object; });
    if (found == m_objects.end())
        return;
    if (object->getObjType() == Physics3DObject::PhysicsObjType::RIGID_BODY)
        m_world->removeRigidBody(static_cast<btRigidBody*>(object->getCollisionObject()));
    else
        m_world->removeCollisionObject(object->getCollisionObject());
    // Cleared before the erase, because the erase may drop the last reference and destroy the
    // object.
    object->setPhysicsWorld(nullptr);
    m_objects.erase(found);
    m_collisionCheckingDirty = true;
    m_ghostPairCheckPending = true;
}

void Physics3DWorld::removeAllPhysics3DObjects()
{
    // Taking the back element means each erase shifts nothing, and every call is sure to find what
    // it is given.
    while (!m_objects.empty())
        removePhysics3DObject(m_objects.back().get());
}

void Physics3DWorld::stepSimulate(float deltaTime)
{
    if (!m_world)
        return;
    // Add and remove set the pending flag, so the collider scan runs once per step after a change.
    if (m_ghostPairCheckPending)
        updateGhostPairCallback();
    // A copy: callbacks may add or remove objects.
    const std::vector<RefPtr<Physics3DObject>> objects = m_objects;
    // Node poses go in before the step, so a node that was moved by hand is simulated from its new
    // place.
    for (const auto& object : objects)
    {
        if (Physics3DComponent* component = object->getComponent())
            component->syncNodeToPhysics();
    }
    // Bullet runs whole sub-steps of 1/60 s and keeps the remainder; a 0.05 s frame gives 3, and a
    // 0.1 s frame would need 6 but runs only 3, so the simulation falls behind real time.
    m_world->stepSimulation(deltaTime, kMaxSubSteps, kFixedTimeStep);
    for (const auto& object : objects)
    {
        if (Physics3DComponent* component = object->getComponent())
            component->syncPhysicsToNode();
    }
    // Contacts are read after the poses are synced back, so callbacks see the nodes already moved.
    if (needCollisionChecking())
        collisionChecking();
}

void Physics3DWorld::updateGhostPairCallback()
{
    const bool anyCollider = std::any_of(m_objects.begin(), m_objects.end(),
                                         [](const RefPtr<Physics3DObject>& o)
                                         { return o->getObjType() == Physics3DObject::PhysicsObjType::COLLIDER; });
    m_broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(anyCollider ? m_ghostPairCallback.get()
                                                                                      : nullptr);
    // Kept for hasGhostPairCallback.
    m_ghostPairCallbackInstalled = anyCollider;
    m_ghostPairCheckPending = false;
}

bool Physics3DWorld::needCollisionChecking()
{
    if (m_collisionCheckingDirty)
    {
        // Cached until add, remove or setCollisionCheckingDirty marks it stale.
        m_needCollisionChecking =
            std::any_of(m_objects.begin(), m_objects.end(),
                        [](const RefPtr<Physics3DObject>& o) { return o->needCollisionCallback(); });
        m_collisionCheckingDirty = false;
    }
    return m_needCollisionChecking;
}

void Physics3DWorld::collisionChecking()
{
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i)
    {
        btPersistentManifold* manifold = m_dispatcher->getManifoldByIndexInternal(i);
        // A manifold exists for each overlapping broadphase pair even while its bodies do not
        // touch; those are skipped.
        if (manifold->getNumContacts() <= 0)
            continue;
        // Objects whose user pointer is null have no wrapper to report to and are skipped below.
        auto* objA = static_cast<Physics3DObject*>(manifold->getBody0()->getUserPointer());
        auto* objB = static_cast<Physics3DObject*>(manifold->getBody1()->getUserPointer());
        if (!objA || !objB || (!objA->needCollisionCallback() && !objB->needCollisionCallback()))
            continue;
        // Both objects get the same info, with A and B in the manifold's order, so a callback must
        // check which side it is on.
        Physics3DCollisionInfo info;
        info.objA = objA;
        info.objB = objB;
        for (int c = 0; c < manifold->getNumContacts(); ++c)
        {
            const btManifoldPoint& point = manifold->getContactPoint(c);
            info.collisionPointList.push_back(
                {convertbtVector3ToVec3(point.m_localPointA), convertbtVector3ToVec3(point.getPositionWorldOnA()),
                 convertbtVector3ToVec3(point.m_localPointB), convertbtVector3ToVec3(point.getPositionWorldOnB()),
                 convertbtVector3ToVec3(point.m_normalWorldOnB)});
        }
        // Held across the callbacks, which may remove either object.
        RefPtr<Physics3DObject> holdA(objA);
        RefPtr<Physics3DObject> holdB(objB);
        if (objA->needCollisionCallback())
            objA->getCollisionCallback()(info);
        // Checked again after A's callback, which may have changed B's callback.
        if (objB->needCollisionCallback())
            objB->getCollisionCallback()(info);
    }
}

void Physics3DWorld::setDebugDrawEnable(bool enable)
{
    if (enable && !m_debugDrawer)
    {
        m_debugDrawer = std::make_unique<Physics3DDebugDrawer>();
        // The drawer is owned here and only lent to the world, which is why it is detached before
        // it is reset.
        m_world->setDebugDrawer(m_debugDrawer.get());
    }
    else if (!enable && m_debugDrawer)
    {
        m_world->setDebugDrawer(nullptr);
        m_debugDrawer.reset();
    }
}

bool Physics3DWorld::isDebugDrawEnabled() const
{
    // Follows the Bullet world's drawer rather than m_debugDrawer.
    return m_world && m_world->getDebugDrawer() != nullptr;
}

void Physics3DWorld::debugDraw(Renderer* renderer)
{
    if (!m_debugDrawer)
        return;
    // Cleared first so lines from earlier frames do not pile up.
    m_debugDrawer->clear();
    m_world->debugDrawWorld();
    m_debugDrawer->draw(renderer);
}

} // namespace engine
