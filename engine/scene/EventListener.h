#pragma once

#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine
{

class Event;
class Node;

/// Base of the objects that the EventDispatcher calls with events.
///
/// Listeners are created autoreleased, unregistered, paused and enabled. The
/// dispatcher retains each listener it files and calls it only while it is
/// registered, enabled and not paused. A listener tied to a node is paused
/// and resumed with that node; the node is not retained.
class EventListener : public Ref
{
public:
    enum class Type : int32_t
    {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        FOCUS = 6,
        GAME_CONTROLLER = 7,
        CUSTOM = 8
    };

    using ListenerID = std::string;

    /// Ids of event kinds that have no listener class here.
    static const ListenerID MOUSE_ID;
    static const ListenerID FOCUS_ID;
    static const ListenerID GAME_CONTROLLER_ID;

    ~EventListener() override;

    /// Whether the listener is complete enough to be registered; incomplete
    /// listeners are ignored by the dispatcher.
    virtual bool checkAvailable();
    /// A new autoreleased, unregistered listener of the same class, or null.
    virtual EventListener* clone() = 0;

    void setEnabled(bool enabled) { m_isEnabled = enabled; }
    bool isEnabled() const { return m_isEnabled; }
    void setPaused(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }
    void setRegistered(bool registered) { m_isRegistered = registered; }
    bool isRegistered() const { return m_isRegistered; }
    Type getType() const { return m_type; }
    const ListenerID& getListenerID() const { return m_listenerID; }
    /// 0 for a listener tied to a node.
    void setFixedPriority(int fixedPriority) { m_fixedPriority = fixedPriority; }
    int getFixedPriority() const { return m_fixedPriority; }
    void setAssociatedNode(Node* node) { m_node = node; }
    Node* getAssociatedNode() const { return m_node; }
    /// What the dispatcher calls for every event other than touches.
    const std::function<void(Event*)>& getCallback() const { return m_onEvent; }

protected:
    EventListener() = default;
    /// Stores the three, leaves the listener unregistered, paused and enabled.
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    std::function<void(Event*)> m_onEvent;
    Type m_type = Type::UNKNOWN;
    ListenerID m_listenerID;
    bool m_isRegistered = false;
    int m_fixedPriority = 0;
    Node* m_node = nullptr; // not retained
    bool m_paused = true;
    bool m_isEnabled = true;
};

} // namespace engine
