#pragma once

#include "engine/core/Ref.h"

namespace engine
{

class Node;

/// Base of every event passed to the EventDispatcher.
class Event : public Ref
{
public:
    enum class Type
    {
        TOUCH,
        KEYBOARD,
        ACCELERATION,
        MOUSE,
        FOCUS,
        GAME_CONTROLLER,
        CUSTOM
    };

    explicit Event(Type type) : m_type(type) {}
    ~Event() override = default;

    Type getType() const { return m_type; }
    void stopPropagation() { m_isStopped = true; }
    bool isStopped() const { return m_isStopped; }
    Node* getCurrentTarget() const { return m_currentTarget; }
    void setCurrentTarget(Node* target) { m_currentTarget = target; }

protected:
    Type m_type;
    bool m_isStopped = false;
    Node* m_currentTarget = nullptr;
};

} // namespace engine
