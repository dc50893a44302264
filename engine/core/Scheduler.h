#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Timer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace engine
{

/// Clock-driven dispatcher, stepped once per frame by the Director.
///
/// Each `update(dt)` runs, in this order: the per-frame callbacks (negative
/// priorities ascending, then priority 0 in order of registration, then
/// positive priorities ascending), the selector timers of every target in
/// the order the targets were first scheduled, and last the functions other
/// threads posted with `performFunctionInEngineThread`.
///
/// Removal while an update runs only marks entries; they are unlinked at the
/// end of the update, so no list is relinked while it is walked. A timer that
/// is removed during its own callback stays alive until that callback returns
/// and is not called again.
///
/// Engine thread only, except `performFunctionInEngineThread`.
class Scheduler : public Ref
{
public:
    /// Priority of the ActionManager's update: before every other callback.
    static constexpr int PRIORITY_SYSTEM = INT32_MIN;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return m_timeScale; }
    void setTimeScale(float timeScale) { m_timeScale = timeScale; }

    /// Runs one frame. `dt` is the frame's time in seconds.
    void update(float dt);

    // Selector timers.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, uint32_t repeat, float delay, bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    bool isScheduled(SEL_SCHEDULE selector, Ref* target) const;

    // Per-frame callbacks, one per target.
    void schedulePerFrame(const std::function<void(float)>& callback, void* target, int priority, bool paused);
    /// Registers `target->update(dt)` as the target's per-frame callback.
    template <class T> void scheduleUpdate(T* target, int priority, bool paused)
    {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    void unscheduleUpdate(void* target);
    bool hasPerFrameEntry(void* target) const;

    void unscheduleAllForTarget(void* target);
    void unscheduleAllWithMinPriority(int minPriority);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    /// Queues `function` to run on the engine thread at the end of the next
    /// update. Callable from any thread. A null function is ignored.
    void performFunctionInEngineThread(const std::function<void()>& function);

private:
    struct ListEntry
    {
        ListEntry* prev = nullptr;
        ListEntry* next = nullptr;
        std::function<void(float)> callback;
        void* target = nullptr;
        int priority = 0;
        bool paused = false;
        bool markedForDeletion = false;
    };
    struct List
    {
        ListEntry* head = nullptr;
        ListEntry* tail = nullptr;
    };
    struct HashUpdateEntry
    {
        List* list = nullptr;
        ListEntry* entry = nullptr;
    };
    struct TimerElement
    {
        TimerElement* prev = nullptr; // insertion order
        TimerElement* next = nullptr;
        void* target = nullptr;
        std::vector<Timer*> timers; // each retained
        int timerIndex = 0;
        Timer* currentTimer = nullptr;
        bool currentTimerSalvaged = false;
        bool paused = false;
    };

    void priorityIn(List& list, const std::function<void(float)>& callback, void* target, int priority, bool paused);
    void appendIn(List& list, const std::function<void(float)>& callback, void* target, bool paused);
    static void link(List& list, ListEntry* before, ListEntry* entry);
    static void unlink(List& list, ListEntry* entry);
    void removeUpdateFromHash(ListEntry* entry);
    void removeHashElement(TimerElement* element);
    void removeTimerAt(TimerElement* element, size_t index);
    void walkLists(const std::function<void(ListEntry*)>& visit);
    TimerElement* findTimerElement(void* target) const;
    static constexpr size_t kNoTimer = static_cast<size_t>(-1);
    /// Index of the element's timer calling `selector`, or kNoTimer.
    static size_t findSelectorTimer(const TimerElement& element, SEL_SCHEDULE selector);

    float m_timeScale = 1.0f;
    List m_updatesNegList;
    List m_updates0List;
    List m_updatesPosList;
    std::unordered_map<void*, HashUpdateEntry> m_hashForUpdates;
    std::unordered_map<void*, TimerElement*> m_hashForTimers;
    TimerElement* m_timersHead = nullptr;
    TimerElement* m_timersTail = nullptr;
    TimerElement* m_currentTarget = nullptr;
    bool m_currentTargetSalvaged = false;
    bool m_updateHashLocked = false;

    std::vector<std::function<void()>> m_functionsToPerform;
    std::mutex m_performMutex;
    std::atomic<size_t> m_functionsQueued{0};
};

} // namespace engine
