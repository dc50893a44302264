#pragma once

#include "engine/scene/actions/Action.h"

namespace engine
{

/// An action with a duration in seconds: the base of interval and instant actions.
class FiniteTimeAction : public Action
{
public:
    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }

    FiniteTimeAction* clone() const override;
    FiniteTimeAction* reverse() const override;

protected:
    FiniteTimeAction() = default;

    float m_duration = 0.0f;
};

} // namespace engine
