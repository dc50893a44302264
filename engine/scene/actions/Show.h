#pragma once

#include "engine/scene/actions/ActionInstant.h"

namespace engine
{

/// Makes the node visible.
class Show : public ActionInstant
{
public:
    static Show* create();

    Show* clone() const override;
    /// A Hide.
    ActionInstant* reverse() const override;
    void update(float t) override;
};

} // namespace engine
