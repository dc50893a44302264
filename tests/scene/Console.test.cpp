/*
 * Drives the in-game text console through one end of a UNIX socket pair. The fixture gives fds[0]
 * to the console as the client socket and reads the console's replies from fds[1] without
 * blocking. run passes one command line to Console::runCommand and returns what was sent at once.
 * runAndStep also steps one frame, because many commands only queue work that runs on the next
 * update and reply from there. The tests check the exact reply text, the effects on the Director,
 * the view and the event dispatcher, log forwarding, client removal and file uploads into the
 * writable path.
 */
#include "engine/scene/Console.h"

#include "engine/core/EngineVersion.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"

#include "RenderFixture.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using engine::Console;
using engine::Director;

namespace
{

class ConsoleTest : public test::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        // If the render fixture could not set up, the rest would use a director or GL context that
        // is not there.
        if (HasFatalFailure())
            return;
        // fds[0] is the end the console reads and writes; fds[1] is the test's end, used to read
        // replies and to send upload data.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        console = director->getConsole();
        ASSERT_NE(console, nullptr);
        scene = runScene();
        // One frame makes the scene the running one before any command runs.
        frame();
    }
    void TearDown() override
    {
        for (int fd : fds)
        {
            // An entry set to -1 has already been closed (the exit test closes fds[0] through the
            // console), so it is skipped.
            if (fd >= 0)
                ::close(fd);
        }
        RenderFixture::TearDown();
    }
    /// Runs `line` and returns what it replied at once.
    std::string run(const std::string& line)
    {
        console->runCommand(fds[0], line);
        return drain();
    }
    /// Everything the console has sent so far.
    std::string drain()
    {
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        // MSG_DONTWAIT makes recv stop with -1 once nothing is waiting, instead of blocking. Only
        // what the console has already written is collected.
        while ((n = ::recv(fds[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }
    /// Runs `line`, then one frame for the work it queued; all replies.
    std::string runAndStep(const std::string& line)
    {
        std::string text = run(line);
        frame();
        // Replies written while the frame ran the queued work come after the immediate reply.
        return text + drain();
    }

    int fds[2] = {-1, -1};
    Console* console = nullptr;
    engine::Scene* scene = nullptr;
};

TEST_F(ConsoleTest, ImmediateRepliesAndBadArguments)
{
    // Each line is run on its own; the reply must match exactly, including which replies end with
    // a newline and which do not. An empty reply means the console sent nothing for that line.
    const struct
    {
        const char* line;
        const char* reply;
    } cases[] = {
        {"allocator", "allocator diagnostics not available. ENGINE_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in "
                      "engineConfig"},
        {"debugmsg", "Debug message is: off\n"},
        {"debugmsg maybe", "Debug message is: off\n"},
        {"fileutils purge", "Unsupported argument: 'purge'. Supported arguments: 'flush' or nothing"},
        {"fps", "FPS is: off\n"},
        {"fps 1", "FPS is: off\n"},
        {"projection", "Current projection: 3d\n"},
        {"projection 4d", "Unsupported argument: '4d'. Supported arguments: '2d' or '3d'\n"},
        {"texture all", "Unsupported argument: 'all'. Supported arguments: 'flush' or nothing"},
        {"resolution 10 20", "resolution: invalid arguments. Args: [width height resolution_policy | ]\n"},
        {"resolution a b c", "resolution: invalid arguments. Args: [width height resolution_policy | ]\n"},
        {"resolution 10 20 9", "resolution: invalid arguments. Args: [width height resolution_policy | ]\n"},
        {"resolution -10 20 0", "resolution: invalid arguments. Args: [width height resolution_policy | ]\n"},
        {"touch tap 10", "touch: invalid arguments.\n"},
        {"touch tap 10 abc", "touch: invalid arguments.\n"},
        {"touch tap 10  20", "touch: invalid arguments.\n"},
        {"touch tap nan 1", "touch: invalid arguments.\n"},
        {"touch swipe 1 2 3", "touch: invalid arguments.\n"},
        {"touch swipe 0 0 1e9 0", "touch: invalid arguments.\n"},
        {"touch tap2 1 1", ""},
        {"touch", ""},
        {"touch -h", "available touch directives:\n\ttap x y: simulate touch tap at (x,y)\n\tswipe x1 y1 x2 y2: "
                     "simulate touch swipe from (x1,y1) to (x2,y2).\n"},
        {"director", ""},
        {"director fly", ""},
        {"director help",
         "available director directives:\n"
         "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
         "\tend, exit this app.\n"
         "\tresume, resume all scheduled timers\n"
         "\tstop, Stops the animation. Nothing will be drawn.\n"
         "\tstart, Restart the animation again, Call this function only if [director stop] was called earlier\n"},
        {"version", ""},
        {"bogus 1", "Unknown command 'bogus'. Type 'help' for the list of commands.\n"},
    };
    for (const auto& c : cases)
    {
        const std::string reply = run(c.line);
        // The version reply depends on the build, so it is compared with engineVersion() plus a
        // newline.
        if (std::string(c.line) == "version")
            EXPECT_EQ(reply, std::string(engine::engineVersion()) + "\n");
        else
            EXPECT_EQ(reply, c.reply) << c.line;
    }
    // Any command that had queued work would send its output during this frame.
    frame();
    EXPECT_EQ(drain(), "") << "bad arguments queue no work";
}

TEST_F(ConsoleTest, HelpListsTheCommandsInNameOrder)
{
    const std::string reply = run("help");
    // rfind at position 0 only matches at the start, so this checks that the reply begins with the
    // header.
    ASSERT_EQ(reply.rfind("\nAvailable commands:\n", 0), 0u) << reply;
    std::vector<std::string> names;
    std::istringstream lines(reply.substr(std::string("\nAvailable commands:\n").size()));
    std::string line;
    while (std::getline(lines, line))
        names.push_back(line.substr(1, line.find('\t', 1) - 1));
    EXPECT_EQ(names, (std::vector<std::string>{"allocator", "config", "debugmsg", "director", "exit", "fileutils",
                                               "fps", "help", "projection", "resolution", "scenegraph", "texture",
                                               "touch", "upload", "version"}));
    EXPECT_NE(reply.find("\tallocator\t\tDisplay allocator diagnostics for all allocators\n"), std::string::npos);
    EXPECT_NE(reply.find("\tfps\t\t\tTurn on / off the FPS. Args: [on | off] \n"), std::string::npos);
    EXPECT_EQ(reply.back(), '\n') << "no prompt after the list";
}

TEST_F(ConsoleTest, LogLinesReachTheConsoleOnlyWhileForwarding)
{
    testing::internal::CaptureStdout();
    engine::log("value %d", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "value 3\n");
    // Forwarding is off at first: the line is printed to stdout but none is queued for the
    // console.
    EXPECT_TRUE(console->getPendingLines().empty());

    EXPECT_EQ(run("debugmsg on"), "");
    EXPECT_EQ(run("debugmsg"), "Debug message is: on\n");
    engine::log("value %d", 3);
    engine::logInfo("second");
    // Lines from other threads stay out of the console.
    std::thread([] { engine::log("from a worker"); }).join();
    EXPECT_EQ(console->getPendingLines(), (std::vector<std::string>{"value 3\n", "second\n"}));

    run("debugmsg off");
    engine::log("dropped");
    // Once forwarding is off, new lines are not queued; the two already there stay.
    EXPECT_EQ(console->getPendingLines().size(), 2u);
}

TEST_F(ConsoleTest, EngineThreadCommandsRunOnTheNextUpdate)
{
    scene->addChild(engine::Layer::create());
    frame();

    // The change is queued, so the projection is still 3D until the next frame runs the work.
    EXPECT_EQ(run("projection 2d"), "");
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    frame();
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
    EXPECT_EQ(run("projection"), "Current projection: 2d\n");

    run("fps on");
    frame();
    EXPECT_TRUE(director->isDisplayStats());
    EXPECT_EQ(run("fps"), "FPS is: on\n");
    run("fps off");
    frame();
    EXPECT_FALSE(director->isDisplayStats());

    const std::string graph = runAndStep("scenegraph");
    EXPECT_NE(graph.find("\n <Scene | tag = -1>\n"), std::string::npos) << graph;
    EXPECT_NE(graph.find("\n- <Layer | Tag = -1>\n"), std::string::npos) << graph;
    // The scene, its default camera and the layer.
    EXPECT_NE(graph.find("Total Nodes: 3\n> "), std::string::npos) << graph;

    const std::string config = runAndStep("config");
    EXPECT_GT(config.size(), 2u);
    EXPECT_EQ(config.substr(config.size() - 2), "> ");

    const std::string textures = runAndStep("texture");
    EXPECT_EQ(textures.substr(textures.size() - 2), "> ");
    EXPECT_EQ(runAndStep("texture flush"), "");

    const std::string files = runAndStep("fileutils");
    // The fixture's temporary directory is expected to be the only search path, listed first.
    EXPECT_EQ(files.rfind("\nSearch Paths:\n" + dir.path() + "\n", 0), 0u) << files;
    EXPECT_NE(files.find("\nWriteble Path:\n"), std::string::npos);
    EXPECT_NE(files.find("\nFull Path Cache:\n"), std::string::npos);
    EXPECT_EQ(files.substr(files.size() - 2), "> ");
    EXPECT_EQ(runAndStep("fileutils flush"), "");
}

TEST_F(ConsoleTest, ResolutionReportsAndChangesTheDesignSize)
{
    const std::string report = run("resolution");
    // A bare "resolution" replies at once with the current sizes from the 64 x 64 view set up by
    // the render fixture.
    EXPECT_EQ(report, "Window Size:\n"
                      "\t64 x 64 (points)\n"
                      "\t64 x 64 (pixels)\n"
                      "\t64 x 64 (design resolution)\n"
                      "Resolution Policy: 0\n"
                      "Visible Rect:\n"
                      "\torigin: 0 x 0\n"
                      "\tsize: 64 x 64\n");
    // Sets the design size to 128 x 32 with policy 2; the test expects that to be
    // ResolutionPolicy::SHOW_ALL.
    EXPECT_EQ(runAndStep("resolution 128 32 2"), "");
    EXPECT_EQ(director->getOpenGLView()->getDesignResolutionSize(), engine::Size(128, 32));
    EXPECT_EQ(director->getOpenGLView()->getResolutionPolicy(), engine::ResolutionPolicy::SHOW_ALL);
}

TEST_F(ConsoleTest, DirectorDirectives)
{
    // Pause takes effect on the next frame, but the test expects resume and end to take effect as
    // soon as the command runs.
    run("director pause");
    EXPECT_FALSE(director->isPaused());
    frame();
    EXPECT_TRUE(director->isPaused());
    run("director resume");
    EXPECT_FALSE(director->isPaused());
    run("director end");
    EXPECT_TRUE(director->isPurgeScheduled());
}

TEST_F(ConsoleTest, TouchesArriveThroughTheView)
{
    // The dispatcher is switched on explicitly so that simulated touches reach the listener.
    director->getEventDispatcher()->setEnabled(true);
    std::vector<std::string> seen;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch* touch, engine::Event*)
    {
        seen.push_back("began " + std::to_string(int(touch->getLocationInView().x)));
        return true;
    };
    listener->onTouchMoved = [&](engine::Touch*, engine::Event*) { seen.push_back("moved"); };
    listener->onTouchEnded = [&](engine::Touch* touch, engine::Event*)
    { seen.push_back("ended " + std::to_string(int(touch->getLocationInView().x))); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // A tap is expected to give one began and one ended at the same x in view coordinates.
    EXPECT_EQ(runAndStep("touch tap 5 6"), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"began 5", "ended 5"}));

    seen.clear();
    EXPECT_EQ(runAndStep("touch swipe 2 20 12 20"), "");
    std::vector<std::string> expected{"began 2"};
    // A swipe from x 2 to x 12 is expected to give nine move events between began at 2 and ended
    // at 12.
    expected.insert(expected.end(), 9, "moved");
    expected.push_back("ended 12");
    EXPECT_EQ(seen, expected);
}

TEST_F(ConsoleTest, ExitForgetsAndClosesTheClient)
{
    console->addClient(fds[0]);
    // Adding the same socket twice is expected to leave a single client, so one exit empties the
    // list.
    console->addClient(fds[0]);
    EXPECT_TRUE(console->isWatched(fds[0]));
    run("exit");
    EXPECT_TRUE(console->getClients().empty());
    EXPECT_FALSE(console->isWatched(fds[0]));
    char byte = 0;
    // recv returning 0 means the peer closed its end.
    EXPECT_EQ(::recv(fds[1], &byte, 1, 0), 0) << "the console end is closed";
    // The console already closed this descriptor, so TearDown must not close it a second time.
    fds[0] = -1;
}

TEST_F(ConsoleTest, UploadWritesTheDecodedFileIntoTheWritablePath)
{
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    // The payload after the name is expected to decode to the text checked below. "next" follows
    // the newline and must not be read.
    const std::string data = "hello.txt SGVsbG8sIHdvcmxkIQ==\nnext";
    ASSERT_EQ(::send(fds[1], data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
    // The console reads the upload from fds[0], the end it owns, and sends nothing back when it
    // succeeds.
    EXPECT_EQ(run("upload"), "");
    std::ifstream in(dir.file("hello.txt"), std::ios::binary);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "Hello, world!");

    // The reading stopped at the line end: the rest is still there.
    char rest[8] = {};
    // Four bytes left on the console's end prove that the upload stopped reading at the newline.
    EXPECT_EQ(::recv(fds[0], rest, sizeof rest, MSG_DONTWAIT), 4);
    EXPECT_EQ(std::string(rest, 4), "next");
}

TEST_F(ConsoleTest, UploadRefusesNamesThatLeaveTheFolder)
{
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    // Names with a parent-directory step, a backslash or a drive-like colon are each refused.
    for (const char* name : {"../escape.txt SGk=\n", "a\\b SGk=\n", "c:d SGk=\n"})
    {
        ASSERT_GT(::send(fds[1], name, std::strlen(name), 0), 0);
        EXPECT_EQ(run("upload"), "upload: invalid file name!\n") << name;
        char skip[64];
        // A refused upload leaves the unread part of its line on the socket; draining it means the
        // next case starts from fresh input.
        while (::recv(fds[0], skip, sizeof skip, MSG_DONTWAIT) > 0)
        {
        }
    }
    const char* empty = " SGk=\n";
    ASSERT_GT(::send(fds[1], empty, std::strlen(empty), 0), 0);
    // A line that begins with a space gives an empty file name, and opening that file is expected
    // to fail.
    EXPECT_EQ(run("upload"), "can't create file!\n");
}

} // namespace
