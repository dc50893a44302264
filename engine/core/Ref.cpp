#include "engine/core/Ref.h"

#include "engine/core/PoolManager.h"
#include "engine/core/ScriptEngineManager.h"

namespace engine
{

namespace
{
// Wraps silently, like every unsigned counter of the engine.
uint32_t s_nextObjectId = 0;
} // namespace

Ref::Ref() : m_id(++s_nextObjectId)
{
}

Ref::~Ref()
{
    ScriptEngineManager::onRefDestroyed(this);
}

void Ref::retain()
{
    m_referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release()
{
    if (m_referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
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
