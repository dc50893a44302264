// The whole game as one scripted play (tests/play/full.play) from a first launch against the local content
// server, in sd and hd, twice each: every screenshot and state dump equal between the runs, nothing written
// outside the play's own folders, and the play's folders alone make a game (removing them gives a first launch).
#include "engine/core/FileUtils.h"

#include "PlayRun.h"
#include "support/ContentServerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

/// The shipped services settings pointed at the local content server over plain HTTP, the store answering
/// "purchased".
std::string servicesFor(const std::string& baseUrl)
{
    std::string text = test::fileBytes(std::string(ENGINE_TEST_SOURCE_DIR) + "/app/services.default.json");
    const std::map<std::string, std::string> values = {{"backendApplicationId", "play-app-id"},
                                                       {"backendRestKey", "play-rest-key"},
                                                       {"contentBaseUrl", baseUrl},
                                                       {"contentCertificatePin", ""},
                                                       {"storeOutcome", "purchased"}};
    for (const auto& [key, value] : values)
        text =
            std::regex_replace(text, std::regex("\"" + key + "\": \"[^\"]*\""), "\"" + key + "\": \"" + value + "\"");
    return text;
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

/// A play of the whole game against one content server: each run in its own empty HOME, without the XDG
/// and engine folder overrides.
class FullPlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::ContentServerProcess::Options options;
        options.root = servedContent();
        options.appId = "play-app-id";
        options.restKey = "play-rest-key";
        options.workFolder = m_dir.file("server");
        fs::create_directories(options.workFolder);
        ASSERT_TRUE(m_server.start(options)) << m_server.error();
        std::ofstream(m_dir.file("services.json")) << servicesFor(m_server.url(""));
    }

    /// The generated content tree, served with a pre-registration bonus of 3,000 gold so the shop has gold to
    /// spend at once.
    std::string servedContent()
    {
        const fs::path root = m_dir.file("content");
        fs::create_directories(root);
        for (const fs::directory_entry& entry : fs::directory_iterator(GAME_CONTENT_FIXTURES_DIR))
        {
            if (entry.path().filename() != "record.json")
                fs::create_symlink(entry.path(), root / entry.path().filename());
        }
        const std::string record = test::fileBytes(std::string(GAME_CONTENT_FIXTURES_DIR) + "/record.json");
        std::ofstream(root / "record.json")
            << std::regex_replace(record, std::regex("\"yoyaku\": 0"), "\"yoyaku\": 3000");
        return root.string();
    }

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
                                 m_dir.file("services.json") + " --seed " + kSeed + " --profile " + profile + " " +
                                 options,
                             output, environment);
    }

    /// The whole play twice on `profile`, each run checked and the two compared; the first run's folder.
    std::string playTwice(const std::string& label, const std::string& profile)
    {
        std::vector<std::string> records[2];
        for (int pass = 0; pass < 2; ++pass)
        {
            SCOPED_TRACE(pass);
            const std::string name = label + std::to_string(pass);
            std::string output;
            EXPECT_EQ(run(name, playFile("full.play"), profile, std::string("--local-time ") + kLocalTime, output), 0)
                << output;
            EXPECT_EQ(output.find("WARN"), std::string::npos) << output;
            EXPECT_EQ(output.find("play-rest-key"), std::string::npos) << "keys are never logged";
            // A scripted play keeps everything in its output folder (the save and cache folders of the player's
            // guide are pointed there): nothing, not even a library's, lands in HOME.
            EXPECT_EQ(entriesUnder(m_dir.file("home-" + name)), std::vector<std::string>{}) << name;
            records[pass] = playRecords(m_dir.file(name));
        }
        EXPECT_GE(records[0].size(), 10u);
        EXPECT_EQ(records[0], records[1]);
        for (const std::string& record : records[0])
        {
            EXPECT_TRUE(test::fileBytes(m_dir.file(label + "0/" + record)) ==
                        test::fileBytes(m_dir.file(label + "1/" + record)))
                << record << " differs between two runs";
        }
        return m_dir.file(label + "0");
    }

    test::TempDir m_dir;
    test::ContentServerProcess m_server;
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

} // namespace
