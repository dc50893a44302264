/*
 * These tests cover the engine log. Each call formats a printf-style line and hands it, with its
 * level, to the installed sinks, and LogCapture records what it receives. Debug lines appear only
 * once the level is raised. logOnce reports a key a single time until resetLogOnce, and lines past
 * kLogLineMaxBytes are cut to that length. A console sink set with setConsoleSink hears only the
 * thread that set it. ENGINE_ASSERT aborts with the expression and reason in debug builds.
 */
#include "engine/core/Log.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using engine::LogLevel;

TEST(Log, SinkSeesEachLineWithItsLevel)
{
    test::LogCapture capture;
    engine::logError("Test: e %d", 1);
    engine::logWarning("Test: w %s", "x");
    engine::logInfo("Test: i");
    // The plain log call is reported at Info level, as lines[3] checks.
    engine::log("Test: plain");

    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_EQ(lines[0].text, "Test: e 1");
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(lines[1].text, "Test: w x");
    EXPECT_EQ(lines[2].level, LogLevel::Info);
    EXPECT_EQ(lines[3].level, LogLevel::Info);
    // problems() returns only the Error and Warning lines, in the order they were logged.
    EXPECT_EQ(capture.problems(), (std::vector<std::string>{"Test: e 1", "Test: w x"}));
    EXPECT_TRUE(capture.contains("w x", LogLevel::Warning));
    // contains matches a substring at a given level: "Test: i" was logged, but at Info, so it is
    // not found as a Warning.
    EXPECT_FALSE(capture.contains("Test: i", LogLevel::Warning));
}

TEST(Log, DebugLinesFollowTheLevel)
{
    test::LogCapture capture;
    // At the default level this debug line is dropped. The old level is restored afterwards so
    // later tests see the default.
    engine::logDebug("Test: hidden");
    LogLevel old = engine::getLogLevel();
    engine::setLogLevel(LogLevel::Debug);
    engine::logDebug("Test: shown");
    engine::setLogLevel(old);
    EXPECT_EQ(capture.count("Test: hidden"), 0u);
    EXPECT_EQ(capture.count("Test: shown"), 1u);
}

TEST(Log, LogOnceReportsAKeyOnceUntilReset)
{
    test::LogCapture capture;
    // Keys are remembered across calls, so the test resets first in case another test already
    // reported "a.png".
    engine::resetLogOnce();
    EXPECT_TRUE(engine::logOnce("a.png", LogLevel::Warning, "Test: missing %s", "a.png"));
    EXPECT_FALSE(engine::logOnce("a.png", LogLevel::Warning, "Test: missing %s", "a.png"));
    EXPECT_TRUE(engine::logOnce("b.png", LogLevel::Warning, "Test: missing %s", "b.png"));
    engine::resetLogOnce();
    EXPECT_TRUE(engine::logOnce("a.png", LogLevel::Warning, "Test: missing %s", "a.png"));
    // The count is two: the first report and the one after the reset. The repeat in between was
    // suppressed.
    EXPECT_EQ(capture.count("Test: missing a.png"), 2u);
}

TEST(Log, LongLinesAreKeptWhole)
{
    test::LogCapture capture;
    // 5000 bytes is below the line limit, so the whole line arrives.
    std::string big(5000, 'x');
    engine::logWarning("Test: %s!", big.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text, "Test: " + big + "!");
}

TEST(Log, OverlongLinesAreCutToTheLineLimit)
{
    test::LogCapture capture;
    const std::string big(20000, 'y');
    // The lengths sit one below, at, and one above the limit. The sizes below show the limit is
    // 16380 bytes.
    for (size_t length : {engine::kLogLineMaxBytes - 1, engine::kLogLineMaxBytes, engine::kLogLineMaxBytes + 1})
        engine::log("%s", big.substr(0, length).c_str());
    engine::log("%s", big.c_str());
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 4u);
    // A line of 16379 bytes and one of 16380 stay whole. Lines of 16381 and 20000 bytes are cut to
    // 16380, keeping their beginning.
    EXPECT_EQ(lines[0].text.size(), 16379u);
    EXPECT_EQ(lines[1].text.size(), 16380u);
    EXPECT_EQ(lines[2].text.size(), 16380u);
    EXPECT_EQ(lines[3].text, big.substr(0, 16380));
}

TEST(Log, ConsoleHearsOnlyItsOwnThreadUntilRemoved)
{
    test::LogCapture console;
    engine::LogSink* previous = engine::setConsoleSink(&console);
    {
        test::LogCapture standardStreams; // keeps the lines out of the other sink's view
        engine::log("Test: %d", 3);
        // The worker logs while the console is still set and is joined before the console is
        // removed, yet its line must not reach the console.
        std::thread([] { engine::log("Test: from a worker"); }).join();
        engine::setConsoleSink(nullptr);
        engine::log("Test: after");
        // All three lines reach the ordinary sinks whether or not a console is set.
        EXPECT_EQ(standardStreams.count("Test:"), 3u);
    }
    engine::setConsoleSink(previous);

    auto lines = console.lines();
    ASSERT_EQ(lines.size(), 1u);
    // The console receives the text with a trailing newline, unlike the bare text the other sinks
    // get.
    EXPECT_EQ(lines[0].text, "Test: 3\n");
}

TEST(LogDeathTest, AssertAbortsInDebugBuilds)
{
#ifndef NDEBUG
    // The death message must contain the condition text and the reason. The regex escapes "+" and
    // the parentheses.
    EXPECT_DEATH(ENGINE_ASSERT(1 + 1 == 3, "arithmetic"), "assertion failed: 1 \\+ 1 == 3 \\(arithmetic\\)");
#else
    // In release builds the assertion is compiled out, so a false condition must not abort.
    ENGINE_ASSERT(false, "compiled out");
#endif
}

} // namespace
