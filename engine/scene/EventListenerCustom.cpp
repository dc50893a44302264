/*
 * Builds listeners for named custom events. The event name given to create becomes the listener id
 * passed to the base init, and the stored callback is reached through a handler that casts each
 * event to EventCustom.
 */
#include "engine/scene/EventListenerCustom.h"

#include "engine/core/Create.h"
#include "engine/scene/EventCustom.h"

#include <new>

namespace engine
{

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, const CustomCallback& callback)
{
    auto* listener = new (std::nothrow) EventListenerCustom();
    return finishCreate(listener, listener && listener->init(eventName, callback));
}

EventListenerCustom::~EventListenerCustom() = default;

bool EventListenerCustom::init(const ListenerID& listenerId, const CustomCallback& callback)
{
    m_onCustomEvent = callback;
    auto onEvent = [this](Event* event)
    {
        if (m_onCustomEvent)
            m_onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerId, onEvent);
}

bool EventListenerCustom::checkAvailable()
{
    // Unavailable without a callback, since the handler would then do nothing.
    return EventListener::checkAvailable() && m_onCustomEvent != nullptr;
}

EventListenerCustom* EventListenerCustom::clone()
{
    // Cloning reuses the stored id, so the copy hears the same event name.
    return create(m_listenerID, m_onCustomEvent);
}

} // namespace engine
