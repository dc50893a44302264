#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"

namespace engine
{

/// Wraps an interval action and bends its progress through a curve. The
/// wrapper's own elapsed time drives the inner action's `update` only; the
/// inner action's `step` is never called.
class ActionEase : public ActionInterval
{
public:
    /// Takes the inner action's duration and retains it. False (with a log
    /// line) for a null action.
    bool initWithAction(ActionInterval* action);

    ActionInterval* getInnerAction() const { return m_inner.get(); }

    /// Null at this class.
    ActionEase* clone() const override;
    /// Null at this class.
    ActionEase* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    /// Passes `t` on unchanged; subclasses apply their curve.
    void update(float t) override;

protected:
    RefPtr<ActionInterval> m_inner;
};

} // namespace engine
