#pragma once

#include "engine/scene/actions/ActionInstant.h"

#include <functional>

namespace engine
{

/// Calls a function each time it is updated. The function runs inside the
/// action manager's pass and may add or remove actions and nodes; it (and
/// what it captured) is kept until the action is destroyed.
class CallFunc : public ActionInstant
{
public:
    /// An empty function makes an action that does nothing.
    static CallFunc* create(const std::function<void()>& function);

    CallFunc* clone() const override;
    /// A copy of this action.
    CallFunc* reverse() const override;
    void update(float t) override;
    virtual void execute();

private:
    std::function<void()> m_function;
};

} // namespace engine
