#pragma once

#include "engine/scene/Acceleration.h"
#include "engine/scene/Event.h"

namespace engine
{

/// An accelerometer sample; the event holds its own copy.
class EventAcceleration : public Event
{
public:
    explicit EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), m_acc(acc) {}
    ~EventAcceleration() override = default;

    const Acceleration& getAcceleration() const { return m_acc; }
    Acceleration* getAccelerationPtr() { return &m_acc; }

private:
    Acceleration m_acc;
};

} // namespace engine
