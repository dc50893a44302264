/*
 * Steps scheduled callbacks frame by frame. setupTimerWithInterval resets the state and update
 * accumulates time. update fires the delayed call once, then one call per whole interval, and
 * calls cancel once the calls are used up. TimerTargetSelector supplies trigger and cancel for a
 * member function of a target.
 */
#include "engine/core/Timer.h"

#include "engine/core/Scheduler.h"

#include <cmath>

namespace engine
{

void Timer::setupTimerWithInterval(float seconds, uint32_t repeat, float delay)
{
    // -1 marks a timer that has not started; the first update only clears it.
    m_elapsed = -1.0f;
    m_interval = seconds;
    m_delay = delay;
    m_useDelay = delay > 0.0f;
    m_repeat = repeat;
    m_runForever = repeat == kRepeatForever;
    m_timesExecuted = 0;
}

void Timer::update(float dt)
{
    if (m_elapsed == -1.0f)
    {
        // The frame in which a timer starts does not count.
        m_elapsed = 0.0f;
        m_timesExecuted = 0;
        return;
    }

    m_elapsed += dt;

    if (m_useDelay)
    {
        if (m_elapsed < m_delay)
            return;
        trigger(m_delay);
        if (m_removed)
            return;
        m_elapsed -= m_delay;
        m_timesExecuted += 1;
        m_useDelay = false;
        // The delayed call counts as an execution: with repeat 2, the third call in all cancels
        // the timer.
        if (!m_runForever && m_timesExecuted > m_repeat)
        {
            cancel();
            return;
        }
    }

    // With interval 0 the step is the whole elapsed time, so the timer fires once per frame with
    // that time. The check at the loop's end then stops it.
    const float step = m_interval > 0.0f ? m_interval : m_elapsed;
    uint32_t calls = 0;
    // Example: interval 0.5 and elapsed 1.2 give two calls with 0.5 each, leaving 0.2 for the next
    // frame.
    while (m_elapsed >= step)
    {
        if (calls == kMaxCatchUp)
        {
            // Past about 2^19 s a float no longer drops by one interval: without the
            // bound this loop would never end.
            m_elapsed = std::fmod(m_elapsed, step);
            break;
        }
        ++calls;
        trigger(step);
        // trigger may remove this timer; from then on no state is touched.
        if (m_removed)
            return;
        m_elapsed -= step;
        m_timesExecuted += 1;
        if (!m_runForever && m_timesExecuted > m_repeat)
        {
            cancel();
            break;
        }
        if (m_elapsed <= 0.0f)
            break;
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
                                           uint32_t repeat, float delay)
{
    m_scheduler = scheduler;
    m_target = target;
    m_selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger(float dt)
{
    if (m_target && m_selector)
        (m_target->*m_selector)(dt);
}

void TimerTargetSelector::cancel()
{
    m_scheduler->unschedule(m_selector, m_target);
}

} // namespace engine
