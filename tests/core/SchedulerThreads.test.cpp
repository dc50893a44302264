/*
 * Checks that performFunctionInEngineThread can be called from many threads at once while the
 * engine thread keeps calling update. Each posted function must run on the thread calling update,
 * in the order its own poster queued it. Six workers post 400 functions each, while the main
 * thread acts as the engine thread and runs frames until every worker has finished posting. It
 * then joins the workers and runs one more frame so that the last posts are drained.
 */
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

TEST(SchedulerThreads, FunctionsPostedFromManyThreadsRunOnTheEngineThreadInOrderPerThread)
{
    auto scheduler = engine::RefPtr<engine::Scheduler>::adopt(new engine::Scheduler());
    constexpr int kThreads = 6;
    constexpr int kPerThread = 400;
    const std::thread::id engineThread = std::this_thread::get_id();

    // Only the engine thread touches these.
    std::map<int, std::vector<int>> seen;
    bool allOnEngineThread = true;
    std::atomic<int> finishedThreads{0};

    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kPerThread; ++i)
                {
                    scheduler->performFunctionInEngineThread(
                        [&, t, i]
                        {
                            // Records whether every posted function ran on the thread that calls
                            // update.
                            allOnEngineThread = allOnEngineThread && std::this_thread::get_id() == engineThread;
                            seen[t].push_back(i);
                        });
                }
                // A worker counts as done only after its last post, so the loop below stops only
                // once every function has been queued.
                finishedThreads.fetch_add(1);
            });
    }

    // Frames keep running while the workers post.
    while (finishedThreads.load() < kThreads)
        scheduler->update(0.016f);
    for (auto& worker : workers)
        worker.join();
    // One last frame runs anything posted after the loop's final update.
    scheduler->update(0.016f);

    EXPECT_TRUE(allOnEngineThread);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads));
    // Each thread's values must read 0 to 399 in order, because functions posted from one thread
    // keep their order.
    for (const auto& [thread, values] : seen)
    {
        ASSERT_EQ(values.size(), static_cast<size_t>(kPerThread)) << "thread " << thread;
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(values[static_cast<size_t>(i)], i) << "thread " << thread;
    }
}
