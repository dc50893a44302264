/*
 * Default action behaviour: clone and reverse give null, the action counts as done at once, start
 * records the node as both targets, and stop clears only the current one.
 */
#include "engine/scene/actions/Action.h"

#include "engine/core/StringUtils.h"

namespace engine
{

std::string Action::getDescription() const
{
    return StringUtils::format("<Action | Tag = %d", m_tag);
}

Action* Action::clone() const
{
    return nullptr;
}

Action* Action::reverse() const
{
    return nullptr;
}

bool Action::isDone() const
{
    return true;
}

void Action::startWithTarget(Node* target)
{
    m_originalTarget = target;
    m_target = target;
}

void Action::stop()
{
    m_target = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

} // namespace engine
