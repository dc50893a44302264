#pragma once

#include "engine/scene/EventListener.h"

#include <functional>
#include <string>

namespace engine
{

class EventCustom;

/// Hears custom events of one name; the name is the listener id.
class EventListenerCustom : public EventListener
{
public:
    using CustomCallback = std::function<void(EventCustom*)>;

    static EventListenerCustom* create(const std::string& eventName, const CustomCallback& callback);
    ~EventListenerCustom() override;

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

protected:
    EventListenerCustom() = default;
    bool init(const ListenerID& listenerId, const CustomCallback& callback);

    CustomCallback m_onCustomEvent;
};

} // namespace engine
