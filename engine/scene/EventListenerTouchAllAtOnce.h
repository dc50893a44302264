#pragma once

#include "engine/scene/EventListener.h"

#include <functional>
#include <vector>

namespace engine
{

class Touch;

/// Hears every touch of a phase at once, after the one-by-one listeners;
/// touches they swallowed are left out.
class EventListenerTouchAllAtOnce : public EventListener
{
public:
    static const ListenerID LISTENER_ID;

    using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();
    ~EventListenerTouchAllAtOnce() override;

    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce() = default;
    bool init();
};

} // namespace engine
