#pragma once

#include "engine/scene/actions/ActionEase.h"

namespace engine
{

/// Eases its inner action through backEaseOut: it overshoots 1 before it settles.
class EaseBackOut : public ActionEase
{
public:
    /// Null when `action` is null.
    static EaseBackOut* create(ActionInterval* action);

    EaseBackOut* clone() const override;
    /// An EaseBackIn of the inner reverse.
    ActionEase* reverse() const override;
    void update(float t) override;
};

} // namespace engine
