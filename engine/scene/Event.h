#pragma once

#include "engine/core/Ref.h"

#include <cstdint>

namespace engine
{

class Node;

/// Base of every event passed to the EventDispatcher.
///
/// The code that raises an event owns it; the dispatcher never keeps or
/// releases one. A listener may stop the event, after which no further
/// listener hears it.
class Event : public Ref
{
public:
    enum class Type : int32_t
    {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6
    };

    explicit Event(Type type) : m_type(type) {}
    ~Event() override = default;

    Type getType() const { return m_type; }
    void stopPropagation() { m_isStopped = true; }
    bool isStopped() const { return m_isStopped; }
    /// The node of the listener being called; null for fixed-priority listeners.
    Node* getCurrentTarget() const { return m_currentTarget; }
    void setCurrentTarget(Node* target) { m_currentTarget = target; }

protected:
    Type m_type;
    bool m_isStopped = false;
    Node* m_currentTarget = nullptr; // not owned
};

} // namespace engine
