/*
 * An instant action that detaches its target from the parent when updated, with or without
 * cleanup; clone and reverse both make the same removal.
 */
#include "engine/scene/actions/RemoveSelf.h"

#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionCreate.h"

namespace engine
{

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    return detail::createAutoreleased<RemoveSelf>(
        [cleanup](RemoveSelf* action)
        {
            // Setting the flag cannot fail, so creation always reports success.
            action->m_cleanup = cleanup;
            return true;
        });
}

RemoveSelf* RemoveSelf::clone() const
{
    return create(m_cleanup);
}

RemoveSelf* RemoveSelf::reverse() const
{
    return create(m_cleanup);
}

void RemoveSelf::update(float)
{
    // A null target is skipped.
    if (m_target)
        m_target->removeFromParentAndCleanup(m_cleanup);
}

} // namespace engine
