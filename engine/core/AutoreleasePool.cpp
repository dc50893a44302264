/*
 * Keeps a list of Ref pointers that each owe one release: addObject appends, clear drains the list
 * and calls release on each, and the constructor and destructor push and pop the pool on the
 * PoolManager.
 */
#include "engine/core/AutoreleasePool.h"

#include "engine/core/Log.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Ref.h"

#include <algorithm>

namespace engine
{

AutoreleasePool::AutoreleasePool(const std::string& name) : m_name(name)
{
    m_managedObjects.reserve(150);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool()
{
    clear();
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::addObject(Ref* object)
{
    ENGINE_ASSERT(object != nullptr, "AutoreleasePool: null object added");
#ifndef NDEBUG
    object->m_pendingAutoreleases.fetch_add(1, std::memory_order_relaxed);
#endif
    m_managedObjects.push_back(object);
}

void AutoreleasePool::clear()
{
    std::vector<Ref*> releasing;
    // Swapping first leaves the member list empty while releases run, so objects autoreleased by
    // destructors land in the fresh list, not the one being iterated.
    releasing.swap(m_managedObjects);
    for (Ref* object : releasing)
    {
#ifndef NDEBUG
        object->m_pendingAutoreleases.fetch_sub(1, std::memory_order_relaxed);
#endif
        object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(m_managedObjects.begin(), m_managedObjects.end(), object) != m_managedObjects.end();
}

} // namespace engine
