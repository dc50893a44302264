#pragma once

#include "engine/scene/actions/ActionInterval.h"

namespace engine
{

/// Waits for its duration and changes nothing.
class DelayTime : public ActionInterval
{
public:
    static DelayTime* create(float duration);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float t) override;
};

} // namespace engine
