// The whole game as one scripted play (tests/play/full.play) from a first launch against the local content
// server, in sd and hd, twice each: every screenshot and state dump equal between the runs, nothing written
// outside the play's own folders, and the play's folders alone make a game (removing them gives a first launch);
// and once on the tablet, for its layout.
#include "engine/core/FileUtils.h"
#include "engine/core/Value.h"
#include "engine/json/Json.h"

#include "PlayRun.h"
#include "TunedContentServer.h"
#include "support/TempDir.h"
#include "tools/full-play/ContactSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <iomanip>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const char* const kSeed = "44";
const char* const kLocalTime = "2030-04-01T09:00";

std::string playFile(const std::string& name)
{
    return std::string(ENGINE_TEST_SOURCE_DIR) + "/tests/play/" + name;
}

/// Everything under `root` (files, folders, links), by path relative to it.
std::vector<std::string> entriesUnder(const fs::path& root)
{
    std::vector<std::string> entries;
    std::error_code failure;
    for (fs::recursive_directory_iterator it(root, failure), end; !failure && it != end; it.increment(failure))
        entries.push_back(fs::relative(it->path(), root).string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

/// The screenshots and state dumps a play left in its output folder, by name.
std::vector<std::string> playRecords(const std::string& out)
{
    std::vector<std::string> names;
    std::error_code failure;
    for (const fs::directory_entry& entry : fs::directory_iterator(out, failure))
    {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".png" || extension == ".json"))
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// The lines of a play after one of its `snapshot` lines up to its next `dump-state` or snapshot: what a kill may
/// cut short.
struct Stretch
{
    std::string snapshot;
    /// The screen the play was on at the snapshot (its last `expect-scene`).
    std::string scene;
    std::vector<std::string> lines;
};

std::vector<Stretch> stretchesOf(const std::string& script)
{
    std::vector<Stretch> stretches;
    std::string scene;
    bool open = false;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string command;
        std::string argument;
        words >> command >> argument;
        if (command.empty() || command[0] == '#')
            continue;
        if (command == "snapshot")
        {
            stretches.push_back({argument, scene, {}});
            open = true;
            continue;
        }
        if (command == "dump-state" || command == "quit")
            open = false;
        if (command == "expect-scene")
            scene = argument;
        // Screenshots only cost time here.
        if (open && command != "screenshot")
            stretches.back().lines.push_back(line);
    }
    return stretches;
}

std::map<std::string, engine::Value> recordsIn(const std::string& documents)
{
    std::map<std::string, engine::Value> records;
    const std::string prefix = engine::FileUtils::getBundleIdentifier() + ".";
    std::error_code failure;
    for (const fs::directory_entry& entry : fs::directory_iterator(documents, failure))
    {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".svd" && name.compare(0, prefix.size(), prefix) == 0)
            records[name] = engine::Value(engine::FileUtils::getInstance()->getValueMapFromFile(entry.path().string()));
    }
    return records;
}

int gameInt(const std::map<std::string, engine::Value>& records, const std::string& key, int fallback)
{
    const auto game = records.find(engine::FileUtils::getBundleIdentifier() + ".GameData.svd");
    if (game == records.end())
        return fallback;
    const engine::ValueMap& values = game->second.asValueMap();
    const auto value = values.find(key);
    return value == values.end() ? fallback : value->second.asInt();
}

/// A play of the whole game against one content server: each run in its own empty HOME, without the XDG
/// and engine folder overrides.
class FullPlay : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_server.start(m_dir.path())); }

    /// Runs `script` as play `name` (its output folder) on `profile`; the exit code.
    int run(const std::string& name, const std::string& script, const std::string& profile, const std::string& options,
            std::string& output)
    {
        const std::string home = m_dir.file("home-" + name);
        fs::create_directories(home);
        const std::string environment = "-u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u ENGINE_WRITABLE_DIR "
                                        "-u ENGINE_CACHES_DIR HOME=" +
                                        home;
        return test::runPlay("--script " + script + " --out " + m_dir.file(name) + " --services " +
                                 m_server.services() + " --seed " + kSeed + " --profile " + profile + " " + options,
                             output, environment);
    }

    /// The whole play twice on `profile`, each run checked and the two compared, then a later launch from what
    /// the first run left; the first run's folder.
    std::string playTwice(const std::string& label, const std::string& profile)
    {
        std::vector<std::string> records[2];
        std::string outputs[2];
        int codes[2] = {};
        // Two processes on folders of their own: they run side by side.
        const auto play = [&](int pass)
        {
            codes[pass] = run(label + std::to_string(pass), playFile("full.play"), profile,
                              std::string("--local-time ") + kLocalTime, outputs[pass]);
        };
        std::future<void> second = std::async(std::launch::async, play, 1);
        play(0);
        second.get();
        std::string firstOutput;
        for (int pass = 0; pass < 2; ++pass)
        {
            SCOPED_TRACE(pass);
            const std::string name = label + std::to_string(pass);
            const std::string& output = outputs[pass];
            EXPECT_EQ(codes[pass], 0) << output;
            EXPECT_EQ(output.find("WARN"), std::string::npos) << output;
            EXPECT_EQ(output.find("play-rest-key"), std::string::npos) << "keys are never logged";
            // A scripted play keeps everything in its output folder (the save and cache folders of the player's
            // guide are pointed there): nothing, not even a library's, lands in HOME.
            EXPECT_EQ(entriesUnder(m_dir.file("home-" + name)), std::vector<std::string>{}) << name;
            records[pass] = playRecords(m_dir.file(name));
            if (pass == 0)
                firstOutput = output;
        }
        EXPECT_GE(records[0].size(), 20u);
        EXPECT_EQ(records[0], records[1]);
        for (const std::string& record : records[0])
        {
            EXPECT_TRUE(test::fileBytes(m_dir.file(label + "0/" + record)) ==
                        test::fileBytes(m_dir.file(label + "1/" + record)))
                << record << " differs between two runs";
        }

        // A new process at the quit's local time reaches the lab on the state the quit left.
        const std::string out = m_dir.file(label + "0");
        std::string output;
        EXPECT_EQ(run(label + "-restart", playFile("restart.play"), profile,
                      "--local-time " + quitTime(firstOutput) + " --saves " + out + "/documents", output),
                  0)
            << output;
        const std::string quitDump = test::fileBytes(out + "/quit.json");
        EXPECT_FALSE(quitDump.empty());
        EXPECT_TRUE(test::fileBytes(m_dir.file(label + "-restart/restart.json")) == quitDump)
            << "the restart's state differs from the quit's";
        return out;
    }

    /// The wall clock when the play quit: its start, the frames it ran and its time away, to the next minute.
    static std::string quitTime(const std::string& output)
    {
        std::smatch frames;
        if (!std::regex_search(output, frames, std::regex("passed in ([0-9]+) frames")))
            return kLocalTime;
        double seconds = std::stod(frames[1]) / 60.0;
        std::istringstream script(test::fileBytes(playFile("full.play")));
        for (std::string line; std::getline(script, line);)
        {
            if (line.compare(0, 5, "away ") == 0)
                seconds += std::stod(line.substr(5));
        }
        std::tm start{};
        std::istringstream(kLocalTime) >> std::get_time(&start, "%Y-%m-%dT%H:%M");
        const std::time_t end = timegm(&start) + static_cast<std::time_t>(seconds / 60.0 + 1.0) * 60;
        std::tm later{};
        gmtime_r(&end, &later);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M", &later);
        return text;
    }

    /// One kill of a stretch and the restart after it, each a process of its own; failures are returned as text
    /// (gtest's assertions stay on the test's thread).
    std::string killAndRestart(const std::string& saves, const std::string& name, const std::string& script,
                               int chapterBefore)
    {
        std::string problems;
        std::ofstream(m_dir.file(name + ".play")) << script;
        std::string output;
        int code = run(name, m_dir.file(name + ".play"), "320x480",
                       std::string("--local-time ") + kLocalTime + " --scene TitleScene --saves " + saves, output);
        if (code != 0 || output.find("passed up to its kill") == std::string::npos)
            problems += "the killed run did not reach its kill:\n" + script + output;

        // The restart reaches the lab with no warning, over records that all parse.
        const std::string documents = m_dir.file(name) + "/documents";
        const std::string restart = name + "-restart";
        output.clear();
        code = run(restart, playFile("restart.play"), "320x480",
                   std::string("--local-time ") + kLocalTime + " --scene TitleScene --saves " + documents, output);
        if (code != 0)
            problems += "the restart failed:\n" + output;
        const std::map<std::string, engine::Value> records = recordsIn(documents);
        for (const auto& [file, values] : records)
        {
            if (values.asValueMap().empty())
                problems += file + " does not parse\n";
        }
        if (engine::Json* dump = engine::Json_parse(test::fileBytes(m_dir.file(restart) + "/restart.json").c_str()))
            engine::Json_dispose(dump);
        else
            problems += "the restart's state dump does not parse\n";
        // A chapter never starts with its gauge full.
        if (gameInt(records, "StoryIDKey", 1) != chapterBefore && gameInt(records, "LovePointKey", 0) != 0)
            problems += "a new chapter starts with love " + std::to_string(gameInt(records, "LovePointKey", 0)) + "\n";
        fs::remove_all(m_dir.file(name));
        fs::remove_all(m_dir.file(restart));
        return problems;
    }

    /// The stretch after each snapshot of the play in `out`, killed at 10 seeded points, each kill followed by a
    /// restart from what it left. The runs go four at a time, so that a machine with cores to spare is done
    /// sooner.
    void killEachStretch(const std::string& out)
    {
        const std::vector<Stretch> stretches = stretchesOf(test::fileBytes(playFile("full.play")));
        EXPECT_FALSE(stretches.empty());
        std::mt19937 random(44);
        for (const Stretch& stretch : stretches)
        {
            SCOPED_TRACE(stretch.snapshot);
            // A fresh process reaches the lab through the title, which loads the downloaded icon sheets.
            ASSERT_EQ(stretch.scene, "LabScene") << "snapshots are taken in the lab";
            const std::string saves = out + "/" + stretch.snapshot;
            ASSERT_TRUE(fs::is_directory(saves)) << saves;
            const int chapterBefore = gameInt(recordsIn(saves), "StoryIDKey", 1);
            std::vector<std::future<std::string>> kills;
            for (int kill = 0; kill < 10; ++kill)
            {
                // Cut after a seeded line, a seeded few frames into what follows.
                const size_t cut = std::uniform_int_distribution<size_t>(0, stretch.lines.size())(random);
                const int frames = std::uniform_int_distribution<int>(0, 20)(random);
                std::string script = "expect-scene TitleScene 120\nwait 10\ntap 160 240\nexpect-scene LabScene 120\n"
                                     "wait 30\n";
                for (size_t line = 0; line < cut; ++line)
                    script += stretch.lines[line] + "\n";
                script += "wait " + std::to_string(frames) + "\nkill\n";
                const std::string name = "kill-" + stretch.snapshot + "-" + std::to_string(kill);
                kills.push_back(std::async(std::launch::async, &FullPlay::killAndRestart, this, saves, name, script,
                                           chapterBefore));
                if (kills.size() == 4)
                {
                    for (std::future<std::string>& done : kills)
                        EXPECT_EQ(done.get(), "");
                    kills.clear();
                }
            }
            for (std::future<std::string>& done : kills)
                EXPECT_EQ(done.get(), "");
        }
    }

    test::TempDir m_dir;
    test::TunedContentServer m_server;
};

// What a first launch shows: the content sync, then the title leading to chapter 1's card.
const char* const kFirstLaunch = R"(expect-scene ParseScene
expect-scene TitleScene 120
wait 10
tap 160 240
expect-scene StoryTitleScene 60
)";

TEST_F(FullPlay, Sd)
{
    const std::string out = playTwice("sd", "320x480");
    if (HasFailure())
        return;

    // The play's save and cache folders are the whole game: without them the next start is a first launch.
    fs::remove_all(out + "/documents");
    fs::remove_all(out + "/caches");
    std::ofstream(m_dir.file("first-launch.play")) << kFirstLaunch;
    std::string output;
    EXPECT_EQ(run("sd0", m_dir.file("first-launch.play"), "320x480", std::string("--local-time ") + kLocalTime, output),
              0)
        << output;
}

TEST_F(FullPlay, Hd)
{
    const std::string out = playTwice("hd", "640x1136");
    // For the record, not a check: the hd screens on one sheet.
    if (const char* sheet = std::getenv("FULL_PLAY_CONTACT_SHEET"))
    {
        std::vector<std::string> shots;
        for (const std::string& record : playRecords(out))
        {
            if (fs::path(record).extension() == ".png")
                shots.push_back(out + "/" + record);
        }
        std::string error;
        EXPECT_TRUE(playkit::writeContactSheet(shots, sheet, 7, 4, error)) << error;
    }
}

// The whole play once on the tablet, every screenshot layout-checked: its screens (the gift popup, the shop's
// panels, the settings) are the phone's fitted to a shorter, wider window.
TEST_F(FullPlay, Tablet)
{
    std::string output;
    EXPECT_EQ(run("tablet", playFile("full.play"), "tablet", std::string("--local-time ") + kLocalTime, output), 0)
        << output;
    EXPECT_EQ(output.find("WARN"), std::string::npos) << output;
}

// The play up to its last snapshot, then the stretch after each snapshot cut short by a kill.
TEST_F(FullPlay, KillAfterEachSnapshot)
{
    const std::string script = test::fileBytes(playFile("full.play"));
    const size_t last = script.rfind("\nsnapshot ");
    ASSERT_NE(last, std::string::npos);
    std::ofstream(m_dir.file("to-last-snapshot.play")) << script.substr(0, script.find('\n', last + 1) + 1);
    std::string output;
    ASSERT_EQ(
        run("sd", m_dir.file("to-last-snapshot.play"), "320x480", std::string("--local-time ") + kLocalTime, output), 0)
        << output;
    killEachStretch(m_dir.file("sd"));
}

} // namespace
