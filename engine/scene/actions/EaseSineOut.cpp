/*
 * Wraps an interval action and bends its progress through sineEaseOut, a slow end; the reverse
 * uses the sine-in ease on the inner reverse.
 */
#include "engine/scene/actions/EaseSineOut.h"

#include "engine/scene/actions/ActionCreate.h"
#include "engine/scene/actions/EaseCurves.h"
#include "engine/scene/actions/EaseSineIn.h"

namespace engine
{

EaseSineOut* EaseSineOut::create(ActionInterval* action)
{
    return detail::createAutoreleased<EaseSineOut>([action](EaseSineOut* ease)
                                                   { return ease->initWithAction(action); });
}

EaseSineOut* EaseSineOut::clone() const
{
    return create(m_inner->clone());
}

ActionEase* EaseSineOut::reverse() const
{
    return EaseSineIn::create(m_inner->reverse());
}

void EaseSineOut::update(float t)
{
    // At t = 0.5 the inner action gets sin(π/4) ≈ 0.707, already past halfway.
    m_inner->update(sineEaseOut(t));
}

} // namespace engine
