#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/AsyncTaskPool.h"
#include "engine/scene/Director.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using engine::AsyncTaskPool;

namespace
{

using AsyncTaskPoolTest = test::SceneFixture;
using Type = AsyncTaskPool::TaskType;

// Only bounds a broken pool: a loaded machine under a sanitizer can be very slow.
constexpr std::chrono::seconds kDeadline{60};

/// Runs `step` until `done` holds or the deadline passes.
template <class Done, class Step> bool stepUntil(Done done, Step step)
{
    auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        step();
        std::this_thread::yield();
    }
    return true;
}

class Gate
{
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_condition.notify_all();
    }
    /// False when the deadline passed first: bounded, so that a broken pool fails the test instead of
    /// hanging it.
    bool wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_condition.wait_for(lock, kDeadline, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_open = false;
};

TEST_F(AsyncTaskPoolTest, CallbacksRunOnTheEngineThreadInTaskOrder)
{
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    ASSERT_NE(pool, nullptr);
    const std::thread::id engineThread = std::this_thread::get_id();
    std::atomic<int> ranOffThread{0};
    std::vector<intptr_t> order;
    bool allOnEngineThread = true;
    for (intptr_t i = 0; i < 5; ++i)
    {
        pool->enqueue(
            Type::TASK_IO,
            [&](void* param)
            {
                allOnEngineThread = allOnEngineThread && std::this_thread::get_id() == engineThread;
                order.push_back(reinterpret_cast<intptr_t>(param));
            },
            reinterpret_cast<void*>(i),
            [&]
            {
                if (std::this_thread::get_id() != engineThread)
                    ++ranOffThread;
            });
    }
    ASSERT_TRUE(stepUntil([&] { return order.size() == 5; }, [this] { frame(); }));
    EXPECT_EQ(ranOffThread.load(), 5);
    EXPECT_TRUE(allOnEngineThread);
    EXPECT_EQ(order, (std::vector<intptr_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(pool->isIdle());
}

/// Opens a gate when the pool reports the tasks it dropped: the running task can then finish while the
/// pool is already stopping.
class OpenOnDrop : public engine::LogSink
{
public:
    explicit OpenOnDrop(Gate* gate)
        : m_gate(gate), m_previous(engine::setLogSink(this)), m_previousLevel(engine::getLogLevel())
    {
        engine::setLogLevel(engine::LogLevel::Debug);
    }
    ~OpenOnDrop() override
    {
        engine::setLogLevel(m_previousLevel);
        engine::setLogSink(m_previous);
    }
    void write(engine::LogLevel, const std::string& line) override
    {
        if (line.find("AsyncTaskPool: dropped") != std::string::npos)
            m_gate->open();
    }

private:
    Gate* m_gate;
    engine::LogSink* m_previous;
    engine::LogLevel m_previousLevel;
};

TEST_F(AsyncTaskPoolTest, DestroyingDropsQueuedTasksButFinishesTheRunningOne)
{
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    Gate started;
    Gate release;
    std::atomic<int> ran{0};
    std::atomic<bool> releasedByDrop{false};
    int callbacks = 0;
    pool->enqueue(
        Type::TASK_OTHER, [&](void*) { ++callbacks; }, nullptr,
        [&]
        {
            started.open();
            releasedByDrop = release.wait();
            ++ran;
        });
    for (int i = 0; i < 3; ++i)
        pool->enqueue(
            Type::TASK_OTHER, [&](void*) { ++callbacks; }, nullptr, [&] { ++ran; });
    ASSERT_TRUE(started.wait());
    {
        OpenOnDrop opener(&release);
        AsyncTaskPool::destroyInstance();
    }
    // The task was still running when the pool stopped, and destroying waited for it.
    EXPECT_TRUE(releasedByDrop.load());
    EXPECT_EQ(ran.load(), 1);
    // The running task's callback was posted; the dropped ones never were.
    frame();
    EXPECT_EQ(callbacks, 1);

    // A new pool comes up after the old one is gone.
    AsyncTaskPool* again = AsyncTaskPool::getInstance();
    ASSERT_NE(again, nullptr);
    bool done = false;
    again->enqueue(
        Type::TASK_NETWORK, [&](void*) { done = true; }, nullptr, [] {});
    EXPECT_TRUE(stepUntil([&] { return done; }, [this] { frame(); }));
}

TEST_F(AsyncTaskPoolTest, DirectorResetJoinsThePool)
{
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    Gate started;
    Gate release;
    std::atomic<bool> finished{false};
    std::atomic<bool> releasedByDrop{false};
    std::atomic<bool> queuedRan{false};
    pool->enqueue(Type::TASK_IO, nullptr, nullptr,
                  [&]
                  {
                      started.open();
                      releasedByDrop = release.wait();
                      finished = true;
                  });
    pool->enqueue(Type::TASK_IO, nullptr, nullptr, [&] { queuedRan = true; });
    ASSERT_TRUE(started.wait());
    {
        OpenOnDrop opener(&release);
        director->end();
        director->mainLoop();
    }
    // Reset returned only after the running task ended; the queued one was dropped.
    EXPECT_TRUE(releasedByDrop.load());
    EXPECT_TRUE(finished.load());
    EXPECT_FALSE(queuedRan.load());
    director = engine::Director::getInstance();
}

} // namespace

// A process that ends while the pool still works through its queues, each task logging once: the tasks
// keep logging while the exit handlers run, and the exit must stay clean.
TEST_F(AsyncTaskPoolTest, ExitWhileTasksRunIsClean)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::freopen("/dev/null", "w", stdout); // the lines themselves don't matter
            AsyncTaskPool* pool = AsyncTaskPool::getInstance();
            for (int i = 0; i < 3000; ++i)
            {
                const Type type = i % 2 ? Type::TASK_IO : Type::TASK_NETWORK;
                pool->enqueue(type, nullptr, nullptr,
                              [i] {
                                  engine::logOnce("task " + std::to_string(i), engine::LogLevel::Info,
                                                  "AsyncTaskPool test: task %d", i);
                              });
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
