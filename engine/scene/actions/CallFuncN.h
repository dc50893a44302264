#pragma once

#include "engine/scene/actions/CallFunc.h"

namespace engine
{

/// Calls a function with the action's target each time it is updated.
class CallFuncN : public CallFunc
{
public:
    /// An empty function makes an action that does nothing.
    static CallFuncN* create(const std::function<void(Node*)>& function);

    CallFuncN* clone() const override;
    void execute() override;

private:
    std::function<void(Node*)> m_functionN;
};

} // namespace engine
