/*
 * Defines the listener ids for mouse, focus and controller events, and sets up the base listener:
 * init resets its state and checkAvailable reports whether a callback is set.
 */
#include "engine/scene/EventListener.h"

namespace engine
{

const EventListener::ListenerID EventListener::MOUSE_ID = "__engine_mouse";
const EventListener::ListenerID EventListener::FOCUS_ID = "__engine_focus_event";
const EventListener::ListenerID EventListener::GAME_CONTROLLER_ID = "__engine_controller";

EventListener::~EventListener() = default;

bool EventListener::init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback)
{
    m_onEvent = callback;
    m_type = type;
    m_listenerID = listenerID;
    m_isRegistered = false;
    m_paused = true;
    m_isEnabled = true;
    return true;
}

bool EventListener::checkAvailable()
{
    // An empty std::function compares equal to nullptr, so a listener built without a callback is
    // ignored.
    return m_onEvent != nullptr;
}

} // namespace engine
