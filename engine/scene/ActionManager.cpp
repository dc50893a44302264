/*
 * Defines the ActionManager's update, add, remove, pause and resume calls; each returns without
 * using its arguments.
 */
#include "engine/scene/ActionManager.h"

namespace engine
{

void ActionManager::update(float)
{
}

void ActionManager::addAction(Action*, Node*, bool)
{
}

void ActionManager::removeAllActionsFromTarget(Node*)
{
}

void ActionManager::pauseTarget(Node*)
{
}

void ActionManager::resumeTarget(Node*)
{
}

} // namespace engine
