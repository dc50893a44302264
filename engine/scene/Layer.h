#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <vector>

namespace engine
{

class Acceleration;
class Event;
class Touch;

/// The full-screen container every screen and popup derives from. It takes
/// the window's size, is placed by its lower-left corner (scaling and
/// rotation turn about its centre), and can own a touch, a keyboard and an
/// accelerometer listener, registered at scene-graph priority so that the
/// layer's place in the tree decides who sees input first.
///
/// The listeners follow the layer's pause state and go with the layer.
class Layer : public Node
{
public:
    enum class TouchMode : int32_t
    {
        ALL_AT_ONCE = 0,
        ONE_BY_ONE = 1,
    };

    static Layer* create();

    ~Layer() override;
    /// "<Layer | Tag = N>".
    std::string getDescription() const override;
    /// Content size = the Director's window size.
    bool init() override;

    // Empty operations kept for subclasses written against the full table.
    virtual bool legacySlot163() { return false; }
    virtual void legacySlot164() {}
    virtual void legacySlot165() {}
    virtual void legacySlot166() {}
    virtual void legacySlot167() {}
    virtual void legacySlot168() {}
    virtual void legacySlot169() {}
    virtual void legacySlot170() {}

    /// A layer claims every touch it is offered.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    virtual void legacySlot179() {}
    virtual void onAcceleration(Acceleration* acceleration, Event* event);
    virtual void legacySlot181() {}

    /// Switching mode or swallowing while touch is on rebuilds the listener;
    /// while it is off the value waits for the next enabling.
    virtual void setTouchMode(TouchMode mode);
    virtual TouchMode getTouchMode() const { return m_touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return m_swallowsTouches; }

    /// Switches the device accelerometer and this layer's listener.
    virtual bool isAccelerometerEnabled() const { return m_accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    /// Seconds between samples; only while enabled and running (not remembered).
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return m_keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual void legacySlot191() {}
    virtual void legacySlot192() {}
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    virtual bool isKeyboardEnabledAlias() const { return isKeyboardEnabled(); }
    virtual void setKeyboardEnabledAlias(bool enabled) { setKeyboardEnabled(enabled); }
    virtual void legacySlot197() {}
    virtual void legacySlot198() {}

    /// Registers (or removes) the layer's own touch listener.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }

    EventListener* getTouchListener() const { return m_touchListener.get(); }
    EventListener* getKeyboardListener() const { return m_keyboardListener.get(); }
    EventListener* getAccelerationListener() const { return m_accelerationListener.get(); }

protected:
    Layer();

private:
    bool m_touchEnabled = false;
    bool m_accelerometerEnabled = false;
    bool m_keyboardEnabled = false;
    // Also held here, so that a listener the dispatcher dropped (a reset
    // removes every listener) is never reached through a dangling pointer.
    RefPtr<EventListener> m_touchListener;
    RefPtr<EventListener> m_keyboardListener;
    RefPtr<EventListener> m_accelerationListener;
    TouchMode m_touchMode = TouchMode::ALL_AT_ONCE;
    bool m_swallowsTouches = true;
};

} // namespace engine
