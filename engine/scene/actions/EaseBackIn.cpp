/*
 * Wraps an interval action and feeds it progress bent through backEaseIn, so the inner action
 * first runs slightly backward. Its reverse pairs the inner reverse with the back-out ease.
 */
#include "engine/scene/actions/EaseBackIn.h"

#include "engine/scene/actions/ActionCreate.h"
#include "engine/scene/actions/EaseBackOut.h"
#include "engine/scene/actions/EaseCurves.h"

namespace engine
{

EaseBackIn* EaseBackIn::create(ActionInterval* action)
{
    return detail::createAutoreleased<EaseBackIn>([action](EaseBackIn* ease) { return ease->initWithAction(action); });
}

EaseBackIn* EaseBackIn::clone() const
{
    return create(m_inner->clone());
}

ActionEase* EaseBackIn::reverse() const
{
    return EaseBackOut::create(m_inner->reverse());
}

void EaseBackIn::update(float t)
{
    // At t = 0.5 the inner action gets about −0.088, a point before its own start.
    m_inner->update(backEaseIn(t));
}

} // namespace engine
