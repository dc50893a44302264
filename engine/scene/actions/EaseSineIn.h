#pragma once

#include "engine/scene/actions/ActionEase.h"

namespace engine
{

/// Eases its inner action through sineEaseIn: a slow start.
class EaseSineIn : public ActionEase
{
public:
    /// Null when `action` is null.
    static EaseSineIn* create(ActionInterval* action);

    EaseSineIn* clone() const override;
    /// An EaseSineOut of the inner reverse.
    ActionEase* reverse() const override;
    void update(float t) override;
};

} // namespace engine
