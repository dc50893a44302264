/*
 * Builds accelerometer listeners. create allocates without throwing and passes the result of init
 * to finishCreate. init stores the callback and registers with the base listener a handler that
 * casts each event to EventAcceleration, then forwards its acceleration and the event.
 */
#include "engine/scene/EventListenerAcceleration.h"

#include "engine/core/Create.h"
#include "engine/scene/EventAcceleration.h"

#include <new>

namespace engine
{

const EventListener::ListenerID EventListenerAcceleration::LISTENER_ID = "__engine_acceleration";

EventListenerAcceleration* EventListenerAcceleration::create(const AccelerationCallback& callback)
{
    auto* listener = new (std::nothrow) EventListenerAcceleration();
    return finishCreate(listener, listener && listener->init(callback));
}

EventListenerAcceleration::~EventListenerAcceleration() = default;

bool EventListenerAcceleration::init(const AccelerationCallback& callback)
{
    onAccelerationEvent = callback;
    auto onEvent = [this](Event* event)
    {
        if (onAccelerationEvent)
            onAccelerationEvent(static_cast<EventAcceleration*>(event)->getAccelerationPtr(), event);
    };
    return EventListener::init(Type::ACCELERATION, LISTENER_ID, onEvent);
}

bool EventListenerAcceleration::checkAvailable()
{
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::clone()
{
    // The copy gets the same callback and its own handler bound to the copy.
    return create(onAccelerationEvent);
}

} // namespace engine
