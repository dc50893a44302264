#pragma once

#include "engine/core/Vector.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Touch.h"

#include <functional>

namespace engine
{

/// Hears one touch at a time. A listener whose `onTouchBegan` returns true
/// claims the touch and then hears its moved, ended and cancelled phases; with
/// swallowing on, a claimed touch is withheld from the listeners after it.
class EventListenerTouchOneByOne : public EventListener
{
public:
    static const ListenerID LISTENER_ID;

    using TouchBeganCallback = std::function<bool(Touch*, Event*)>;
    using TouchCallback = std::function<void(Touch*, Event*)>;

    static EventListenerTouchOneByOne* create();
    ~EventListenerTouchOneByOne() override;

    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    void setSwallowTouches(bool needSwallow) { m_needSwallow = needSwallow; }
    bool isSwallowTouches() const { return m_needSwallow; }

    /// The touches claimed and not yet ended or cancelled. Each is retained,
    /// so a claimed finger's Touch can never be mistaken for a newer one.
    const Vector<Touch*>& getClaimedTouches() const { return m_claimedTouches; }

    TouchBeganCallback onTouchBegan;
    TouchCallback onTouchMoved;
    TouchCallback onTouchEnded;
    TouchCallback onTouchCancelled;

protected:
    EventListenerTouchOneByOne() = default;
    bool init();

private:
    friend class EventDispatcher;

    Vector<Touch*> m_claimedTouches;
    bool m_needSwallow = false;
};

} // namespace engine
