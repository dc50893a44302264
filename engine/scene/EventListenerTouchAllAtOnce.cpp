/*
 * Builds listeners for whole batches of touches. init registers under TOUCH_ALL_AT_ONCE with no
 * base handler, so the four public phase callbacks are the only hooks, and at least one must be
 * set for checkAvailable to pass.
 */
#include "engine/scene/EventListenerTouchAllAtOnce.h"

#include "engine/core/Create.h"

#include <new>

namespace engine
{

const EventListener::ListenerID EventListenerTouchAllAtOnce::LISTENER_ID = "__engine_touch_all_at_once";

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create()
{
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    return finishCreate(listener, listener && listener->init());
}

EventListenerTouchAllAtOnce::~EventListenerTouchAllAtOnce() = default;

bool EventListenerTouchAllAtOnce::init()
{
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

bool EventListenerTouchAllAtOnce::checkAvailable()
{
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone()
{
    // The copy gets the same four callbacks; any that are empty stay empty in the copy.
    EventListenerTouchAllAtOnce* copy = create();
    if (!copy)
        return nullptr;
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

} // namespace engine
