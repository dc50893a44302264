/*
 * Wraps an interval action and feeds it progress bent through backEaseOut, so the inner action
 * runs slightly past its end before settling. Its reverse pairs the inner reverse with the back-in
 * ease.
 */
#include "engine/scene/actions/EaseBackOut.h"

#include "engine/scene/actions/ActionCreate.h"
#include "engine/scene/actions/EaseBackIn.h"
#include "engine/scene/actions/EaseCurves.h"

namespace engine
{

EaseBackOut* EaseBackOut::create(ActionInterval* action)
{
    return detail::createAutoreleased<EaseBackOut>([action](EaseBackOut* ease)
                                                   { return ease->initWithAction(action); });
}

EaseBackOut* EaseBackOut::clone() const
{
    return create(m_inner->clone());
}

ActionEase* EaseBackOut::reverse() const
{
    return EaseBackIn::create(m_inner->reverse());
}

void EaseBackOut::update(float t)
{
    // At t = 0.5 the inner action gets about 1.088, beyond its own end.
    m_inner->update(backEaseOut(t));
}

} // namespace engine
