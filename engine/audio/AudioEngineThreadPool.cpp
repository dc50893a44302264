/*
 * Runs queued tasks on a fixed set of workers that share one mutex-guarded queue. `addTask` pushes
 * a task and wakes one worker, and each worker pops under the lock but runs the task unlocked.
 * `m_running` counts tasks in flight, so `waitUntilIdle` can tell an empty queue from an idle
 * pool.
 */
#include "engine/audio/AudioEngineThreadPool.h"

#include <chrono>

namespace engine::experimental
{

AudioEngine::AudioEngineThreadPool::AudioEngineThreadPool(bool detach, int threadCount) : m_detach(detach)
{
    for (int i = 0; i < threadCount; ++i)
    {
        m_workers.emplace_back(&AudioEngineThreadPool::threadFunc, this);
        if (m_detach)
            m_workers.back().detach();
    }
}

AudioEngine::AudioEngineThreadPool::~AudioEngineThreadPool()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stop = true;
        // Queued tasks are dropped here, so woken workers see `m_stop` and exit without running
        // them; a task already running finishes first.
        m_taskQueue.clear();
    }
    m_taskCondition.notify_all();
    for (std::thread& worker : m_workers)
    {
        // A detached worker is no longer joinable, so it is skipped here.
        if (worker.joinable())
            worker.join();
    }
}

void AudioEngine::AudioEngineThreadPool::addTask(const std::function<void()>& task)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_taskQueue.push_back(task);
    }
    m_taskCondition.notify_one();
}

bool AudioEngine::AudioEngineThreadPool::waitUntilIdle(double timeoutSeconds)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // The predicate is checked under the lock before any wait, so an idle pool returns true at
    // once.
    return m_idleCondition.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                    [this] { return m_taskQueue.empty() && m_running == 0; });
}

void AudioEngine::AudioEngineThreadPool::threadFunc()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (;;)
    {
        // The predicate absorbs spurious wakeups, and `m_stop` wins even if tasks remain queued.
        m_taskCondition.wait(lock, [this] { return m_stop || !m_taskQueue.empty(); });
        if (m_stop)
            break;
        std::function<void()> task = std::move(m_taskQueue.front());
        m_taskQueue.pop_front();
        // Counted before unlocking, so `waitUntilIdle` never sees an empty queue with zero running
        // while a popped task has yet to run.
        ++m_running;
        lock.unlock();
        task();
        lock.lock();
        --m_running;
        // Idle means both conditions at once; notifying on either alone would wake waiters too
        // early.
        if (m_running == 0 && m_taskQueue.empty())
            m_idleCondition.notify_all();
    }
}

} // namespace engine::experimental
