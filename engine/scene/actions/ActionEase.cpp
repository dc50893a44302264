/*
 * Wraps a retained interval action, taking its duration from it and forwarding start, stop and
 * progress to it.
 */
#include "engine/scene/actions/ActionEase.h"

#include "engine/core/Log.h"

namespace engine
{

bool ActionEase::initWithAction(ActionInterval* action)
{
    if (!action)
    {
        logWarning("Actions: an ease action needs an action to ease");
        return false;
    }
    // The duration comes from the inner action, so the ease finishes together with it.
    initWithDuration(action->getDuration());
    m_inner.reset(action);
    return true;
}

ActionEase* ActionEase::clone() const
{
    return nullptr;
}

ActionEase* ActionEase::reverse() const
{
    return nullptr;
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop()
{
    m_inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t)
{
    // Runs only after a successful initWithAction, because m_inner is not checked for null.
    m_inner->update(t);
}

} // namespace engine
