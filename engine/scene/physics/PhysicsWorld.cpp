#include "engine/scene/physics/PhysicsWorld.h"

#include "engine/core/Create.h"
#include "engine/scene/physics/PhysicsBody.h"

#include <algorithm>
#include <new>

namespace engine
{

PhysicsWorld* PhysicsWorld::create()
{
    auto* world = new (std::nothrow) PhysicsWorld();
    return finishCreate(world, true);
}

PhysicsWorld::~PhysicsWorld()
{
    // Bodies held elsewhere must not reach back into this world.
    for (const RefPtr<PhysicsBody>& body : m_bodies)
        body->setWorld(nullptr);
}

void PhysicsWorld::addBody(PhysicsBody* body)
{
    if (!body || body->getWorld() == this)
        return;
    if (body->getWorld())
        body->getWorld()->removeBody(body);
    m_bodies.emplace_back(body);
    body->setWorld(this);
}

void PhysicsWorld::removeBody(PhysicsBody* body)
{
    if (!body || body->getWorld() != this)
        return;
    body->setWorld(nullptr);
    // The entry may hold the last reference: erase it last.
    auto found = std::find_if(m_bodies.begin(), m_bodies.end(),
                              [body](const RefPtr<PhysicsBody>& held) { return held.get() == body; });
    if (found != m_bodies.end())
        m_bodies.erase(found);
}

void PhysicsWorld::update(float) {}

} // namespace engine
