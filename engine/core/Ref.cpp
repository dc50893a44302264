/*
 * Implements the reference count: ids come from a shared atomic counter, the release that drops
 * the last reference deletes the object, and autorelease queues the object in the PoolManager's
 * current pool.
 */
#include "engine/core/Ref.h"

#include "engine/core/Log.h"
#include "engine/core/PoolManager.h"
#include "engine/core/ScriptEngineManager.h"

namespace engine
{

namespace
{
// Wraps silently, like every unsigned counter of the engine. Atomic: worker
// threads create refs too.
std::atomic<uint32_t> s_nextObjectId{0};
} // namespace

// fetch_add returns the old value, so adding 1 makes the first id 1, as getObjectId promises.
Ref::Ref() : m_id(s_nextObjectId.fetch_add(1, std::memory_order_relaxed) + 1) {}

Ref::~Ref()
{
    ENGINE_ASSERT(m_pendingAutoreleases.load(std::memory_order_relaxed) == 0,
                  "Ref: deleted while an autorelease pool still holds it");
    ScriptEngineManager::onRefDestroyed(this);
}

void Ref::retain()
{
    m_referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release()
{
    // The acq_rel ordering makes other threads' earlier writes visible to the thread that performs
    // the delete.
    const uint32_t before = m_referenceCount.fetch_sub(1, std::memory_order_acq_rel);
    ENGINE_ASSERT(before > 0, "Ref: released more often than retained");
    ENGINE_ASSERT(before > m_pendingAutoreleases.load(std::memory_order_relaxed),
                  "Ref: released by hand a reference an autorelease pool still owes");
    if (before == 1)
        delete this;
}

Ref* Ref::autorelease()
{
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

uint32_t Ref::getReferenceCount() const
{
    return m_referenceCount.load(std::memory_order_relaxed);
}

} // namespace engine
