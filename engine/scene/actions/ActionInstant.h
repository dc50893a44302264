#pragma once

#include "engine/scene/actions/FiniteTimeAction.h"

namespace engine
{

/// An action that does its whole work in one `update`: a step applies
/// progress 1 whatever dt is, and it is always done. Each `update` repeats
/// the effect.
class ActionInstant : public FiniteTimeAction
{
public:
    ActionInstant* clone() const override;
    ActionInstant* reverse() const override;
    bool isDone() const override;
    void step(float dt) override;

protected:
    ActionInstant() = default;
};

} // namespace engine
