#pragma once

#include "engine/scene/actions/ActionEase.h"

namespace engine
{

/// Eases its inner action through backEaseIn: it pulls back below 0 before it starts.
class EaseBackIn : public ActionEase
{
public:
    /// Null when `action` is null.
    static EaseBackIn* create(ActionInterval* action);

    EaseBackIn* clone() const override;
    /// An EaseBackOut of the inner reverse.
    ActionEase* reverse() const override;
    void update(float t) override;
};

} // namespace engine
