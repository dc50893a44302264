#include "engine/core/RefPtr.h"
#include "engine/renderer/Image.h"

#include "support/TempDir.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace
{

struct RunResult
{
    int exitCode = -1;
    std::string output;
};

// Runs the game executable with `arguments` (our own fixed strings), with
// no display server unless `display` names one.
RunResult runGame(const std::string& arguments, const std::string& display = "")
{
    RunResult result;
    // Mesa's X11 path leaves a few bytes allocated from generated code at
    // exit, which no leak suppression can name: windowed runs skip the leak
    // check (the in-process window tests keep it).
    const std::string environment = display.empty()
                                        ? "env -u DISPLAY -u WAYLAND_DISPLAY "
                                        : "env -u WAYLAND_DISPLAY DISPLAY=" + display + " ASAN_OPTIONS=detect_leaks=0 ";
    const std::string command = environment + std::string(GAME_EXECUTABLE) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
        result.output += buffer.data();
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string lastLine(const std::string& text)
{
    const size_t end = text.find_last_not_of('\n');
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

} // namespace

TEST(Game, RunsHeadlessForNFramesAndExitsCleanly)
{
    const RunResult run = runGame("--headless --frames 20");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("game: 20 frames"), std::string::npos) << run.output;
}

// A clean run says nothing at Warning or Error level.
TEST(Game, HeadlessRunOfTwoSecondsLogsNoProblem)
{
    const RunResult run = runGame("--headless --frames 120 --clock stepped");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("warning: "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("error: "), std::string::npos) << run.output;
}

TEST(Game, SteppedClockRunsAreIdentical)
{
    const RunResult first = runGame("--headless --frames 45 --clock stepped");
    const RunResult second = runGame("--headless --frames 45 --clock stepped");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(lastLine(first.output), lastLine(second.output));
    // The first frame after start has no delta; 44 more frames of 1/60 s.
    EXPECT_EQ(lastLine(first.output), "game: 45 frames, 0.733348 s of game time");
}

TEST(Game, BadArgumentsExitWithUsage)
{
    for (const char* arguments :
         {"--frames", "--frames -3", "--frames ten", "--clock sometimes", "--bogus", "--profile", "--profile watch"})
    {
        const RunResult run = runGame(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.output.find("usage: game"), std::string::npos) << arguments;
    }
}

TEST(Game, RunsHeadlessWithoutADisplay)
{
    const RunResult run = runGame("--frames 3 --profile phone-960");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("AppDelegate: headless 'phone-960' 640x960, design 320.00x480.00"), std::string::npos)
        << run.output;

    const RunResult forced = runGame("--frames 3 --window");
    EXPECT_EQ(forced.exitCode, 1) << "a window was asked for and none can open\n" << forced.output;
}

TEST(Game, OpensAWindowWhenADisplayIsPresent)
{
    test::XvfbServer server;
    if (!server.isRunning())
        GTEST_SKIP() << "no virtual X server, windowed test skipped: " << server.getError();

    const RunResult windowed = runGame("--frames 10 --profile tablet", server.getDisplay());
    EXPECT_EQ(windowed.exitCode, 0) << windowed.output;
    EXPECT_NE(windowed.output.find("AppDelegate: window 'tablet' 1536x2048"), std::string::npos) << windowed.output;
    EXPECT_NE(windowed.output.find("frame 1536x2048 shown in a"), std::string::npos) << windowed.output;
    EXPECT_NE(windowed.output.find("game: 10 frames"), std::string::npos) << windowed.output;

    const RunResult headless = runGame("--frames 3 --headless", server.getDisplay());
    EXPECT_EQ(headless.exitCode, 0) << headless.output;
    EXPECT_NE(headless.output.find("AppDelegate: headless 'phone' 640x1136"), std::string::npos) << headless.output;
}

TEST(Game, ScreenshotWritesTheLastFrameAsPng)
{
    test::TempDir dir;
    const std::string path = dir.file("last.png");
    const RunResult run = runGame("--headless --frames 3 --screenshot " + path);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    ASSERT_TRUE(image->initWithImageFile(path));
    EXPECT_EQ(image->getWidth(), 640);
    EXPECT_EQ(image->getHeight(), 1136);
    // The empty first scene: the renderer's opaque black clear.
    ASSERT_GE(image->getDataLen(), 3);
    EXPECT_EQ(image->getData()[0], 0);

    const RunResult withoutFrames = runGame("--headless --screenshot " + path);
    EXPECT_EQ(withoutFrames.exitCode, 2);
    EXPECT_NE(withoutFrames.output.find("--screenshot needs --frames"), std::string::npos) << withoutFrames.output;
}
