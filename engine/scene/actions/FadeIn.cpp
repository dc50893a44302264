/*
 * Fades a node to full opacity 255. A FadeIn made by FadeOut::reverse keeps that fade-out as its
 * source and aims instead at the opacity the node had when the source started.
 */
#include "engine/scene/actions/FadeIn.h"

#include "engine/scene/actions/ActionCreate.h"
#include "engine/scene/actions/FadeOut.h"

namespace engine
{

FadeIn* FadeIn::create(float duration)
{
    return detail::createAutoreleased<FadeIn>([&](FadeIn* action) { return action->initWithDuration(duration, 255); });
}

FadeIn* FadeIn::clone() const
{
    return create(m_duration);
}

FadeTo* FadeIn::reverse() const
{
    FadeOut* action = FadeOut::create(m_duration);
    // reverse is const, so the cast lets the new fade hold this one as its source.
    if (action)
        action->setReverseAction(const_cast<FadeIn*>(this));
    return action;
}

void FadeIn::startWithTarget(Node* target)
{
    // Read at start, not at creation: a source that never started still reports its default start
    // opacity of 0.
    m_toOpacity = m_reverseSource ? m_reverseSource->getFromOpacity() : 255;
    FadeTo::startWithTarget(target);
}

} // namespace engine
