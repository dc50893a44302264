#pragma once

#include "engine/audio/AudioEngine.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::experimental
{

/// The decoding workers: tasks run in the order they were added, on
/// whichever worker is free. The destructor lets running tasks finish,
/// drops the queued ones and joins the workers.
class AudioEngine::AudioEngineThreadPool
{
public:
    AudioEngineThreadPool(bool detach, int threadCount);
    ~AudioEngineThreadPool();
    AudioEngineThreadPool(const AudioEngineThreadPool&) = delete;
    AudioEngineThreadPool& operator=(const AudioEngineThreadPool&) = delete;

    void addTask(const std::function<void()>& task);
    /// Waits until nothing is queued or running; false on timeout.
    bool waitUntilIdle(double timeoutSeconds);

private:
    void threadFunc();

    std::vector<std::thread> m_workers;
    std::deque<std::function<void()>> m_taskQueue;
    std::mutex m_queueMutex;
    std::condition_variable m_taskCondition;
    std::condition_variable m_idleCondition;
    int m_running = 0;
    bool m_detach;
    bool m_stop = false;
};

} // namespace engine::experimental
