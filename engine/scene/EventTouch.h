#pragma once

#include "engine/scene/Event.h"

#include <cstdint>
#include <vector>

namespace engine
{

class Touch;

/// One phase of one or more fingers, raised by the GL view.
class EventTouch : public Event
{
public:
    /// Room for every touch slot the GL view has.
    static constexpr int MAX_TOUCHES = 15;

    enum class EventCode : int32_t
    {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3
    };

    EventTouch();
    ~EventTouch() override = default;

    EventCode getEventCode() const { return m_eventCode; }
    void setEventCode(EventCode eventCode) { m_eventCode = eventCode; }
    /// The touches of this phase; not owned.
    const std::vector<Touch*>& getTouches() const { return m_touches; }
    void setTouches(const std::vector<Touch*>& touches) { m_touches = touches; }

private:
    EventCode m_eventCode = EventCode::BEGAN;
    std::vector<Touch*> m_touches;
};

} // namespace engine
