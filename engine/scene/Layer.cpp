/*
 * Gives layers opt-in touch, accelerometer and keyboard input. Each setter keeps a flag and at
 * most one owned listener per kind. A listener is built with lambdas that call the layer's virtual
 * handlers and is registered with scene-graph priority for this node; turning the input off
 * removes and drops it. Touch mode and swallowing are fixed when the touch listener is built, so
 * changing either while touch is on rebuilds it. The default handlers do nothing, except
 * onTouchBegan, which claims every touch.
 */
#include "engine/scene/Layer.h"

#include "engine/core/Create.h"
#include "engine/core/DeviceProtocol.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerAcceleration.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchAllAtOnce.h"
#include "engine/scene/EventListenerTouchOneByOne.h"

#include <new>

namespace engine
{

Layer* Layer::create()
{
    auto* layer = new (std::nothrow) Layer();
    return finishCreate(layer, layer && layer->init());
}

Layer::Layer()
{
    m_ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() = default;

std::string Layer::getDescription() const
{
    return StringUtils::format("<Layer | Tag = %d>", m_tag);
}

bool Layer::init()
{
    // Content size is the window size the Director reports at init time.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

// No script engine is registered in this program, so the handlers have no
// script notices to send.
bool Layer::onTouchBegan(Touch*, Event*)
{
    // Returning true claims each touch. A one-by-one listener then hears the touch's later phases
    // and, with swallowing on, withholds it from the listeners after this layer.
    return true;
}

void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onAcceleration(Acceleration*, Event*) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

void Layer::setTouchEnabled(bool enabled)
{
    // Repeated calls with the same value do nothing.
    if (m_touchEnabled == enabled)
        return;
    m_touchEnabled = enabled;
    if (enabled)
    {
        // A listener still held is kept and not registered a second time.
        if (m_touchListener)
            return;
        if (m_touchMode == TouchMode::ONE_BY_ONE)
        {
            EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
            if (!listener)
                return;
            // Swallowing is read only here, which is why setSwallowsTouches rebuilds the listener.
            listener->setSwallowTouches(m_swallowsTouches);
            // The lambdas hold a raw this, so each call reaches whatever overrides the layer's
            // class gives these virtual handlers.
            listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
            listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
            listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
            listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
            m_touchListener.reset(listener);
        }
        else
        {
            EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
            if (!listener)
                return;
            listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event)
            { onTouchesBegan(touches, event); };
            listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event)
            { onTouchesMoved(touches, event); };
            listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event)
            { onTouchesEnded(touches, event); };
            listener->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event)
            { onTouchesCancelled(touches, event); };
            m_touchListener.reset(listener);
        }
        m_eventDispatcher->addEventListenerWithSceneGraphPriority(m_touchListener.get(), this);
    }
    else
    {
        // Removed from the dispatcher before the owning pointer drops it.
        m_eventDispatcher->removeEventListener(m_touchListener.get());
        m_touchListener.reset();
    }
}

void Layer::setTouchMode(TouchMode mode)
{
    if (m_touchMode == mode)
        return;
    m_touchMode = mode;
    if (m_touchEnabled)
    {
        // Toggling off and on builds a listener for the new mode. When touch is off, the mode is
        // only stored for the next enable.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches)
{
    if (m_swallowsTouches == swallowsTouches)
        return;
    m_swallowsTouches = swallowsTouches;
    if (m_touchEnabled)
    {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setAccelerometerEnabled(bool enabled)
{
    if (m_accelerometerEnabled == enabled)
        return;
    m_accelerometerEnabled = enabled;
    // The device is switched even if no listener is created below. With no registered device, only
    // the listener changes.
    if (DeviceProtocol* device = DeviceProtocol::getRegisteredInstance())
        device->setAccelerometerEnabled(enabled);

    // Any previous listener is removed first, so at most one is registered.
    if (m_accelerationListener)
    {
        m_eventDispatcher->removeEventListener(m_accelerationListener.get());
        m_accelerationListener.reset();
    }
    if (enabled)
    {
        EventListenerAcceleration* listener = EventListenerAcceleration::create(
            [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
        if (!listener)
            return;
        m_accelerationListener.reset(listener);
        m_eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
}

void Layer::setAccelerometerInterval(double interval)
{
    // Ignored unless the accelerometer is on and the layer is running; the interval is not stored,
    // and it is narrowed from double to float.
    if (!m_accelerometerEnabled || !m_running)
        return;
    if (DeviceProtocol* device = DeviceProtocol::getRegisteredInstance())
        device->setAccelerometerInterval(static_cast<float>(interval));
}

void Layer::setKeyboardEnabled(bool enabled)
{
    if (m_keyboardEnabled == enabled)
        return;
    m_keyboardEnabled = enabled;
    // Follows the accelerometer pattern: drop the old listener, then build a new one when
    // enabling.
    if (m_keyboardListener)
    {
        m_eventDispatcher->removeEventListener(m_keyboardListener.get());
        m_keyboardListener.reset();
    }
    if (enabled)
    {
        EventListenerKeyboard* listener = EventListenerKeyboard::create();
        if (!listener)
            return;
        // Both callbacks are set, so the listener's checkAvailable passes.
        listener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) { onKeyPressed(key, event); };
        listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) { onKeyReleased(key, event); };
        m_keyboardListener.reset(listener);
        m_eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
}

} // namespace engine
