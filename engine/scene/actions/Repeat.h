#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"

#include <cstdint>

namespace engine
{

/// Runs an action a number of times. The game passes 4294967295 (written
/// -1) for a repeat that never ends in practice.
class Repeat : public ActionInterval
{
public:
    /// Null when `action` is null. An instant action is run `times` times;
    /// a count of 0 is done at its first step.
    static Repeat* create(FiniteTimeAction* action, uint32_t times);

    FiniteTimeAction* getInnerAction() const { return m_innerAction.get(); }

    Repeat* clone() const override;
    Repeat* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    bool initWithAction(FiniteTimeAction* action, uint32_t times);

    uint32_t m_times = 0;
    uint32_t m_total = 0;
    float m_nextSplit = 0.0f;
    bool m_innerIsInstant = false;
    RefPtr<FiniteTimeAction> m_innerAction;
};

} // namespace engine
