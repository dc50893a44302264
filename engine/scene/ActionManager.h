#pragma once

#include "engine/core/Ref.h"

namespace engine
{

class Action;
class Node;

/// Runs the actions of nodes once a frame; stepped by the Scheduler before
/// every other per-frame callback.
class ActionManager : public Ref
{
public:
    ActionManager() = default;
    ~ActionManager() override = default;

    void update(float dt);
    /// Runs `action` on `target`; a paused target's actions wait until it resumes.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
};

} // namespace engine
