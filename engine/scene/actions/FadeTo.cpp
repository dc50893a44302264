/*
 * Fades a node's opacity from its value at start to a fixed target, interpolating linearly each
 * update. FadeIn and FadeOut build on the target and start opacities.
 */
#include "engine/scene/actions/FadeTo.h"

#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionCreate.h"

namespace engine
{

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    return detail::createAutoreleased<FadeTo>([&](FadeTo* action)
                                              { return action->initWithDuration(duration, opacity); });
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity)
{
    ActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const
{
    return create(m_duration, m_toOpacity);
}

FadeTo* FadeTo::reverse() const
{
    // A fade to an absolute opacity has no reverse here.
    return nullptr;
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // The start opacity is only captured for a non-null target; otherwise it keeps its last value.
    if (target)
        m_fromOpacity = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (!m_target)
        return;
    const float from = m_fromOpacity;
    const float to = m_toOpacity;
    // From 255 to 0 at t = 0.5 gives 127.5, truncated to 127 by the cast.
    m_target->setOpacity(static_cast<uint8_t>(from + (to - from) * t));
}

} // namespace engine
