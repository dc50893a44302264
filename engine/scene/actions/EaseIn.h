#pragma once

#include "engine/scene/actions/EaseRateAction.h"

namespace engine
{

/// Progress t becomes t to the power of the rate.
class EaseIn : public EaseRateAction
{
public:
    /// Null when `action` is null.
    static EaseIn* create(ActionInterval* action, float rate);

    EaseIn* clone() const override;
    /// An EaseIn of the inner reverse with rate 1 / rate.
    EaseIn* reverse() const override;
    void update(float t) override;
};

} // namespace engine
