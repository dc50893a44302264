#pragma once

#include "engine/scene/actions/ActionEase.h"

namespace engine
{

/// An ease whose curve takes a rate. Never created by itself.
class EaseRateAction : public ActionEase
{
public:
    float getRate() const { return m_rate; }
    void setRate(float rate) { m_rate = rate; }

protected:
    float m_rate = 0.0f;
};

} // namespace engine
