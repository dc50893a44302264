/*
 * Builds single-touch listeners, registered under TOUCH_ONE_BY_ONE with no base handler. Only
 * onTouchBegan decides availability, since without it no touch can be claimed and the other phases
 * would never be heard.
 */
#include "engine/scene/EventListenerTouchOneByOne.h"

#include "engine/core/Create.h"

#include <new>

namespace engine
{

const EventListener::ListenerID EventListenerTouchOneByOne::LISTENER_ID = "__engine_touch_one_by_one";

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    return finishCreate(listener, listener && listener->init());
}

EventListenerTouchOneByOne::~EventListenerTouchOneByOne() = default;

bool EventListenerTouchOneByOne::init()
{
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

bool EventListenerTouchOneByOne::checkAvailable()
{
    return onTouchBegan != nullptr;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone()
{
    EventListenerTouchOneByOne* copy = create();
    if (!copy)
        return nullptr;
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    // The clone also takes the touches claimed so far and the swallow flag, so it carries on any
    // gesture the original is tracking.
    copy->m_claimedTouches = m_claimedTouches;
    copy->m_needSwallow = m_needSwallow;
    return copy;
}

} // namespace engine
