#pragma once

#include "engine/scene/actions/ActionEase.h"

namespace engine
{

/// Eases its inner action through sineEaseOut: a slow end.
class EaseSineOut : public ActionEase
{
public:
    /// Null when `action` is null.
    static EaseSineOut* create(ActionInterval* action);

    EaseSineOut* clone() const override;
    /// An EaseSineIn of the inner reverse.
    ActionEase* reverse() const override;
    void update(float t) override;
};

} // namespace engine
