#pragma once

#include "engine/scene/actions/ActionInstant.h"

namespace engine
{

/// Removes the node from its parent; with cleanup its actions (this one
/// included) and timers go too.
class RemoveSelf : public ActionInstant
{
public:
    static RemoveSelf* create(bool cleanup = true);

    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float t) override;

private:
    bool m_cleanup = true;
};

} // namespace engine
