#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"

#include <cstdarg>

namespace engine
{

/// Runs two actions one after the other; longer chains nest sequences.
///
/// Driven backwards across the split it rewinds the second action to 0; a
/// progress that jumps over the split still finishes the first action before
/// the second starts.
class Sequence : public ActionInterval
{
public:
    /// The actions in order, ended by a null. (a, b, c) becomes ((a, b), c);
    /// a single action is paired with an ExtraAction. Null when `action1` is null.
    static Sequence* create(FiniteTimeAction* action1, ...) __attribute__((sentinel));
    static Sequence* createWithVariableList(FiniteTimeAction* action1, va_list args);
    /// Null (with a log line) when either action is null.
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    RefPtr<FiniteTimeAction> m_actions[2];
    float m_split = 0.0f;
    int m_last = -1;
};

} // namespace engine
