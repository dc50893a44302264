/*
 * Declares the keyboard listener: one static listener id shared by every instance, and two key
 * callbacks, either of which makes it available.
 */
#pragma once

#include "engine/scene/EventKeyboard.h"
#include "engine/scene/EventListener.h"

#include <functional>

namespace engine
{

/// Hears keys going down (`onKeyPressed`) and up (`onKeyReleased`).
class EventListenerKeyboard : public EventListener
{
public:
    static const ListenerID LISTENER_ID;

    using KeyCallback = std::function<void(EventKeyboard::KeyCode, Event*)>;

    static EventListenerKeyboard* create();
    ~EventListenerKeyboard() override;

    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    // Each is called with the key code and the raw event, and may stay empty.
    KeyCallback onKeyPressed;
    KeyCallback onKeyReleased;

protected:
    EventListenerKeyboard() = default;
    bool init();
};

} // namespace engine
