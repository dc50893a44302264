#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"

#include <cstdarg>

namespace engine
{

/// Runs two actions side by side; the shorter one is padded with a delay, so
/// both always have the spawn's duration.
class Spawn : public ActionInterval
{
public:
    /// The actions, ended by a null; folded from the left like a sequence. A
    /// single action is paired with an ExtraAction. Null when `action1` is null.
    static Spawn* create(FiniteTimeAction* action1, ...) __attribute__((sentinel));
    static Spawn* createWithVariableList(FiniteTimeAction* action1, va_list args);
    /// Null (with a log line) when either action is null.
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    RefPtr<FiniteTimeAction> m_one;
    RefPtr<FiniteTimeAction> m_two;
};

} // namespace engine
