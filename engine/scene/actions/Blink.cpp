/*
 * Toggles node visibility in equal slices of the progress, one slice per blink, and restores the
 * starting visibility on stop.
 */
#include "engine/scene/actions/Blink.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionCreate.h"

#include <cmath>

namespace engine
{

Blink* Blink::create(float duration, int blinks)
{
    return detail::createAutoreleased<Blink>(
        [&](Blink* action)
        {
            if (blinks < 0)
            {
                logWarning("Actions: a blink count of %d is taken as 0", blinks);
                blinks = 0;
            }
            action->m_times = blinks;
            return action->initWithDuration(duration);
        });
}

Blink* Blink::clone() const
{
    return create(m_duration, m_times);
}

Blink* Blink::reverse() const
{
    // Reversing gives the same blink, with the same duration and count.
    return create(m_duration, m_times);
}

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_originalState = target->isVisible();
}

void Blink::stop()
{
    // Restored before the base stop clears the target pointer.
    if (m_target)
        m_target->setVisible(m_originalState);
    ActionInterval::stop();
}

void Blink::update(float t)
{
    if (!m_target || isDone())
        return;
    const float slice = 1.0f / static_cast<float>(m_times);
    // With 4 blinks a slice is 0.25: t = 0.1 leaves 0.1, not past 0.125, so the node is hidden; t
    // = 0.2 leaves 0.2, so it is shown.
    const float m = std::fmod(t, slice);
    m_target->setVisible(m > slice / 2.0f);
}

} // namespace engine
