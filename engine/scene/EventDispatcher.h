#pragma once

#include "engine/core/Ref.h"

namespace engine
{

class Event;

/// Delivers events to their listeners.
class EventDispatcher : public Ref
{
public:
    EventDispatcher() = default;
    ~EventDispatcher() override = default;

    void dispatchEvent(Event* event);
    void setEnabled(bool isEnabled) { m_isEnabled = isEnabled; }
    bool isEnabled() const { return m_isEnabled; }
    void removeAllEventListeners();

private:
    bool m_isEnabled = false;
};

} // namespace engine
