#pragma once

#include "engine/core/RefPtr.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>

namespace engine
{

class Scheduler;

/// Runs blocking work off the engine thread.
///
/// Three worker threads, one per task type, each with its own first-in-first-out queue. When a task has run,
/// its callback is posted to the engine thread through the Scheduler's queue of functions, so callbacks run
/// at the end of a Scheduler update, in the order the tasks finished. One process-wide instance, created on
/// first use and destroyed by the Director's reset, which joins the workers before anything their tasks use
/// goes away. Tasks still queued when the pool stops are dropped with their callbacks; a task already running
/// finishes and its callback is still posted.
///
/// `getInstance`, `destroyInstance` and `enqueue` are for the engine thread.
class AsyncTaskPool
{
public:
    enum class TaskType
    {
        /// Screen captures.
        TASK_IO = 0,
        TASK_NETWORK = 1,
        TASK_OTHER = 2,
        TASK_MAX_TYPE = 3,
    };

    /// Runs on the engine thread with the parameter given at enqueue.
    using TaskCallBack = std::function<void(void*)>;

    /// The pool, created on first use (null only when no memory is left). Creation takes the running
    /// Director's scheduler, which must outlive the pool.
    static AsyncTaskPool* getInstance();
    /// Joins the workers (type 2 down to 0) and frees the pool; a later `getInstance` makes a new one.
    static void destroyInstance();

    /// Queues `task` on the worker of `type`; `callback(callbackParam)` follows on the engine thread.
    /// Ignored for an unknown type or an empty task.
    void enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam, const std::function<void()>& task);

    /// Whether every queue is empty and no task is running or waiting to post its callback.
    bool isIdle() const;
    /// Waits until the pool, when there is one, is idle; false when `timeoutSeconds` pass first.
    static bool waitUntilIdle(double timeoutSeconds);

    ~AsyncTaskPool();

private:
    class ThreadTasks
    {
    public:
        explicit ThreadTasks(Scheduler* scheduler);
        ~ThreadTasks();
        void enqueue(const TaskCallBack& callback, void* callbackParam, const std::function<void()>& task);
        bool isIdle() const;

    private:
        struct AsyncTaskCallBack
        {
            TaskCallBack callback;
            void* callbackParam;
        };
        void run();

        Scheduler* m_scheduler;
        std::queue<std::function<void()>> m_tasks;
        std::queue<AsyncTaskCallBack> m_taskCallBacks;
        mutable std::mutex m_queueMutex;
        std::condition_variable m_condition;
        bool m_stop = false;
        bool m_running = false;
        // Declared last, so the queues exist before the worker starts.
        std::thread m_thread;
    };

    explicit AsyncTaskPool(Scheduler* scheduler);

    // Declared before the workers: they post to it until they are joined.
    RefPtr<Scheduler> m_scheduler;
    std::unique_ptr<ThreadTasks> m_threadTasks[int(TaskType::TASK_MAX_TYPE)];
};

} // namespace engine
