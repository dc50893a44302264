/*
 * Wraps an interval action and raises its progress to a stored rate; reverse wraps the inner
 * reverse with the inverted rate.
 */
#include "engine/scene/actions/EaseIn.h"

#include "engine/scene/actions/ActionCreate.h"
#include "engine/scene/actions/EaseCurves.h"

namespace engine
{

EaseIn* EaseIn::create(ActionInterval* action, float rate)
{
    return detail::createAutoreleased<EaseIn>(
        [&](EaseIn* ease)
        {
            ease->m_rate = rate;
            return ease->initWithAction(action);
        });
}

EaseIn* EaseIn::clone() const
{
    return create(m_inner->clone(), m_rate);
}

EaseIn* EaseIn::reverse() const
{
    // Rate 2 reverses to rate 0.5: t = 0.25 maps to 0.0625 forward and to 0.5 reversed.
    return create(m_inner->reverse(), 1.0f / m_rate);
}

void EaseIn::update(float t)
{
    m_inner->update(easeIn(t, m_rate));
}

} // namespace engine
