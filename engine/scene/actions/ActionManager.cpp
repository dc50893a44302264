#include "engine/scene/actions/ActionManager.h"

#include "engine/core/Log.h"
#include "engine/core/RefArray.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/Action.h"

namespace engine
{

ActionManager::~ActionManager()
{
    ENGINE_ASSERT(!m_updating, "ActionManager: destroyed during its own update");
    removeAllActions();
}

void ActionManager::removeAllActions()
{
    if (m_updating)
    {
        logWarning("ActionManager: removeAllActions from inside a step refused");
        return;
    }
    // Releasing an action may destroy nodes, whose entries go with them: start from the first entry left each time.
    while (m_first)
        removeAllActionsFromTarget(m_first->target.get());
}

ActionManager::TargetEntry* ActionManager::findEntry(Node* target) const
{
    const auto found = m_targets.find(target);
    return found == m_targets.end() ? nullptr : found->second;
}

void ActionManager::ensureActionCapacity(TargetEntry* entry)
{
    if (!entry->actions)
        entry->actions = refArrayNew(4);
    else if (entry->actions->num == entry->actions->max)
        refArrayDoubleCapacity(entry->actions);
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target)
        return;

    if (Node* runningOn = action->getTarget())
    {
        // One action object keeps one set of progress: run on two nodes it
        // is stepped twice a frame. Clone it for the second node instead.
        const TargetEntry* current = findEntry(runningOn);
        if (current && current->actions && refArrayContainsObject(current->actions, action))
            logWarning("ActionManager: action %p is already running on node %p; run a clone on node %p instead",
                       static_cast<void*>(action), static_cast<void*>(runningOn), static_cast<void*>(target));
    }

    TargetEntry* entry = findEntry(target);
    if (!entry)
    {
        entry = new TargetEntry();
        entry->paused = paused;
        entry->target.reset(target);
        m_targets.emplace(target, entry);
        entry->prev = m_last;
        if (m_last)
            m_last->next = entry;
        else
            m_first = entry;
        m_last = entry;
    }

    ensureActionCapacity(entry);
    refArrayAppendObject(entry->actions, action);
    action->startWithTarget(target);
}

void ActionManager::removeActionAtIndex(int index, TargetEntry* entry)
{
    ENGINE_ASSERT(index >= 0 && index < entry->actions->num, "ActionManager: action index out of range");
    Action* action = static_cast<Action*>(entry->actions->arr[index]);
    // The step that is running must survive its own removal; update() lets it go once the step returns.
    if (action == entry->currentAction && !entry->salvagedAction)
        entry->salvagedAction.reset(action);

    refArrayRemoveObjectAtIndex(entry->actions, index, true);
    if (entry->actionIndex >= index)
        entry->actionIndex--;

    if (entry->actions->num == 0)
    {
        if (entry == m_currentTarget)
            m_currentTargetSalvaged = true;
        else
            deleteTargetEntry(entry);
    }
}

void ActionManager::removeAction(Action* action)
{
    if (!action)
        return;
    // stop() has cleared the target by now; the start target stays.
    TargetEntry* entry = findEntry(action->getOriginalTarget());
    if (!entry || !entry->actions)
        return;
    const ssize_t index = refArrayGetIndexOfObject(entry->actions, action);
    if (index >= 0)
        removeActionAtIndex(static_cast<int>(index), entry);
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    if (!target)
        return;
    TargetEntry* entry = findEntry(target);
    if (!entry)
        return;

    if (entry->actions && refArrayContainsObject(entry->actions, entry->currentAction) && !entry->salvagedAction)
        entry->salvagedAction.reset(entry->currentAction);
    if (entry->actions)
        refArrayRemoveAllObjects(entry->actions);

    if (entry == m_currentTarget)
        m_currentTargetSalvaged = true;
    else
        deleteTargetEntry(entry);
}

void ActionManager::deleteTargetEntry(TargetEntry* entry)
{
    // The walk deletes the entry it stands on itself, once that entry's turn ends.
    ENGINE_ASSERT(entry != m_currentTarget, "ActionManager: the entry being stepped deleted under the walk");
    ENGINE_ASSERT(findEntry(entry->target.get()) == entry, "ActionManager: an entry is not the one its node maps to");
    refArrayFree(entry->actions);

    m_targets.erase(entry->target.get());
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        m_first = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        m_last = entry->prev;
    if (m_nextInWalk == entry)
        m_nextInWalk = entry->next;

    // Unlinked first: the node's destructor asks this manager again.
    const RefPtr<Node> target = std::move(entry->target);
    delete entry;
}

void ActionManager::pauseTarget(Node* target)
{
    if (TargetEntry* entry = findEntry(target))
        entry->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (TargetEntry* entry = findEntry(target))
        entry->paused = false;
}

void ActionManager::update(float dt)
{
    if (m_updating)
    {
        // The walk keeps its place in the entry being stepped; a second walk
        // from inside a step could free that entry under it.
        logWarning("ActionManager: update called from inside an action's step; ignored");
        return;
    }
    m_updating = true;
    for (TargetEntry* entry = m_first; entry; entry = m_nextInWalk)
    {
        m_currentTarget = entry;
        m_currentTargetSalvaged = false;

        if (!entry->paused)
        {
            for (entry->actionIndex = 0; entry->actions && entry->actionIndex < entry->actions->num;
                 entry->actionIndex++)
            {
                entry->currentAction = static_cast<Action*>(entry->actions->arr[entry->actionIndex]);
                if (!entry->currentAction)
                    continue;
                entry->salvagedAction = nullptr;

                entry->currentAction->step(dt);

                if (entry->salvagedAction)
                {
                    // Removed during its own step: drop the reference that kept it alive.
                    entry->salvagedAction = nullptr;
                }
                else if (entry->currentAction->isDone())
                {
                    entry->currentAction->stop();
                    Action* action = entry->currentAction;
                    // Cleared first, so that the removal does not salvage it.
                    entry->currentAction = nullptr;
                    // From this entry: the action may have been started on
                    // another node since, and its start target moved there.
                    const ssize_t index = entry->actions ? refArrayGetIndexOfObject(entry->actions, action) : -1;
                    if (index >= 0)
                        removeActionAtIndex(static_cast<int>(index), entry);
                }
                entry->currentAction = nullptr;
            }
        }

        ENGINE_ASSERT(m_currentTarget == entry, "ActionManager: the walk lost the entry it steps");
        m_nextInWalk = entry->next;
        if (m_currentTargetSalvaged && (!entry->actions || entry->actions->num == 0))
        {
            m_currentTarget = nullptr;
            deleteTargetEntry(entry);
        }
    }
    m_currentTarget = nullptr;
    m_nextInWalk = nullptr;
    m_updating = false;
#ifndef NDEBUG
    // Every entry emptied during its own turn went at the end of that turn.
    size_t linked = 0;
    for (const TargetEntry* entry = m_first; entry; entry = entry->next, ++linked)
        ENGINE_ASSERT(entry->currentAction == nullptr, "ActionManager: an action still marked running after the walk");
    ENGINE_ASSERT(linked == m_targets.size(), "ActionManager: the entry list and the node map disagree");
#endif
}

} // namespace engine
