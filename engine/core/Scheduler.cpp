/*
 * Dispatches per-frame callbacks and selector timers for arbitrary targets, and drains a queue of
 * functions posted from other threads. Per-frame entries live in three doubly linked lists split
 * by the sign of their priority, and m_hashForUpdates indexes them by target. Timers live in one
 * TimerElement per target; the elements are chained in first-schedule order and indexed in
 * m_hashForTimers. While update runs it sets m_updateHashLocked and m_currentTarget, so removals
 * made by callbacks only mark entries or set salvage flags, and update settles them once its walks
 * are past. Public calls other than performFunctionInEngineThread expect the engine thread.
 */
#include "engine/core/Scheduler.h"

#include "engine/core/Log.h"

#include <new>

namespace engine
{

Scheduler::Scheduler()
{
    // update swaps the queue's storage out, so this capacity serves only the functions posted
    // before the first drain.
    m_functionsToPerform.reserve(30);
}

Scheduler::~Scheduler()
{
    ENGINE_ASSERT(!m_updateHashLocked, "Scheduler: destroyed during its own update");
    // With the lock clear, unscheduleUpdate deletes each per-frame entry at once instead of
    // marking it, and every timer is released.
    unscheduleAll();
}

// --- lists ------------------------------------------------------------------

void Scheduler::link(List& list, ListEntry* before, ListEntry* entry)
{
    // Insert `entry` before `before`, or at the end when `before` is null.
    entry->next = before;
    // With no `before`, the predecessor is the current tail, so the entry is appended; in an empty
    // list this is null and the entry becomes the head as well.
    entry->prev = before ? before->prev : list.tail;
    if (entry->prev)
        entry->prev->next = entry;
    else
        list.head = entry;
    if (before)
        before->prev = entry;
    else
        list.tail = entry;
}

void Scheduler::unlink(List& list, ListEntry* entry)
{
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        list.head = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        list.tail = entry->prev;
    entry->prev = entry->next = nullptr;
}

void Scheduler::priorityIn(List& list, const std::function<void(float)>& callback, void* target, int priority,
                           bool paused)
{
    auto* entry = new ListEntry;
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    // Before the first strictly greater priority: equal priorities keep their
    // order of registration.
    ListEntry* before = list.head;
    // Example: with priorities -5, -3, -3, a new -3 walks past all three and is appended, while a
    // new -4 stops at the first -3 and goes before it.
    while (before && before->priority <= priority)
        before = before->next;
    link(list, before, entry);
    // Overwrites any mapping for the target; schedulePerFrame removes an older entry first, so the
    // map and the lists agree.
    m_hashForUpdates[target] = HashUpdateEntry{&list, entry};
}

void Scheduler::appendIn(List& list, const std::function<void(float)>& callback, void* target, bool paused)
{
    auto* entry = new ListEntry;
    entry->callback = callback;
    entry->target = target;
    entry->paused = paused;
    // Priority 0 needs no search, because appending keeps the order of registration.
    link(list, nullptr, entry);
    m_hashForUpdates[target] = HashUpdateEntry{&list, entry};
}

void Scheduler::walkLists(const std::function<void(ListEntry*)>& visit)
{
    for (List* list : {&m_updatesNegList, &m_updates0List, &m_updatesPosList})
    {
        for (ListEntry* entry = list->head; entry;)
        {
            // next is read before the visit because the visitor may delete the entry, as update's
            // settle pass does.
            ListEntry* next = entry->next;
            visit(entry);
            entry = next;
        }
    }
}

// --- per-frame callbacks ----------------------------------------------------

void Scheduler::schedulePerFrame(const std::function<void(float)>& callback, void* target, int priority, bool paused)
{
    if (!target || !callback)
    {
        logWarning("Scheduler: schedulePerFrame needs a target and a callback");
        return;
    }
    auto found = m_hashForUpdates.find(target);
    if (found != m_hashForUpdates.end())
    {
        ListEntry* entry = found->second.entry;
        // The entry stays in place and the callback passed in this call is not stored; the entry
        // keeps its old one.
        if (entry->priority == priority || m_updateHashLocked)
        {
            // Revive the existing entry; a priority change during an update is dropped.
            entry->markedForDeletion = false;
            entry->paused = paused;
            return;
        }
        // Outside an update, this deletes the old entry at once, so the fresh entry below takes
        // its place in the map.
        unscheduleUpdate(target);
    }

    // Example: priority -2 is sorted into the negative list, 0 is appended to the zero list, and 7
    // is sorted into the positive list.
    if (priority == 0)
        appendIn(m_updates0List, callback, target, paused);
    else if (priority < 0)
        priorityIn(m_updatesNegList, callback, target, priority, paused);
    else
        priorityIn(m_updatesPosList, callback, target, priority, paused);
}

// The entry records no list of its own, so the list is taken from the map.
void Scheduler::removeUpdateFromHash(ListEntry* entry)
{
    auto found = m_hashForUpdates.find(entry->target);
    if (found == m_hashForUpdates.end())
        return;
    ENGINE_ASSERT(found->second.entry == entry, "Scheduler: a per-frame entry is not the one its target maps to");
    unlink(*found->second.list, entry);
    m_hashForUpdates.erase(found);
    delete entry;
}

void Scheduler::unscheduleUpdate(void* target)
{
    if (!target)
        return;
    auto found = m_hashForUpdates.find(target);
    if (found == m_hashForUpdates.end())
        return;
    // During update the lists are being walked, so the entry is only marked; update's final pass
    // unlinks and deletes it.
    if (m_updateHashLocked)
        found->second.entry->markedForDeletion = true;
    else
        removeUpdateFromHash(found->second.entry);
}

bool Scheduler::hasPerFrameEntry(void* target) const
{
    auto found = m_hashForUpdates.find(target);
    // A marked entry counts as gone here, although it stays in its list until update ends.
    return found != m_hashForUpdates.end() && !found->second.entry->markedForDeletion;
}

// --- timers -----------------------------------------------------------------

Scheduler::TimerElement* Scheduler::findTimerElement(void* target) const
{
    auto found = m_hashForTimers.find(target);
    return found == m_hashForTimers.end() ? nullptr : found->second;
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused)
{
    schedule(selector, target, interval, kRepeatForever, 0.0f, paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, uint32_t repeat, float delay, bool paused)
{
    if (!selector || !target)
    {
        logWarning("Scheduler: schedule needs a selector and a target");
        return;
    }
    if (interval < 0.0f)
    {
        logWarning("Scheduler: negative interval %f treated as 0 (every frame)", static_cast<double>(interval));
        // Example: an interval of -0.5 becomes 0, which the warning calls every frame.
        interval = 0.0f;
    }

    TimerElement* element = findTimerElement(target);
    if (!element)
    {
        // A new target's element is appended at the tail, so update visits targets in
        // first-schedule order; `paused` takes effect only here.
        element = new TimerElement;
        element->target = target;
        element->paused = paused;
        element->prev = m_timersTail;
        if (m_timersTail)
            m_timersTail->next = element;
        else
            m_timersHead = element;
        m_timersTail = element;
        m_hashForTimers[target] = element;
        element->timers.reserve(10);
    }
    else
    {
        const size_t index = findSelectorTimer(*element, selector);
        // For an already scheduled selector only the interval changes; this call's repeat, delay
        // and paused are ignored.
        if (index != kNoTimer)
        {
            element->timers[index]->setInterval(interval);
            return;
        }
    }

    auto* timer = new (std::nothrow) TimerTargetSelector;
    if (!timer)
        return;
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    element->timers.push_back(timer); // the array keeps the creation reference
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, Ref* target) const
{
    TimerElement* element = findTimerElement(target);
    return element && findSelectorTimer(*element, selector) != kNoTimer;
}

size_t Scheduler::findSelectorTimer(const TimerElement& element, SEL_SCHEDULE selector)
{
    for (size_t i = 0; i < element.timers.size(); ++i)
    {
        // The cast skips timers of other kinds, and the first timer with a matching selector wins.
        auto* selectorTimer = dynamic_cast<TimerTargetSelector*>(element.timers[i]);
        if (selectorTimer && selectorTimer->getSelector() == selector)
            return i;
    }
    return kNoTimer;
}

void Scheduler::removeTimerAt(TimerElement* element, size_t index)
{
    ENGINE_ASSERT(index < element->timers.size(), "Scheduler: timer index out of range");
    Timer* timer = element->timers[index];
    if (timer == element->currentTimer && !element->currentTimerSalvaged)
    {
        // The running pass releases it when its update returns.
        timer->retain();
        element->currentTimerSalvaged = true;
    }
    timer->markRemoved();
    // Erasing shifts every later timer down by one, and unschedule offsets this by adjusting
    // timerIndex.
    element->timers.erase(element->timers.begin() + static_cast<std::ptrdiff_t>(index));
    timer->release();
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target)
{
    if (!selector || !target)
        return;
    TimerElement* element = findTimerElement(target);
    if (!element)
        return;
    const size_t i = findSelectorTimer(*element, selector);
    if (i == kNoTimer)
        return;
    removeTimerAt(element, i);
    // This keeps update's walk from skipping a timer. With timers A, B, C and the walk at index 1
    // on B, removing A (i = 0) leaves B, C with index 0, so the loop's increment lands on C;
    // removing B itself gives the same result.
    if (element->timerIndex >= static_cast<int>(i))
        element->timerIndex -= 1;
    // If update is walking this emptied element, it still holds the element and reads its next
    // link, so the element is only flagged and update deletes it after its turn.
    if (element->timers.empty())
    {
        if (m_currentTarget == element)
            m_currentTargetSalvaged = true;
        else
            removeHashElement(element);
    }
}

void Scheduler::removeHashElement(TimerElement* element)
{
    // The walk holds the current element; it removes that one itself once its turn ends.
    ENGINE_ASSERT(element != m_currentTarget || element->currentTimer == nullptr,
                  "Scheduler: a target's timers freed while one of them runs");
    ENGINE_ASSERT(findTimerElement(element->target) == element,
                  "Scheduler: a timer element is not the one its target maps to");
    // Each remaining timer drops the reference the array held.
    for (Timer* timer : element->timers)
        timer->release();
    element->timers.clear();
    if (element->prev)
        element->prev->next = element->next;
    else
        m_timersHead = element->next;
    if (element->next)
        element->next->prev = element->prev;
    else
        m_timersTail = element->prev;
    m_hashForTimers.erase(element->target);
    delete element;
}

void Scheduler::unscheduleAllForTarget(void* target)
{
    if (!target)
        return;
    if (TimerElement* element = findTimerElement(target))
    {
        // Each removal is from the back, so no erase shifts a later timer. timerIndex needs no
        // adjustment, because the emptied array ends update's loop.
        while (!element->timers.empty())
            removeTimerAt(element, element->timers.size() - 1);
        if (m_currentTarget == element)
            m_currentTargetSalvaged = true;
        else
            removeHashElement(element);
    }
    // The target's per-frame entry goes too, deferred or at once as unscheduleUpdate decides.
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority)
{
    for (TimerElement* element = m_timersHead; element;)
    {
        // next is saved first because unscheduleAllForTarget may delete the element.
        TimerElement* next = element->next;
        // Every target's timers are removed whatever minPriority is; only the per-frame lists
        // below are filtered by it.
        unscheduleAllForTarget(element->target);
        element = next;
    }
    auto removeFrom = [this](List& list, bool all, int minimum)
    {
        for (ListEntry* entry = list.head; entry;)
        {
            ListEntry* next = entry->next;
            if (all || entry->priority >= minimum)
                unscheduleUpdate(entry->target);
            entry = next;
        }
    };
    // Example: minPriority -5 removes negative entries at -5 or above (-3 but not -10), every
    // priority 0 entry and every positive entry; minPriority 3 leaves the negative and zero lists
    // alone and removes positive entries from 3 up.
    if (minPriority < 0)
        removeFrom(m_updatesNegList, false, minPriority);
    if (minPriority <= 0)
        removeFrom(m_updates0List, true, 0);
    removeFrom(m_updatesPosList, false, minPriority);
}

void Scheduler::unscheduleAll()
{
    // INT32_MIN is the lowest int, so every per-frame entry goes, PRIORITY_SYSTEM ones included.
    unscheduleAllWithMinPriority(INT32_MIN);
}

// --- pausing ----------------------------------------------------------------

void Scheduler::pauseTarget(void* target)
{
    if (TimerElement* element = findTimerElement(target))
        element->paused = true;
    auto found = m_hashForUpdates.find(target);
    if (found != m_hashForUpdates.end())
        found->second.entry->paused = true;
}

void Scheduler::resumeTarget(void* target)
{
    if (TimerElement* element = findTimerElement(target))
        element->paused = false;
    auto found = m_hashForUpdates.find(target);
    if (found != m_hashForUpdates.end())
        found->second.entry->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const
{
    // When the target has timers, their element's flag decides and the per-frame flag is not
    // consulted.
    if (TimerElement* element = findTimerElement(target))
        return element->paused;
    auto found = m_hashForUpdates.find(target);
    return found != m_hashForUpdates.end() && found->second.entry->paused;
}

// --- cross-thread queue -----------------------------------------------------

void Scheduler::performFunctionInEngineThread(const std::function<void()>& function)
{
    if (!function)
    {
        logWarning("Scheduler: performFunctionInEngineThread with an empty function ignored");
        return;
    }
    std::lock_guard<std::mutex> lock(m_performMutex);
    m_functionsToPerform.push_back(function);
    // The count is published with release order, so update can test it with an acquire load
    // without taking the mutex.
    m_functionsQueued.store(m_functionsToPerform.size(), std::memory_order_release);
}

// --- the frame --------------------------------------------------------------

void Scheduler::update(float dt)
{
    // A nested update would settle the deferred removals under the outer walk.
    ENGINE_ASSERT(!m_updateHashLocked, "Scheduler: update called from inside an update");
    m_updateHashLocked = true;

    // The scaled dt goes to per-frame callbacks and timers alike: dt 0.016 with scale 0.5 gives
    // 0.008 to both.
    if (m_timeScale != 1.0f)
        dt *= m_timeScale;

    // Paused and marked entries are skipped but stay linked; marked ones are settled after the
    // timers run.
    walkLists(
        [dt](ListEntry* entry)
        {
            if (!entry->paused && !entry->markedForDeletion)
                entry->callback(dt);
        });

    for (TimerElement* element = m_timersHead; element;)
    {
        // m_currentTarget makes unschedule and unscheduleAllForTarget defer freeing this element;
        // the flag is cleared so that only removals made during this turn count.
        m_currentTarget = element;
        m_currentTargetSalvaged = false;
        if (!element->paused)
        {
            // Count and array are re-read each time: timers added meanwhile run in this pass.
            for (element->timerIndex = 0; element->timerIndex < static_cast<int>(element->timers.size());
                 ++element->timerIndex)
            {
                // timerIndex lives in the element so that unschedule can shift it when a callback
                // removes an earlier timer.
                element->currentTimer = element->timers[static_cast<size_t>(element->timerIndex)];
                element->currentTimerSalvaged = false;
                element->currentTimer->update(dt);
                // Balances the retain that removeTimerAt took when this timer was removed during
                // its own update.
                if (element->currentTimerSalvaged)
                    element->currentTimer->release();
                element->currentTimer = nullptr;
            }
        }
        ENGINE_ASSERT(m_currentTarget == element, "Scheduler: the timer walk lost its current target");
        // next is read only after this element's callbacks have run, so any neighbour they freed
        // is already unlinked.
        TimerElement* next = element->next;
        // Both conditions are checked because a callback may have scheduled a new timer after
        // emptying the element, and then the element stays.
        if (m_currentTargetSalvaged && element->timers.empty())
            removeHashElement(element);
        element = next;
    }

    // With both walks done, marked per-frame entries can now be unlinked and deleted.
    walkLists(
        [this](ListEntry* entry)
        {
            if (entry->markedForDeletion)
                removeUpdateFromHash(entry);
        });
#ifndef NDEBUG
    walkLists(
        [](ListEntry* entry)
        { ENGINE_ASSERT(!entry->markedForDeletion, "Scheduler: a removal deferred by the walk was not settled"); });
    for (const auto& record : m_hashForTimers)
        ENGINE_ASSERT(!record.second->timers.empty() || record.second == m_currentTarget,
                      "Scheduler: a target without timers kept its element after the walk");
#endif

    // Cleared before the queued functions run, so their schedule and unschedule calls take effect
    // at once instead of being deferred.
    m_updateHashLocked = false;
    m_currentTarget = nullptr;

    // On frames where nothing was posted, this acquire load finds no work without locking.
    if (m_functionsQueued.load(std::memory_order_acquire) != 0)
    {
        std::vector<std::function<void()>> functions;
        {
            std::lock_guard<std::mutex> lock(m_performMutex);
            // Swapping lets the functions run without the mutex held; functions posted meanwhile,
            // even by these, go into the fresh vector and run in the next update.
            functions.swap(m_functionsToPerform);
            m_functionsQueued.store(0, std::memory_order_release);
        }
        for (const auto& function : functions)
            function();
    }
}

} // namespace engine
