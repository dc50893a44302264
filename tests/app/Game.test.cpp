#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/renderer/Image.h"

#include "PlayRun.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct RunResult
{
    int exitCode = -1;
    std::string output;
};

void writeGameFile(const std::string& path, const std::string& text);

const char* const kPlistHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";

/// A small resource tree: the tables the start-up and the background reach,
/// the reminder texts and the shipped services settings.
const std::string& fixtureResources()
{
    static test::TempDir dir;
    static bool written = false;
    if (!written)
    {
        written = true;
        writeGameFile(dir.file("ItemList.plist"), std::string(kPlistHead) + "<dict/>\n</plist>\n");
        std::string push = std::string(kPlistHead) + "<dict><key>status</key><array>\n";
        for (const char* word : {"reminder one", "reminder two", "reminder three", "reminder four"})
            push += std::string("<dict><key>word</key><string>") + word + "</string></dict>\n";
        writeGameFile(dir.file("Push.plist"), push + "</array></dict>\n</plist>\n");
        std::ifstream shipped(std::string(ENGINE_TEST_SOURCE_DIR) + "/app/services.default.json", std::ios::binary);
        std::ostringstream services;
        services << shipped.rdbuf();
        writeGameFile(dir.file("services.json"), services.str());
        // The stand-ins' pages and alerts draw text in the game's face.
        std::filesystem::create_directories(dir.file("fonts"));
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                   dir.file("fonts/GameSans-Heavy.ttf"));
    }
    return dir.path();
}

// Runs the game executable with `arguments` (our own fixed strings) over the
// fixture resources, starting on the touch-logging placeholder screen (the
// small tree has no art for the real screens), with no display server unless
// `display` names one.
RunResult runGameWith(const std::string& arguments, const std::string& display = "", bool fixture = true)
{
    RunResult result;
    // Mesa's X11 path leaves a few bytes allocated from generated code at
    // exit, which no leak suppression can name: windowed runs skip the leak
    // check (the in-process window tests keep it).
    const std::string environment = display.empty()
                                        ? "env -u DISPLAY -u WAYLAND_DISPLAY "
                                        : "env -u WAYLAND_DISPLAY DISPLAY=" + display + " ASAN_OPTIONS=detect_leaks=0 ";
    const bool play = arguments.find("--script ") != std::string::npos;
    // A plain run saves in its own folders: the game holds its save folder alone, and runs of parallel tests
    // must not meet in the user's one.
    test::TempDir folders;
    const std::string own = play ? std::string()
                                 : "ENGINE_WRITABLE_DIR=" + folders.file("documents") +
                                       " ENGINE_CACHES_DIR=" + folders.file("caches") + " ";
    const std::string command =
        environment + own + std::string(GAME_EXECUTABLE) + " " + arguments + (play ? test::kPlayDrawing : "") +
        (fixture ? " --resources " + fixtureResources() + " --scene PlaceholderLayer" : std::string()) + " 2>&1";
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

std::string readGameFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeGameFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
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
    const RunResult run = runGameWith("--headless --frames 20");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("game: 20 frames"), std::string::npos) << run.output;
}

// A clean run says nothing at Warning or Error level.
TEST(Game, HeadlessRunOfTwoSecondsLogsNoProblem)
{
    const RunResult run = runGameWith("--headless --frames 120 --clock stepped");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("warning: "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("error: "), std::string::npos) << run.output;
}

TEST(Game, SteppedClockRunsAreIdentical)
{
    const RunResult first = runGameWith("--headless --frames 45 --clock stepped");
    const RunResult second = runGameWith("--headless --frames 45 --clock stepped");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(lastLine(first.output), lastLine(second.output));
    // The first frame after start has no delta; 44 more frames of 1/60 s.
    EXPECT_EQ(lastLine(first.output), "game: 45 frames, 0.733348 s of game time");
}

// The window's libraries load only when a window is asked for, the network's beside the launch: a start
// does not wait for SDL, libcurl and the display, input, TLS and other libraries behind them.
TEST(Game, LinksNeitherTheWindowNorTheNetworkLibrary)
{
    // The dynamic loader lists what the executable loads at start and exits without running it.
    FILE* pipe = popen(("LD_TRACE_LOADED_OBJECTS=1 " + std::string(GAME_EXECUTABLE) + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listed;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
        listed += buffer.data();
    EXPECT_EQ(pclose(pipe), 0) << listed;
    EXPECT_NE(listed.find("libEGL"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("libSDL2"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("libX11"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("libcurl"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("libssl"), std::string::npos) << listed;
}

TEST(Game, BadArgumentsExitWithUsage)
{
    for (const char* arguments :
         {"--frames", "--frames -3", "--frames ten", "--clock sometimes", "--bogus", "--profile", "--profile watch"})
    {
        const RunResult run = runGameWith(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        // One line naming the problem and where to read more, not the whole usage text.
        EXPECT_EQ(run.output.find("usage: game"), std::string::npos) << arguments;
        EXPECT_NE(run.output.find(" (see game --help)\n"), std::string::npos) << arguments;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << arguments << "\n" << run.output;
    }
    const RunResult help = runGameWith("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output.rfind("usage: game", 0), 0u) << help.output;
}

TEST(Game, RunsHeadlessWithoutADisplay)
{
    const RunResult run = runGameWith("--frames 3 --profile phone-960");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("AppDelegate: headless 'phone-960' 640x960, design 320.00x480.00"), std::string::npos)
        << run.output;

    const RunResult forced = runGameWith("--frames 3 --window");
    EXPECT_EQ(forced.exitCode, 1) << "a window was asked for and none can open\n" << forced.output;
}

TEST(Game, OpensAWindowWhenADisplayIsPresent)
{
    test::XvfbServer server;
    if (!server.isRunning())
        GTEST_SKIP() << "no virtual X server, windowed test skipped: " << server.getError();

    const RunResult windowed = runGameWith("--frames 10 --profile tablet", server.getDisplay());
    EXPECT_EQ(windowed.exitCode, 0) << windowed.output;
    EXPECT_NE(windowed.output.find("AppDelegate: window 'tablet' 1536x2048"), std::string::npos) << windowed.output;
    EXPECT_NE(windowed.output.find("frame 1536x2048 shown in a"), std::string::npos) << windowed.output;
    EXPECT_NE(windowed.output.find("game: 10 frames"), std::string::npos) << windowed.output;

    const RunResult headless = runGameWith("--frames 3 --headless", server.getDisplay());
    EXPECT_EQ(headless.exitCode, 0) << headless.output;
    EXPECT_NE(headless.output.find("AppDelegate: headless 'phone' 640x1136"), std::string::npos) << headless.output;
}

TEST(Game, ScreenshotWritesTheLastFrameAsPng)
{
    test::TempDir dir;
    const std::string path = dir.file("last.png");
    const RunResult run = runGameWith("--headless --frames 3 --screenshot " + path);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    ASSERT_TRUE(image->initWithImageFile(path));
    EXPECT_EQ(image->getWidth(), 640);
    EXPECT_EQ(image->getHeight(), 1136);
    // The placeholder first scene's background in the top-left corner.
    ASSERT_GE(image->getDataLen(), 3);
    EXPECT_EQ(image->getData()[0], 16);
    EXPECT_EQ(image->getData()[1], 40);
    EXPECT_EQ(image->getData()[2], 72);

    const RunResult withoutFrames = runGameWith("--headless --screenshot " + path);
    EXPECT_EQ(withoutFrames.exitCode, 2);
    EXPECT_NE(withoutFrames.output.find("--screenshot needs --frames"), std::string::npos) << withoutFrames.output;
}

// Design points given in a script reach the listeners as the same design
// points, whatever the frame, policy and content scale.
TEST(GameScript, TapDragAndBackReachTheListenersAsDesignPoints)
{
    test::TempDir dir;
    const std::string script = dir.file("input.play");
    writeGameFile(script, "# input reaches the placeholder screen\n"
                          "tap 100 200\n"
                          "expect-log \"touch began at (100.0, 200.0)\"\n"
                          "expect-log \"touch ended at (100.0, 200.0)\"\n"
                          "drag 10 10 110 60 4\n"
                          "expect-log \"touch began at (10.0, 10.0)\"\n"
                          "expect-log \"touch moved to (35.0, 22.5)\"\n"
                          "expect-log \"touch ended at (110.0, 60.0)\"\n"
                          "hold 300 400 5\n"
                          "expect-log \"touch ended at (300.0, 400.0)\"\n"
                          "key back\n"
                          "expect-log \"back key\"\n"
                          "expect-scene PlaceholderLayer\n");
    for (const char* profile : {"phone", "tablet", "phone-960"})
    {
        const RunResult run =
            runGameWith("--script " + script + " --out " + dir.file(profile) + " --profile " + profile);
        EXPECT_EQ(run.exitCode, 0) << profile << "\n" << run.output;
        EXPECT_NE(run.output.find("passed"), std::string::npos) << run.output;
    }
}

TEST(GameScript, FailedExpectationExitsOneNamingItsLine)
{
    test::TempDir dir;
    const std::string script = dir.file("scene.play");
    writeGameFile(script, "wait 2\n"
                          "\n"
                          "expect-scene TitleScene 3\n"
                          "wait 100\n");
    const RunResult run = runGameWith("--script " + script + " --out " + dir.file("out"));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(script + ":3: expected scene 'TitleScene', got scene 'PlaceholderLayer'"),
              std::string::npos)
        << run.output;

    writeGameFile(script, "tap 1 1\nexpect-log \"never logged\" 2\n");
    const RunResult log = runGameWith("--script " + script + " --out " + dir.file("out"));
    EXPECT_EQ(log.exitCode, 1) << log.output;
    EXPECT_NE(log.output.find(script + ":2: expected a log line with 'never logged', got"), std::string::npos)
        << log.output;
}

TEST(GameScript, BadScriptExitsTwoListingEveryBadLineAndRunsNothing)
{
    test::TempDir dir;
    const std::string script = dir.file("bad.play");
    writeGameFile(script, "tap 10\n"
                          "wait 3\n"
                          "jump 4\n"
                          "drag 1 2 3 4 zero\n"
                          "screenshot ../escape\n"
                          "expect-log \"open quote\n"
                          "push [1, 2]\n"
                          "key hyperspace\n");
    const RunResult run = runGameWith("--script " + script + " --out " + dir.file("out"));
    EXPECT_EQ(run.exitCode, 2) << run.output;
    for (int line : {1, 3, 4, 5, 6, 7, 8})
        EXPECT_NE(run.output.find(script + ":" + std::to_string(line) + ": "), std::string::npos)
            << "line " << line << "\n"
            << run.output;
    EXPECT_EQ(run.output.find(script + ":2: "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("AppDelegate"), std::string::npos) << "nothing may run\n" << run.output;

    // A folder reads as an empty stream: it must not pass as an empty script.
    for (const std::string& unreadable : {dir.file("absent.play"), dir.path()})
    {
        const RunResult refused = runGameWith("--script " + unreadable);
        EXPECT_EQ(refused.exitCode, 2) << refused.output;
        EXPECT_NE(refused.output.find(unreadable + ": cannot be read"), std::string::npos) << refused.output;
    }
}

TEST(GameScript, TwoPlaysWithTheSameSeedWriteIdenticalScreenshots)
{
    test::TempDir dir;
    const std::string script = dir.file("shots.play");
    writeGameFile(script, "wait 5\n"
                          "drag 40 40 200 300 6\n"
                          "screenshot first\n"
                          "background\n"
                          "wait 2\n"
                          "foreground\n"
                          "wait 3\n"
                          "screenshot second.png\n");
    std::string shots[3];
    const char* runs[3][2] = {{"a", "7"}, {"b", "7"}, {"c", "8"}};
    for (int i = 0; i < 3; ++i)
    {
        const std::string out = dir.file(runs[i][0]);
        const RunResult run = runGameWith("--script " + script + " --out " + out + " --seed " + runs[i][1] +
                                          " --local-time 2026-12-13T02:00");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        shots[i] = readGameFile(out + "/second.png");
        EXPECT_FALSE(readGameFile(out + "/first.png").empty());
    }
    ASSERT_FALSE(shots[0].empty());
    EXPECT_EQ(shots[0], shots[1]) << "same seed, same pictures";
    EXPECT_NE(shots[0], shots[2]) << "the seed places the placeholder's marks";
}

namespace
{

// Every file under `folder`, with its text.
std::vector<std::pair<std::string, std::string>> filesUnder(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (entry.is_regular_file())
            files.emplace_back(entry.path().string(), readGameFile(entry.path().string()));
    }
    return files;
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

// The stand-ins record what the game asked of them; no settings value reaches
// the output or a file.
TEST(GameScript, StandInsRecordTheLifeCycleAndPushesWithoutKeyValues)
{
    test::TempDir dir;
    const char* secrets[] = {"SecretAppId0123456789", "SecretClientKey987654", "SecretRestKey55555", "SecretBanner42",
                             "SecretPopup77",         "SecretGame61",          "SecretStore99"};
    writeGameFile(dir.file("services.json"),
                  std::string("{\"analyticsTrackingId\": \"UA-1\", \"backendApplicationId\": \"") + secrets[0] +
                      "\", \"backendClientKey\": \"" + secrets[1] + "\", \"backendRestKey\": \"" + secrets[2] +
                      "\", \"bannerApplicationId\": \"" + secrets[3] + "\", \"interstitialApplicationId\": \"" +
                      secrets[4] + "\", \"videoGameId\": \"" + secrets[5] + "\", \"storeApplicationId\": \"" +
                      secrets[6] + "\", \"recommendAppsUrl\": \"http://127.0.0.1/" + secrets[6] +
                      "\", \"videoReady\": true, \"videoRewardKey\": \"default\", \"shareResult\": \"done\"}");
    writeGameFile(dir.file("life.play"),
                  "background\n"
                  "wait 3\n"
                  "foreground\n"
                  "push {\"aps\": {\"alert\": \"新作【Newリリース】です\"}}\n"
                  "push {\"aps\": {\"alert\": \"plain news\"}}\n"
                  "push {\"aps\": {\"alert\": {\"body\": \"【Newリリース】 in a dictionary\"}}}\n"
                  "push {\"other\": 1}\n"
                  "expect-log \"entering the foreground\"\n");
    const std::string out = dir.file("out");
    const RunResult run =
        runGameWith("--script " + dir.file("life.play") + " --out " + out + " --services " + dir.file("services.json"));
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::string services = out + "/caches/services/";
    EXPECT_EQ(countOf(readGameFile(services + "push.jsonl"), "\"event\":\"received\""), 4u);
    EXPECT_EQ(countOf(readGameFile(services + "push.jsonl"), "\"event\":\"registered\""), 1u);
    EXPECT_EQ(countOf(readGameFile(services + "pages.jsonl"), "recommended apps"), 2u)
        << "the marker in a text and in a dictionary's body";
    const std::string banner = readGameFile(services + "banner.jsonl");
    EXPECT_NE(banner.find("\"visible\":false,\"action\":\"stopUpdating\""), std::string::npos) << banner;
    EXPECT_EQ(banner.find("\"visible\":true"), std::string::npos) << "tutorial not finished: the banner stays hidden";
    EXPECT_NE(readGameFile(services + "notifications.jsonl").find("cancel all"), std::string::npos);
    EXPECT_FALSE(filesUnder(out + "/documents").empty()) << "the background wrote the save file";

    for (const char* secret : secrets)
    {
        EXPECT_EQ(run.output.find(secret), std::string::npos) << secret;
        for (const auto& file : filesUnder(out))
            EXPECT_EQ(file.second.find(secret), std::string::npos) << secret << " in " << file.first;
    }
}

TEST(GameScript, AWarningFailsThePlayUnlessAllowed)
{
    test::TempDir dir;
    // A damaged save record is reported when the game data is first read.
    const std::string saves = dir.file("saves");
    std::filesystem::create_directories(saves);
    writeGameFile(saves + "/com.example.aquarium.GameData.svd", "this is no property list");
    writeGameFile(dir.file("plain.play"), "wait 2\nwait 1\n");
    const RunResult failed =
        runGameWith("--script " + dir.file("plain.play") + " --out " + dir.file("a") + " --saves " + saves);
    EXPECT_EQ(failed.exitCode, 1) << failed.output;
    EXPECT_NE(failed.output.find(dir.file("plain.play") + ":1: expected no warning, got error 'Records: "),
              std::string::npos)
        << failed.output;

    writeGameFile(dir.file("allowed.play"), "allow-warning \"is damaged\"\nwait 2\n");
    const RunResult allowed =
        runGameWith("--script " + dir.file("allowed.play") + " --out " + dir.file("b") + " --saves " + saves);
    EXPECT_EQ(allowed.exitCode, 0) << allowed.output;
    EXPECT_TRUE(std::filesystem::exists(saves + "/com.example.aquarium.GameData.svd"))
        << "the prepared folder itself is never touched";
}

// SIGTERM runs the background sequence first: the save file is written.
TEST(Game, TerminatingSavesFirst)
{
    test::TempDir dir;
    const std::string log = dir.file("log");
    // Waits (bounded) until the game runs, then terminates it.
    writeGameFile(dir.file("run.sh"),
                  "ENGINE_WRITABLE_DIR=" + dir.file("documents") + " ENGINE_CACHES_DIR=" + dir.file("caches") + " " +
                      GAME_EXECUTABLE + " --headless --clock stepped --resources " + fixtureResources() + " > " + log +
                      " 2>&1 &\npid=$!\nfor i in $(seq 1 600); do grep -q \"nothing preloaded\" " + log +
                      " && break; sleep 0.05; done\nkill -TERM $pid\nwait $pid\n");
    const int status = std::system(("env -u DISPLAY -u WAYLAND_DISPLAY sh " + dir.file("run.sh")).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0) << readGameFile(log);
    EXPECT_NE(readGameFile(log).find("entered the background"), std::string::npos) << readGameFile(log);
    EXPECT_FALSE(readGameFile(dir.file("documents") + "/com.example.aquarium.GameData.svd").empty())
        << readGameFile(log);
}

// Without a sound device the game says so once; ALSA's and OpenAL Soft's own complaints stay off stderr.
TEST(Game, WithoutASoundDeviceOneWarningIsAllOnStderr)
{
    test::TempDir dir;
    // ALSA pointed at a card that is not there.
    writeGameFile(dir.file("asound.conf"), "pcm.!default { type hw card nosuchcard }\n");
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH=" + dir.file("asound.conf") +
        " ENGINE_WRITABLE_DIR=" + dir.file("documents") + " ENGINE_CACHES_DIR=" + dir.file("caches") + " " +
        GAME_EXECUTABLE + " --headless --clock stepped --frames 300 --profile phone-480 --scene TitleScene 2>" +
        dir.file("stderr") + " >" + dir.file("stdout");
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0) << readGameFile(dir.file("stderr"));
    EXPECT_EQ(readGameFile(dir.file("stderr")), "warning: AudioEngine: no audio device; sounds are off\n");
}

// Each profile's frame sets the design, policy, search paths, scale and the
// flags the game records.
TEST(Game, ProfilesConfigureTheGame)
{
    const struct
    {
        const char* profile;
        const char* design;
        const char* setup;
    } cases[] = {
        {"phone-480", "design 320.00x480.00 (policy 2), folder \"sd\", content scale 1.0",
         "search paths \"sd\", screen type 4, tall no, pad no"},
        {"phone-960", "design 320.00x480.00 (policy 2), folder \"hd\", content scale 2.0",
         "search paths \"hd\", screen type 4, tall no, pad no"},
        {"phone", "design 320.00x568.00 (policy 2), folder \"hd\", content scale 2.0",
         "search paths \"hd\", screen type 5, tall yes, pad no"},
        {"phone-1334", "design 320.00x569.17 (policy 2), folder \"hd\", content scale 2.0",
         "search paths \"hd\", screen type 5, tall yes, pad no"},
        {"tablet-1024", "design 320.00x427.00 (policy 0), folder \"hd\", content scale 2.0",
         "search paths \"hd\", screen type 4, tall no, pad yes"},
        {"tablet", "design 320.00x427.00 (policy 0), folder \"hd\", content scale 2.0",
         "search paths \"hd\", screen type 4, tall no, pad yes"},
    };
    for (const auto& c : cases)
    {
        const RunResult run = runGameWith(std::string("--headless --frames 2 --profile ") + c.profile);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(c.design), std::string::npos) << c.profile << "\n" << run.output;
        EXPECT_NE(run.output.find(c.setup), std::string::npos) << c.profile << "\n" << run.output;
    }
}

// The generated resource tree beside the game: start-up preloads every
// sheet, particle and the tap sound without a missing file, and a play over it
// logs no problem.
TEST(Game, StartsOverTheGeneratedResourcesWithoutAProblem)
{
    for (const char* profile : {"phone", "phone-480"})
    {
        const RunResult run =
            runGameWith(std::string("--headless --frames 30 --clock stepped --profile ") + profile, "", false);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("warning: "), std::string::npos) << profile << "\n" << run.output;
        EXPECT_EQ(run.output.find("error: "), std::string::npos) << profile << "\n" << run.output;
        EXPECT_EQ(run.output.find("nothing preloaded"), std::string::npos) << run.output;
    }
}

// `dialog INDEX` taps a button of the alert shown last; without one the play fails at that line.
TEST(GameScript, DialogWithoutAnAlertFailsAtItsLine)
{
    test::TempDir dir;
    writeGameFile(dir.file("none.play"), "wait 2\ndialog 0\n");
    const RunResult run = runGameWith("--script " + dir.file("none.play") + " --out " + dir.file("out"));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(dir.file("none.play") + ":2: expected an alert, got no alert shown"), std::string::npos)
        << run.output;

    writeGameFile(dir.file("bad.play"), "dialog\ndialog -1\n");
    const RunResult bad = runGameWith("--script " + dir.file("bad.play") + " --out " + dir.file("out"));
    EXPECT_EQ(bad.exitCode, 2) << bad.output;
    EXPECT_NE(bad.output.find(dir.file("bad.play") + ":1: "), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find(dir.file("bad.play") + ":2: "), std::string::npos) << bad.output;
}

// A "new release" push opens the recommended-apps page over the game; offline, its alert is answered with
// `dialog 0`; the page keeps every touch from the game until its close button is tapped.
TEST(GameScript, OfflinePageAlertIsAnsweredAndClosingGivesTheGameItsTouchesBack)
{
    test::TempDir dir;
    std::string services = readGameFile(std::string(ENGINE_TEST_SOURCE_DIR) + "/app/services.default.json");
    const size_t offline = services.find("\"networkOffline\": false");
    ASSERT_NE(offline, std::string::npos);
    services.replace(offline, 23, "\"networkOffline\": true");
    writeGameFile(dir.file("services.json"), services);
    writeGameFile(dir.file("page.play"), "wait 2\n"
                                         "push {\"aps\": {\"alert\": \"【Newリリース】\"}}\n"
                                         "expect-log \"recommended apps page requested\"\n"
                                         "dialog 0\n"
                                         "tap 160 100\n"
                                         "tap 19 546\n"
                                         "tap 160 200\n"
                                         "expect-log \"touch ended at (160.0, 200.0)\"\n");
    // Over the generated resources: the alert and the page draw with the game's font.
    const RunResult run = runGameWith("--script " + dir.file("page.play") + " --out " + dir.file("out") +
                                          " --services " + dir.file("services.json") + " --scene PlaceholderLayer",
                                      "", false);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("touch began at (160.0, 100.0)"), std::string::npos) << "the page kept that touch";

    // Without an alert up, the same answer fails the play.
    writeGameFile(dir.file("twice.play"), "wait 2\n"
                                          "push {\"aps\": {\"alert\": \"【Newリリース】\"}}\n"
                                          "dialog 0\n"
                                          "dialog 0\n");
    const RunResult twice = runGameWith("--script " + dir.file("twice.play") + " --out " + dir.file("out2") +
                                            " --services " + dir.file("services.json") + " --scene PlaceholderLayer",
                                        "", false);
    EXPECT_EQ(twice.exitCode, 1) << twice.output;
    EXPECT_NE(twice.output.find(dir.file("twice.play") + ":4: expected an alert"), std::string::npos) << twice.output;
}

// A kill ends the play where it stands: what was saved before it is on disk,
// nothing is saved by it and no later line runs.
TEST(GameScript, KillEndsAtOnceWithoutTheBackgroundSequence)
{
    test::TempDir dir;
    writeGameFile(dir.file("kill.play"), "wait 2\nkill\nexpect-scene NoSuchScene\n");
    const std::string out = dir.file("a");
    const RunResult killed = runGameWith("--script " + dir.file("kill.play") + " --out " + out);
    EXPECT_EQ(killed.exitCode, 0) << killed.output;
    EXPECT_NE(killed.output.find("kill.play passed up to its kill at line 2"), std::string::npos) << killed.output;
    EXPECT_EQ(killed.output.find("entered the background"), std::string::npos) << killed.output;
    EXPECT_TRUE(filesUnder(out + "/documents").empty()) << "nothing saved";

    writeGameFile(dir.file("saved.play"), "background\nwait 1\nforeground\nkill\n");
    const std::string saved = dir.file("b");
    const RunResult afterSave = runGameWith("--script " + dir.file("saved.play") + " --out " + saved);
    EXPECT_EQ(afterSave.exitCode, 0) << afterSave.output;
    EXPECT_NE(readGameFile(saved + "/documents/com.example.aquarium.GameData.svd").find("plist"), std::string::npos)
        << "the background's save stays";
}

TEST(GameScript, OpenStartsOnAScreenByName)
{
    test::TempDir dir;
    writeGameFile(dir.file("open.play"),
                  "expect-scene PlaceholderLayer\nopen ProfileLayer\nexpect-scene ProfileLayer\n");
    // Over the generated resources: the screen draws its own art.
    const RunResult run = runGameWith(
        "--script " + dir.file("open.play") + " --out " + dir.file("out") + " --scene PlaceholderLayer", "", false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The footer on the stand-ins of its screens, over the generated resources:
// each tab change plays the tap and fades (a new game is in its tutorial, so
// nothing is saved or counted; the in-process tests check those).
TEST(GameScript, FooterLeadsFromTabToTab)
{
    test::TempDir dir;
    // The start-up sync gives up offline and shows the title; the play starts from there.
    writeGameFile(dir.file("footer.play"), "expect-scene TitleScene 600\n"
                                           "open GirlScene\n"
                                           "expect-scene GirlScene 60\n"
                                           "tap 32 76\n"
                                           "wait 2\n"
                                           "expect-scene GirlScene\n"
                                           "tap 224 76\n"
                                           "expect-sound Sound_Tap 0.2\n"
                                           "screenshot mid-fade\n"
                                           "expect-scene ShopScene 60\n"
                                           "tap 288 76\n"
                                           "expect-sound Sound_Tap 0.2\n"
                                           "expect-scene SettingLayer 60\n"
                                           "tap 160 76\n"
                                           "expect-sound Sound_Tap 0.2\n"
                                           "expect-scene CollectionScene 60\n"
                                           "tap 32 76\n"
                                           "expect-sound Sound_Tap 0.2\n"
                                           "expect-scene GirlScene 60\n"
                                           "tap 96 76\n"
                                           "expect-sound Sound_Tap 0.2\n"
                                           "expect-scene LabScene 60\n");
    const RunResult run = runGameWith("--script " + dir.file("footer.play") + " --out " + dir.file("out") +
                                          " --seed 3 --local-time 2030-01-01T10:00",
                                      "", false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Taken while the fade runs, when the scenes take no input.
    EXPECT_FALSE(readGameFile(dir.file("out/mid-fade.png")).empty());
}

TEST(GameScript, StoreLinesSetTheOutcomeOfLaterPurchases)
{
    test::TempDir dir;
    const std::string script = dir.file("store.play");
    writeGameFile(script, "store cancelled\n"
                          "expect-log \"store: cancelled\"\n"
                          "store failed 0\n"
                          "expect-log \"store: failed 0\"\n"
                          "store catalogue\n");
    const RunResult run = runGameWith("--script " + script + " --out " + dir.file("out"));
    EXPECT_EQ(run.exitCode, 0) << run.output;

    writeGameFile(script, "store exploded\nstore failed x\n");
    const RunResult bad = runGameWith("--script " + script + " --out " + dir.file("bad"));
    EXPECT_EQ(bad.exitCode, 2) << bad.output;
    EXPECT_NE(bad.output.find(script + ":1: unknown store outcome 'exploded'"), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find(script + ":2: 'failed' takes an error code, got 'x'"), std::string::npos) << bad.output;
}

namespace
{

/// The generated resources the game reads without --resources.
std::string gameResources()
{
    return (std::filesystem::path(GAME_EXECUTABLE).parent_path() / "resources").string();
}

engine::ValueMap plistAt(const std::string& path)
{
    return engine::FileUtils::getInstance()->getValueMapFromFile(path);
}

/// The ids of tank 0's saved growing creatures, sorted.
std::vector<int> savedIds(const engine::ValueMap& game)
{
    std::vector<int> ids;
    for (int k = 0; k < game.at("TrevanidCntKey_0").asInt(); ++k)
        ids.push_back(game.at("TrevanidMapInfo_0_" + std::to_string(k)).asValueMap().at("id").asInt());
    std::sort(ids.begin(), ids.end());
    return ids;
}

engine::ValueMap creatureEntry(int id, int nextId, double disp, int64_t savedAt, int deathTime)
{
    return {{"id", engine::Value(id)},
            {"next_id", engine::Value(nextId)},
            {"second", engine::Value(1)},
            {"kona", engine::Value("101")},
            {"disp_time", engine::Value(std::to_string(disp))},
            {"houchi_time", engine::Value(std::to_string(savedAt))},
            {"death_time", engine::Value(deathTime)}};
}

} // namespace

// A tank over the generated resources, from a prepared save (tutorials done, every kind already in the
// encyclopedia): the young creature evolves, sweeping drags catch every catchable creature and the
// checkpoints put it all on disk; a rerun restores the tank; two hours later the gap is credited (one
// creature evolves, one dies); the same play twice draws the same pictures.
TEST(GameScript, AquariumPlayCatchesRestoresAndCreditsTheGap)
{
    test::TempDir dir;
    const std::string resources = gameResources();
    const int64_t start = test::localSeconds(2030, 1, 1, 10);
    const float growth = plistAt(resources + "/AquariumInfo.plist")
                             .at("info")
                             .asValueVector()[0]
                             .asValueMap()
                             .at("exp")
                             .asValueVector()[0]
                             .asValueMap()
                             .at("time")
                             .asFloat();
    // Points of catchable creatures 0-4 through their kinds.
    std::map<int, int> kindPoints;
    const engine::ValueMap kinds = plistAt(resources + "/TrevanidItem.plist");
    for (const engine::Value& row : kinds.at("status").asValueVector())
        kindPoints[row.asValueMap().at("typeno").asInt()] = row.asValueMap().at("s_point").asInt();
    int total = 0;
    const engine::ValueVector catchables = plistAt(resources + "/TrevanidLastInfo.plist").at("status").asValueVector();
    for (int id = 0; id < 5; ++id)
        total += kindPoints[catchables[static_cast<size_t>(id)].asValueMap().at("type").asInt()];

    const std::string saves = dir.file("saves");
    std::filesystem::create_directories(saves);
    engine::ValueMap game{{"TutorialFlg", engine::Value("1")},
                          {"TutorialMazeruFlg", engine::Value("1")},
                          {"TrevanidCntKey_0", engine::Value("2")},
                          {"TrevanidLastCntKey_0", engine::Value("5")}};
    // Saved 100 s before the play: the young one evolves a second in, the egg-born one keeps growing.
    game["TrevanidMapInfo_0_0"] = engine::Value(creatureEntry(103, 104, growth - 101.0, start - 100, 100000));
    game["TrevanidMapInfo_0_1"] = engine::Value(creatureEntry(102, 103, 0.0, start - 100, 1800));
    for (int j = 0; j < 5; ++j)
        game["TrevanidLastInfo_0_" + std::to_string(j)] = engine::Value(std::to_string(j));
    engine::ValueMap zukan;
    for (int id = 0; id < 40; ++id)
        zukan["ZukanID_" + std::to_string(id)] = engine::Value("1");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->writeValueMapToFile(game, saves + "/com.example.aquarium.GameData.svd"));
    ASSERT_TRUE(files->writeValueMapToFile(zukan, saves + "/com.example.aquarium.ZukanData.svd"));

    std::string sweep;
    for (int y = 240; y <= 480; y += 30)
        sweep += "drag 2 " + std::to_string(y) + " 318 " + std::to_string(y) + " 10\n";
    std::string shown = std::to_string(total % 1000) + "pt";
    if (total >= 1000)
        shown = std::to_string(total / 1000) + "," + std::string(3 - std::to_string(total % 1000).size(), '0') + shown;
    // The young one evolves a second in; the sweep catches; the checkpoints put the points on disk before
    // the kill.
    writeGameFile(dir.file("catch.play"), "open AquariumScene\n"
                                          "expect-sound Sound_Kona 0.2 120\n"
                                          "wait 30\n" +
                                              sweep +
                                              "expect-sound Sound_TrevaniGet 0.2\n"
                                              "wait 3\n"
                                              "expect-save GameData ShiikuPointKey " +
                                              std::to_string(total) +
                                              "\n"
                                              "expect-text " +
                                              shown +
                                              " 60\n"
                                              "screenshot caught\n"
                                              "kill\n");
    const std::string play = " --scene PlaceholderLayer --seed 7 --local-time 2030-01-01T10:00 --saves " + saves;
    const RunResult first =
        runGameWith("--script " + dir.file("catch.play") + " --out " + dir.file("a") + play, "", false);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("passed up to its kill"), std::string::npos) << first.output;
    const RunResult again =
        runGameWith("--script " + dir.file("catch.play") + " --out " + dir.file("b") + play, "", false);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    const std::string picture = readGameFile(dir.file("a/caught.png"));
    EXPECT_FALSE(picture.empty());
    EXPECT_EQ(picture, readGameFile(dir.file("b/caught.png"))) << "the same play draws the same picture";

    // What the play's checkpoints wrote: both creatures, the young one evolved, no catchable left, the points.
    const std::string played = dir.file("a/documents");
    const engine::ValueMap saved = plistAt(played + "/com.example.aquarium.GameData.svd");
    EXPECT_EQ(savedIds(saved), (std::vector<int>{102, 104}));
    EXPECT_EQ(saved.at("TrevanidLastCntKey_0").asInt(), 0);
    EXPECT_EQ(saved.at("ShiikuPointKey").asInt(), total);

    // A rerun restores ids and points; save-all on the way to the background writes them again.
    writeGameFile(dir.file("rerun.play"), "open AquariumScene\nwait 2\nbackground\nwait 1\n");
    const RunResult rerun =
        runGameWith("--script " + dir.file("rerun.play") + " --out " + dir.file("c") +
                        " --scene PlaceholderLayer --seed 7 --local-time 2030-01-01T10:00 --saves " + played,
                    "", false);
    ASSERT_EQ(rerun.exitCode, 0) << rerun.output;
    const engine::ValueMap restored = plistAt(dir.file("c/documents/com.example.aquarium.GameData.svd"));
    EXPECT_EQ(savedIds(restored), (std::vector<int>{102, 104}));
    EXPECT_EQ(restored.at("TrevanidLastCntKey_0").asInt(), 0);
    EXPECT_EQ(restored.at("ShiikuPointKey").asInt(), total);

    // Two hours later: the one-year death time lets 102 grow into 103; the other saved map of 102 dies.
    engine::ValueMap later = saved;
    later["TrevanidCntKey_0"] = engine::Value("3");
    for (int k = 0; k < 2; ++k)
    {
        const engine::Value entry = saved.at("TrevanidMapInfo_0_" + std::to_string(k));
        if (entry.asValueMap().at("id").asInt() == 104)
            later["TrevanidMapInfo_0_0"] = entry;
    }
    later["TrevanidMapInfo_0_1"] = engine::Value(creatureEntry(102, 103, 0.0, start, 31536000));
    later["TrevanidMapInfo_0_2"] = engine::Value(creatureEntry(102, 103, 0.0, start, 1800));
    const std::string laterSaves = dir.file("later");
    std::filesystem::create_directories(laterSaves);
    ASSERT_TRUE(files->writeValueMapToFile(later, laterSaves + "/com.example.aquarium.GameData.svd"));
    ASSERT_TRUE(files->writeValueMapToFile(zukan, laterSaves + "/com.example.aquarium.ZukanData.svd"));
    writeGameFile(dir.file("later.play"), "open AquariumScene\nwait 3\n");
    const RunResult gap =
        runGameWith("--script " + dir.file("later.play") + " --out " + dir.file("d") +
                        " --scene PlaceholderLayer --seed 7 --local-time 2030-01-01T12:00 --saves " + laterSaves,
                    "", false);
    ASSERT_EQ(gap.exitCode, 0) << gap.output;
    const std::vector<int> ids = savedIds(plistAt(dir.file("d/documents/com.example.aquarium.GameData.svd")));
    EXPECT_EQ(ids, (std::vector<int>{103, 104}));
}

// Every message type over a screen, on a phone and a tablet: each shows its
// text, each picture differs, and nothing is logged but the two missing items.
TEST(GameScript, MessageTypesOnPhoneAndTablet)
{
    test::TempDir dir;
    const std::pair<int, const char*> types[] = {
        {0, "放置太久"},
        {1, "读取动画广告失败"},
        {2, "新品种"},
        {3, "新语音"},
        {4, ""},
        {800, "观看动画"},
        {902, "可以从商店中购买"},
        {1101, "可以从商店中购买"},
        {1001, "？？？？"},
        {2101, "发表奖励"},
        {2005, ""},
    };
    std::string script = "expect-scene TitleScene 600\n"
                         "allow-warning \"no item 1 for message 1001\"\n"
                         "allow-warning \"for message 2005\"\n";
    for (const auto& type : types)
    {
        const std::string name = std::to_string(type.first);
        script += "open GirlScene\nmessage " + name + "\nwait 12\n";
        if (*type.second)
            script += std::string("expect-text \"") + type.second + "\"\n";
        script += "screenshot message-" + name + "\n";
    }
    writeGameFile(dir.file("messages.play"), script);
    std::vector<std::string> shots;
    for (const char* profile : {"phone", "tablet"})
    {
        const std::string out = dir.file(profile);
        const RunResult run =
            runGameWith("--script " + dir.file("messages.play") + " --out " + out + " --profile " + profile, "", false);
        ASSERT_EQ(run.exitCode, 0) << profile << "\n" << run.output;
        for (const auto& type : types)
            shots.push_back(readGameFile(out + "/message-" + std::to_string(type.first) + ".png"));
    }
    for (size_t i = 0; i < shots.size(); ++i)
    {
        EXPECT_FALSE(shots[i].empty()) << i;
        for (size_t j = i + 1; j < shots.size(); ++j)
            EXPECT_NE(shots[i], shots[j]) << i << " and " << j;
    }
}

namespace
{

/// The "time" of the first notification in the schedule the stand-in keeps; -1 without one.
long long firstNotificationTime(const std::string& out)
{
    const std::string schedule = readGameFile(out + "/caches/services/notifications.json");
    const size_t at = schedule.find("\"time\":");
    return at == std::string::npos ? -1 : std::atoll(schedule.c_str() + at + 7);
}

} // namespace

// `quit` ends the game as closing the window does: the game saves first.
// Without it the script's end stops the game with nothing saved.
TEST(GameScript, QuitSavesAndEndsThePlay)
{
    test::TempDir dir;
    const struct
    {
        const char* script;
        bool saved;
    } cases[] = {
        {"wait 2\n", false},
        {"wait 2\nquit\n", true},
    };
    for (const auto& c : cases)
    {
        const std::string out = dir.file(c.saved ? "quit" : "plain");
        writeGameFile(dir.file("run.play"), c.script);
        const RunResult run = runGameWith("--script " + dir.file("run.play") + " --out " + out);
        ASSERT_EQ(run.exitCode, 0) << c.script << run.output;
        EXPECT_NE(run.output.find("passed in"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("entered the background") != std::string::npos, c.saved) << run.output;
        EXPECT_EQ(std::filesystem::exists(out + "/documents/com.example.aquarium.GameData.svd"), c.saved) << c.script;
    }
}

// `away` moves the wall clock on while the game is in the background: the
// reminders the game schedules as it quits lie that much later.
TEST(GameScript, AwayMovesTheWallClockBetweenBackgroundAndForeground)
{
    test::TempDir dir;
    // Reminders are scheduled once the tutorial is done.
    const std::string saves = dir.file("saves");
    std::filesystem::create_directories(saves);
    writeGameFile(saves + "/com.example.aquarium.GameData.svd",
                  std::string(kPlistHead) + "<dict><key>TutorialFlg</key><true/></dict>\n</plist>\n");
    long long times[2] = {0, 0};
    const char* scripts[] = {"away 0\nquit\n", "away 3600\nquit\n"};
    for (int i = 0; i < 2; ++i)
    {
        const std::string out = dir.file("out" + std::to_string(i));
        writeGameFile(dir.file("away.play"), scripts[i]);
        const RunResult run = runGameWith("--script " + dir.file("away.play") + " --out " + out + " --saves " + saves);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(countOf(run.output, "entered the background"), 2u) << run.output;
        EXPECT_EQ(countOf(run.output, "entering the foreground"), 1u) << run.output;
        times[i] = firstNotificationTime(out);
        ASSERT_GT(times[i], 0) << readGameFile(out + "/caches/services/notifications.json");
    }
    EXPECT_EQ(times[1] - times[0], 3600);
}

// dump-state and snapshot write the save folder as it is on disk at their
// line: the dump the same bytes for the same state, the snapshot a folder a
// later play starts from.
TEST(GameScript, DumpStateAndSnapshotWriteTheSaveFolderOut)
{
    test::TempDir dir;
    writeGameFile(dir.file("state.play"), "dump-state empty\nbackground\nwait 1\nforeground\ndump-state saved\n"
                                          "snapshot saved-folder\ndump-state saved-again\n");
    const std::string out = dir.file("out");
    const RunResult run = runGameWith("--script " + dir.file("state.play") + " --out " + out);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readGameFile(out + "/empty.json"), "{}\n");
    const std::string saved = readGameFile(out + "/saved.json");
    EXPECT_NE(saved.find("\"com.example.aquarium.GameData.svd\": {"), std::string::npos) << saved;
    EXPECT_EQ(saved, readGameFile(out + "/saved-again.json"));
    EXPECT_EQ(readGameFile(out + "/saved-folder/com.example.aquarium.GameData.svd"),
              readGameFile(out + "/documents/com.example.aquarium.GameData.svd"));

    // The snapshot as a start: the same state, dumped the same.
    writeGameFile(dir.file("again.play"), "dump-state restarted\n");
    const RunResult again = runGameWith("--script " + dir.file("again.play") + " --out " + dir.file("again") +
                                        " --saves " + out + "/saved-folder");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(readGameFile(dir.file("again") + "/restarted.json"), saved);
}

// Start-up timing: the run ends after the first frame drawn with the screen.
TEST(Game, ExitAtSceneEndsAfterTheScreensFirstFrame)
{
    const RunResult run = runGameWith("--headless --clock stepped --exit-at-scene PlaceholderLayer --frames 600");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("game: PlaceholderLayer drawn at frame "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("game: 600 frames"), std::string::npos) << "ended long before the frame limit";
}
