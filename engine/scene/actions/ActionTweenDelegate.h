#pragma once

#include <string>

namespace engine
{

/// Implemented by a node that takes the values of an ActionTween.
class ActionTweenDelegate
{
public:
    virtual ~ActionTweenDelegate() = default;
    /// `value` runs from the tween's start value to its end value; `key` names it.
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

} // namespace engine
