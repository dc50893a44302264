/*
 * A singleton, created lazily, that owns the stack of autorelease pools. Pools register with push
 * and leave with pop, and the top entry is the current pool.
 */
#include "engine/core/PoolManager.h"

#include "engine/core/Log.h"

#include <new>

namespace engine
{

namespace
{
PoolManager* s_instance = nullptr;
} // namespace

PoolManager* PoolManager::getInstance()
{
    if (!s_instance)
    {
        s_instance = new (std::nothrow) PoolManager();
        // The pool pushes itself on the manager just stored.
        new AutoreleasePool("engine autorelease pool");
    }
    return s_instance;
}

void PoolManager::destroyInstance()
{
    // Clearing the pointer lets a later getInstance build a fresh manager with a new default pool.
    delete s_instance;
    s_instance = nullptr;
}

PoolManager::PoolManager()
{
    // There is room for ten pools before the vector reallocates.
    m_releasePoolStack.reserve(10);
}

PoolManager::~PoolManager()
{
    // Deleting from the back releases the innermost pool first.
    while (!m_releasePoolStack.empty())
        delete m_releasePoolStack.back(); // pops itself
}

AutoreleasePool* PoolManager::getCurrentPool() const
{
    ENGINE_ASSERT(!m_releasePoolStack.empty(), "PoolManager: no pool on the stack");
    return m_releasePoolStack.back();
}

void PoolManager::push(AutoreleasePool* pool)
{
    m_releasePoolStack.push_back(pool);
}

void PoolManager::pop()
{
    ENGINE_ASSERT(!m_releasePoolStack.empty(), "PoolManager: pop on an empty pool stack");
    m_releasePoolStack.pop_back();
}

} // namespace engine
