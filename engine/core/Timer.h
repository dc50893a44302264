#pragma once

#include "engine/core/Ref.h"

#include <cstdint>

namespace engine
{

class Scheduler;

/// Repeat count that means "forever": the largest unsigned 32-bit value minus one.
constexpr uint32_t kRepeatForever = 4294967294u;

/// A callback run by the Scheduler at an interval, after an optional delay,
/// a bounded (repeat + 1 calls) or unbounded number of times.
///
/// A frame longer than several intervals runs the timer once per elapsed
/// interval, but at most kMaxCatchUp times in one update: after a long stall
/// the calls past that are dropped, not owed to later frames.
class Timer : public Ref
{
public:
    static constexpr uint32_t kMaxCatchUp = 60;

    ~Timer() override = default;

    /// Calls the callee with `dt` (the time to report).
    virtual void trigger(float dt) = 0;
    /// Removes this timer from its scheduler.
    virtual void cancel() = 0;

    /// Advances by one frame. The first update only starts the timer.
    void update(float dt);

    void setupTimerWithInterval(float seconds, uint32_t repeat, float delay);
    float getInterval() const { return m_interval; }
    void setInterval(float interval) { m_interval = interval; }
    uint32_t getTimesExecuted() const { return m_timesExecuted; }

    /// Set by the scheduler when the timer is removed while it runs, so the
    /// running update makes no further call.
    void markRemoved() { m_removed = true; }

protected:
    Timer() = default;

    Scheduler* m_scheduler = nullptr;
    float m_elapsed = -1.0f;
    bool m_runForever = false;
    bool m_useDelay = false;
    uint32_t m_timesExecuted = 0;
    uint32_t m_repeat = 0;
    float m_delay = 0.0f;
    float m_interval = 0.0f;
    bool m_removed = false;
};

/// The timer that calls a member function of a Ref (not retained).
class TimerTargetSelector : public Timer
{
public:
    bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds, uint32_t repeat,
                          float delay);

    void trigger(float dt) override;
    void cancel() override;

    SEL_SCHEDULE getSelector() const { return m_selector; }
    Ref* getTarget() const { return m_target; }

private:
    Ref* m_target = nullptr;
    SEL_SCHEDULE m_selector = nullptr;
};

} // namespace engine
