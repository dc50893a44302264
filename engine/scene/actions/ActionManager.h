#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

#include <unordered_map>

namespace engine
{

class Action;
class Node;
struct RefArray;

/// Runs the actions of nodes once a frame; the Scheduler steps it before every
/// other per-frame callback.
///
/// Each node with actions has an entry that retains the node and its actions;
/// entries are walked in the order they were created, a node's actions in the
/// order they were added. An action is stepped until `isDone` reports true,
/// then stopped and released.
///
/// The walk is re-entered all the time: a step may add actions, remove its
/// own or any other action, stop every action of a node or destroy nodes.
/// An action removed during its own step is kept alive until the step
/// returns; a node that loses all its actions during its turn keeps its entry
/// until the turn ends (and keeps it for good if actions were added again).
/// Actions added to the node being stepped, or to a node not reached yet, are
/// stepped in the same pass.
///
/// Engine thread only.
class ActionManager : public Ref
{
public:
    ActionManager() = default;
    ~ActionManager() override;

    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Retains `action` and starts it on `target`. `paused` applies only to a
    /// node that has no entry yet. Null arguments are ignored. An action that
    /// is still running on a node is started again all the same, with a
    /// warning: each node's entry steps it and drops it when it is done.
    void addAction(Action* action, Node* target, bool paused);
    /// Drops one action of its start target. Unknown actions are ignored.
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    /// Drops every action of every node. Refused, with a warning, from inside a step.
    void removeAllActions();
    /// A paused node's actions are not stepped. Nodes without actions are ignored.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    /// Steps every action of every unpaused node by `dt` seconds. A call
    /// from inside a step is refused with a warning.
    void update(float dt);

private:
    struct TargetEntry
    {
        RefArray* actions = nullptr;
        RefPtr<Node> target;
        int actionIndex = 0;
        Action* currentAction = nullptr;
        /// The current action, removed during its own step: kept alive until the step returns.
        RefPtr<Action> salvagedAction;
        bool paused = false;
        TargetEntry* prev = nullptr;
        TargetEntry* next = nullptr;
    };

    TargetEntry* findEntry(Node* target) const;
    void removeActionAtIndex(int index, TargetEntry* entry);
    void deleteTargetEntry(TargetEntry* entry);
    static void ensureActionCapacity(TargetEntry* entry);

    // Lookup by node; the prev/next links keep the creation order.
    std::unordered_map<Node*, TargetEntry*> m_targets;
    TargetEntry* m_first = nullptr;
    TargetEntry* m_last = nullptr;
    TargetEntry* m_currentTarget = nullptr;
    bool m_currentTargetSalvaged = false;
    // The entry the walk goes to next; moved on when that entry is deleted
    // from under the walk (a node destroyed by another node's release).
    TargetEntry* m_nextInWalk = nullptr;
    bool m_updating = false;
};

} // namespace engine
