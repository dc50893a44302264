/*
 * Builds keyboard listeners whose single base handler splits each EventKeyboard by isPressed into
 * onKeyPressed or onKeyReleased. The callbacks are public fields set after create, so init
 * installs only the handler.
 */
#include "engine/scene/EventListenerKeyboard.h"

#include "engine/core/Create.h"

#include <new>

namespace engine
{

const EventListener::ListenerID EventListenerKeyboard::LISTENER_ID = "__engine_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create()
{
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    return finishCreate(listener, listener && listener->init());
}

EventListenerKeyboard::~EventListenerKeyboard() = default;

bool EventListenerKeyboard::init()
{
    auto onEvent = [this](Event* event)
    {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        // A press with no onKeyPressed set, or a release with no onKeyReleased set, is dropped.
        if (keyboardEvent->isPressed())
        {
            if (onKeyPressed)
                onKeyPressed(keyboardEvent->getKeyCode(), event);
        }
        else if (onKeyReleased)
        {
            onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, onEvent);
}

bool EventListenerKeyboard::checkAvailable()
{
    // A listener with neither callback set reports itself unavailable.
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone()
{
    // create builds a fresh handler bound to the copy; only the two callbacks are carried over.
    EventListenerKeyboard* copy = create();
    if (!copy)
        return nullptr;
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

} // namespace engine
