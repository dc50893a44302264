/*
 * Tweens a named float from a start value to an end value over the duration, passing each value to
 * a target that implements ActionTweenDelegate.
 */
#include "engine/scene/actions/ActionTween.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionCreate.h"
#include "engine/scene/actions/ActionTweenDelegate.h"

namespace engine
{

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to)
{
    return detail::createAutoreleased<ActionTween>(
        [&](ActionTween* action)
        {
            if (!action->initWithDuration(duration))
                return false;
            action->m_key = key;
            action->m_from = from;
            action->m_to = to;
            return true;
        });
}

ActionTween* ActionTween::clone() const
{
    return create(m_duration, m_key, m_from, m_to);
}

ActionTween* ActionTween::reverse() const
{
    return create(m_duration, m_key, m_to, m_from);
}

void ActionTween::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Computed at each start from the stored end points, so a restarted tween runs the full range
    // again.
    m_delta = m_to - m_from;
    m_delegate = dynamic_cast<ActionTweenDelegate*>(target);
    if (target && !m_delegate)
        logWarning("Actions: tween '%s' runs on node '%s', which takes no tween values", m_key.c_str(),
                   target->getName().c_str());
}

void ActionTween::update(float t)
{
    // Written from the end value so that t = 1 gives exactly `to`; from 10 to 30, t = 0.25 gives
    // 30 - 20 * 0.75 = 15. Nothing happens once stop has cleared the target.
    if (m_target && m_delegate)
        m_delegate->updateTweenAction(m_to - m_delta * (1.0f - t), m_key);
}

} // namespace engine
