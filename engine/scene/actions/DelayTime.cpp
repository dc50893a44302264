/*
 * An interval action that only waits: update leaves the target untouched, so clone and reverse
 * both make a plain copy of the same duration.
 */
#include "engine/scene/actions/DelayTime.h"

#include "engine/scene/actions/ActionCreate.h"

namespace engine
{

DelayTime* DelayTime::create(float duration)
{
    return detail::createAutoreleased<DelayTime>([duration](DelayTime* action)
                                                 { return action->initWithDuration(duration); });
}

DelayTime* DelayTime::clone() const
{
    return create(m_duration);
}

DelayTime* DelayTime::reverse() const
{
    return create(m_duration);
}

void DelayTime::update(float) {}

} // namespace engine
