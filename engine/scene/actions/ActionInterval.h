#pragma once

#include "engine/scene/actions/FiniteTimeAction.h"

namespace engine
{

/// An action spread over its duration. `step` turns the elapsed time into a
/// progress clamped to 0..1 and passes it to `update`; the first step after a
/// start drops its dt, so every interval action sees `update(0)` first.
class ActionInterval : public FiniteTimeAction
{
public:
    /// A duration of 0 is stored as FLT_EPSILON. Returns true.
    bool initWithDuration(float duration);

    float getElapsed() const { return m_elapsed; }

    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    ActionInterval() = default;

    float m_elapsed = 0.0f;
    bool m_firstTick = true;
};

} // namespace engine
