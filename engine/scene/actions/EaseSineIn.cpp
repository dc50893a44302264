/*
 * Wraps an interval action and bends its progress through sineEaseIn, a slow start; the reverse
 * uses the sine-out ease on the inner reverse.
 */
#include "engine/scene/actions/EaseSineIn.h"

#include "engine/scene/actions/ActionCreate.h"
#include "engine/scene/actions/EaseCurves.h"
#include "engine/scene/actions/EaseSineOut.h"

namespace engine
{

EaseSineIn* EaseSineIn::create(ActionInterval* action)
{
    return detail::createAutoreleased<EaseSineIn>([action](EaseSineIn* ease) { return ease->initWithAction(action); });
}

EaseSineIn* EaseSineIn::clone() const
{
    return create(m_inner->clone());
}

ActionEase* EaseSineIn::reverse() const
{
    return EaseSineOut::create(m_inner->reverse());
}

void EaseSineIn::update(float t)
{
    // At t = 0.5 the inner action gets 1 − cos(π/4) ≈ 0.293.
    m_inner->update(sineEaseIn(t));
}

} // namespace engine
