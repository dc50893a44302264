#pragma once

#include "engine/scene/EventListener.h"

#include <functional>

namespace engine
{

class Acceleration;

/// Hears accelerometer samples.
class EventListenerAcceleration : public EventListener
{
public:
    static const ListenerID LISTENER_ID;

    using AccelerationCallback = std::function<void(Acceleration*, Event*)>;

    /// `callback` must not be empty; an empty one makes a listener that does nothing.
    static EventListenerAcceleration* create(const AccelerationCallback& callback);
    ~EventListenerAcceleration() override;

    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

    AccelerationCallback onAccelerationEvent;

protected:
    EventListenerAcceleration() = default;
    bool init(const AccelerationCallback& callback);
};

} // namespace engine
