/*
 * Implements a process-wide pool of worker threads, one per task type, for work that must leave
 * the engine thread. getInstance builds the pool lazily around the Director's scheduler. Each
 * ThreadTasks starts its thread as it is constructed. enqueue pushes a task and its callback side
 * by side under the queue mutex. A worker pops both together, runs the task outside the lock and
 * posts the callback to the scheduler's engine-thread queue. Destruction raises the stop flag,
 * discards queued pairs and joins every worker.
 */
#include "engine/scene/AsyncTaskPool.h"

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Director.h"

#include <chrono>
#include <new>

namespace engine
{

namespace
{
// Owned here: null before the first getInstance and again after destroyInstance.
AsyncTaskPool* s_asyncTaskPool = nullptr;
} // namespace

AsyncTaskPool* AsyncTaskPool::getInstance()
{
    if (!s_asyncTaskPool)
    {
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        // No pool is made without a scheduler, so a later call tries again instead of keeping a
        // null pool.
        if (!scheduler)
            return nullptr;
        s_asyncTaskPool = new (std::nothrow) AsyncTaskPool(scheduler);
    }
    return s_asyncTaskPool;
}

void AsyncTaskPool::destroyInstance()
{
    delete s_asyncTaskPool;
    s_asyncTaskPool = nullptr;
}

AsyncTaskPool::AsyncTaskPool(Scheduler* scheduler) : m_scheduler(scheduler)
{
    for (auto& tasks : m_threadTasks)
        tasks = std::make_unique<ThreadTasks>(m_scheduler.get());
}

AsyncTaskPool::~AsyncTaskPool()
{
    for (int type = int(TaskType::TASK_MAX_TYPE) - 1; type >= 0; --type)
        m_threadTasks[type].reset();
}

void AsyncTaskPool::enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam,
                            const std::function<void()>& task)
{
    const int index = int(type);
    if (index < 0 || index >= int(TaskType::TASK_MAX_TYPE))
    {
        logError("AsyncTaskPool: unknown task type %d", index);
        return;
    }
    m_threadTasks[index]->enqueue(callback, callbackParam, task);
}

bool AsyncTaskPool::waitUntilIdle(double timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // Reads the static pool because this method is static; with no pool it returns true at once.
    while (s_asyncTaskPool && !s_asyncTaskPool->isIdle())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // The workers signal nothing the engine thread could wait on; a short nap between looks.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

bool AsyncTaskPool::isIdle() const
{
    for (const auto& tasks : m_threadTasks)
    {
        if (!tasks->isIdle())
            return false;
    }
    return true;
}

AsyncTaskPool::ThreadTasks::ThreadTasks(Scheduler* scheduler) : m_scheduler(scheduler), m_thread([this] { run(); }) {}

AsyncTaskPool::ThreadTasks::~ThreadTasks()
{
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stop = true;
        // Queued work of a stopping pool never runs, and neither do its callbacks.
        dropped = m_tasks.size();
        while (!m_tasks.empty())
            m_tasks.pop();
        while (!m_taskCallBacks.empty())
            m_taskCallBacks.pop();
    }
    if (dropped > 0)
        logDebug("AsyncTaskPool: dropped %zu queued tasks", dropped);
    m_condition.notify_all();
    m_thread.join();
}

void AsyncTaskPool::ThreadTasks::enqueue(const TaskCallBack& callback, void* callbackParam,
                                         const std::function<void()>& task)
{
    if (!task)
        return;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_stop)
            return;
        m_tasks.push(task);
        // Both queues are pushed under one lock, so they always have the same length and each
        // callback stays paired by position with its task.
        m_taskCallBacks.push(AsyncTaskCallBack{callback, callbackParam});
    }
    m_condition.notify_one();
}

bool AsyncTaskPool::ThreadTasks::isIdle() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_tasks.empty() && !m_running;
}

void AsyncTaskPool::ThreadTasks::run()
{
    for (;;)
    {
        std::function<void()> task;
        AsyncTaskCallBack callback;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_condition.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
            // An empty queue here means the wait ended on m_stop; the destructor empties the
            // queues before notifying, so the worker exits without running leftovers.
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop();
            callback = std::move(m_taskCallBacks.front());
            m_taskCallBacks.pop();
            // Set in the same critical section as the pop, so isIdle never sees an empty queue and
            // an idle worker while a task has just been taken.
            m_running = true;
        }

        task();

        if (callback.callback)
        {
            // The callback pair is captured by value, so it outlives this loop iteration until the
            // engine thread runs it.
            m_scheduler->performFunctionInEngineThread([callback] { callback.callback(callback.callbackParam); });
        }
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Cleared only after the callback is posted, so isIdle treats a finished task whose
        // callback is still being handed over as busy.
        m_running = false;
    }
}

} // namespace engine
