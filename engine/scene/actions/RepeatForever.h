#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"

namespace engine
{

/// Restarts an interval action each time it ends, never done. The overshoot
/// of one cycle is carried into the next, so the cycles keep their rhythm.
class RepeatForever : public ActionInterval
{
public:
    /// Null when `action` is null.
    static RepeatForever* create(ActionInterval* action);

    ActionInterval* getInnerAction() const { return m_innerAction.get(); }

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

private:
    RefPtr<ActionInterval> m_innerAction;
};

} // namespace engine
