#include "engine/core/Log.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

class CountingSink : public engine::LogSink
{
public:
    void write(engine::LogLevel, const std::string& line) override
    {
        (line.rfind("Worker:", 0) == 0 ? workerLines : engineLines)++;
    }
    // Written under the log lock, read after the workers joined.
    int workerLines = 0;
    int engineLines = 0;
};

// Workers log while the engine thread installs and removes its console:
// the console hears only the engine thread's own lines.
TEST(LogThreads, ConsoleSinkComesAndGoesUnderWorkersLogging)
{
    test::LogCapture capture;
    CountingSink console;
    engine::LogSink* previous = engine::setConsoleSink(nullptr);

    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
    {
        workers.emplace_back(
            [&stop]
            {
                for (int n = 0; n < 50 && !stop.load(); ++n)
                    engine::logInfo("Worker: line %d", n);
            });
    }
    for (int i = 0; i < 20; ++i)
    {
        engine::setConsoleSink(&console);
        engine::logInfo("Engine: line %d", i);
        engine::setConsoleSink(nullptr);
    }
    stop.store(true);
    for (std::thread& worker : workers)
        worker.join();
    engine::setConsoleSink(previous);

    EXPECT_EQ(console.workerLines, 0);
    EXPECT_EQ(console.engineLines, 20);
    EXPECT_EQ(capture.count("Engine:"), 20u);
}

} // namespace
