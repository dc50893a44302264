#pragma once

#include "engine/scene/actions/FiniteTimeAction.h"

namespace engine
{

/// A do-nothing action of duration 0: the partner of a single action in a
/// sequence or spawn.
class ExtraAction : public FiniteTimeAction
{
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void step(float dt) override;
    void update(float t) override;
};

} // namespace engine
