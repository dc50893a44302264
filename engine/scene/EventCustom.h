#pragma once

#include "engine/scene/Event.h"

#include <string>

namespace engine
{

/// A notification addressed by name; listeners of that name hear it.
class EventCustom : public Event
{
public:
    explicit EventCustom(const std::string& eventName) : Event(Type::CUSTOM), m_eventName(eventName) {}
    ~EventCustom() override = default;

    const std::string& getEventName() const { return m_eventName; }
    /// Data the raiser attaches; not owned.
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }

private:
    void* m_userData = nullptr;
    std::string m_eventName;
};

} // namespace engine
