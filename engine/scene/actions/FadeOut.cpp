/*
 * Fades a node to opacity 0. A FadeOut made by FadeIn::reverse keeps that fade-in as its source
 * and aims instead at the opacity the node had when the source started.
 */
#include "engine/scene/actions/FadeOut.h"

#include "engine/scene/actions/ActionCreate.h"
#include "engine/scene/actions/FadeIn.h"

namespace engine
{

FadeOut* FadeOut::create(float duration)
{
    return detail::createAutoreleased<FadeOut>([&](FadeOut* action) { return action->initWithDuration(duration, 0); });
}

FadeOut* FadeOut::clone() const
{
    return create(m_duration);
}

FadeTo* FadeOut::reverse() const
{
    FadeIn* action = FadeIn::create(m_duration);
    // reverse is const, so the cast lets the new fade hold this one as its source.
    if (action)
        action->setReverseAction(const_cast<FadeOut*>(this));
    return action;
}

void FadeOut::startWithTarget(Node* target)
{
    // Read at start, not at creation: a source that never started still reports its default start
    // opacity of 0.
    m_toOpacity = m_reverseSource ? m_reverseSource->getFromOpacity() : 0;
    FadeTo::startWithTarget(target);
}

} // namespace engine
