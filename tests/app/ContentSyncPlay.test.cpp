// A scripted play from start-up to the first tap against the local content server over HTTPS with a pinned
// certificate.

#include "engine/core/FileUtils.h"

#include "PlayRun.h"
#include "support/ContentServerProcess.h"
#include "support/SelfSignedCertificate.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace
{

// Reads the whole file as raw bytes through its buffer; a file that cannot be opened gives an
// empty string, which the screenshot checks below count as a missing shot.
std::string readSyncFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeSyncFile(const std::string& path, const std::string& text)
{
    // The temporary stream is closed, and its text flushed, at the end of this statement, so the
    // play that reads the file later sees all of it.
    std::ofstream(path, std::ios::binary) << text;
}

struct PlayRun
{
    // Starts at -1 so that a run whose code is never set does not look like a success.
    int exitCode = -1;
    std::string output;
};

// `arguments` are our own fixed strings and temporary paths.
PlayRun runSyncGame(const std::string& arguments)
{
    PlayRun run;
    // runPlay fills `output` with what the play printed and returns its exit code.
    run.exitCode = test::runPlay(arguments, run.output);
    return run;
}

// The shipped settings with the content server's address, keys and pin in place of the shipped ones.
std::string servicesFor(const std::string& baseUrl, const std::string& pin)
{
    std::string text = readSyncFile(std::string(ENGINE_TEST_SOURCE_DIR) + "/app/services.default.json");
    const std::map<std::string, std::string> values = {{"backendApplicationId", "play-app-id"},
                                                       {"backendRestKey", "play-rest-key"},
                                                       {"contentBaseUrl", baseUrl},
                                                       {"contentCertificatePin", pin}};
    // Each key's quoted value is replaced by regex; only the exact form `"key": "..."` matches, so
    // `"contentBaseUrl": "<shipped>"` becomes `"contentBaseUrl": "<server url>"`, and a key
    // written any other way keeps its shipped value.
    for (const auto& [key, value] : values)
        text =
            std::regex_replace(text, std::regex("\"" + key + "\": \"[^\"]*\""), "\"" + key + "\": \"" + value + "\"");
    return text;
}

// The content files a play left in its save folder, by name.
std::map<std::string, std::string> contentFiles(const std::string& documents)
{
    std::map<std::string, std::string> files;
    const std::string bundle = engine::FileUtils::getBundleIdentifier() + ".";
    for (const auto& entry : std::filesystem::directory_iterator(documents))
    {
        const std::string name = entry.path().filename().string();
        // A content file starts with the bundle identifier and a dot and ends in ".plist" or
        // ".png"; the size check keeps both suffix offsets from underflowing on short names.
        const bool content = name.compare(0, bundle.size(), bundle) == 0 &&
                             (name.size() > 6 && (name.compare(name.size() - 6, 6, ".plist") == 0 ||
                                                  name.compare(name.size() - 4, 4, ".png") == 0));
        // Names containing ".svd" are left out, so the game's own records never count as content.
        if (content && name.find(".svd") == std::string::npos)
            files[name] = readSyncFile(entry.path().string());
    }
    return files;
}

// The server's log is never cleared, so this count adds up across every play in the test.
size_t fileRequests(const test::ContentServerProcess& server)
{
    size_t count = 0;
    for (const std::string& line : server.logLines())
        count += line.find(" /files/") != std::string::npos ? 1 : 0;
    return count;
}

} // namespace

TEST(ContentSyncPlay, StartUpSyncsThenTheTitleLeadsToTheStoryOnTheFirstTap)
{
    test::TempDir dir;
    test::SelfSignedCertificate certificate;
    // The folder must exist before `make` writes into it; the path with a trailing slash is passed
    // as a prefix for its files.
    std::filesystem::create_directories(dir.file("tls"));
    ASSERT_TRUE(certificate.make(dir.file("tls") + "/")) << certificate.error();
    test::ContentServerProcess server;
    test::ContentServerProcess::Options options;
    options.root = GAME_CONTENT_FIXTURES_DIR;
    // The id and key match the values servicesFor writes into the settings, so the play's requests
    // carry what the server expects.
    options.appId = "play-app-id";
    options.restKey = "play-rest-key";
    options.tlsCertificateFile = dir.file("tls") + "/server.pem";
    options.tlsKeyFile = dir.file("tls") + "/server.key";
    options.workFolder = dir.file("server");
    std::filesystem::create_directories(options.workFolder);
    ASSERT_TRUE(server.start(options)) << server.error();
    // The settings file points the game at this server and uses the certificate's DER path as the
    // pin.
    writeSyncFile(dir.file("services.json"), servicesFor(server.url(""), certificate.derPath()));

    const std::string script = dir.file("start.play");
    writeSyncFile(script, "expect-scene ParseScene\n"
                          "screenshot parse\n"
                          "expect-scene TitleScene 120\n"
                          "wait 10\n"
                          "screenshot title\n"
                          "tap 160 240\n"
                          "expect-scene StoryTitleScene 60\n"
                          "screenshot story\n");
    // The same seed and local time are given to every play, so two runs from the same saves should
    // render the same screens.
    const std::string common =
        "--script " + script + " --services " + dir.file("services.json") + " --seed 3 --local-time 2026-12-13T10:30";

    const std::string first = dir.file("first");
    // The first play starts without saves, so it has to sync all the content before the title.
    const PlayRun run = runSyncGame(common + " --out " + first);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* shot : {"parse.png", "title.png", "story.png"})
        EXPECT_FALSE(readSyncFile(first + "/" + shot).empty()) << shot;
    // The rest key is written into the settings, so it must not appear anywhere in the printed
    // output.
    EXPECT_EQ(run.output.find("play-rest-key"), std::string::npos) << "keys are never logged";

    // The seven files equal the served ones (the default phone is a high-resolution screen).
    const std::map<std::string, std::string> files = contentFiles(first + "/documents");
    EXPECT_EQ(files.size(), 7u);
    for (const auto& [name, bytes] : files)
    {
        // On the default phone the item sheet has to be the "-hd." file.
        if (name.find("ItemIcon_ItemSheet") != std::string::npos)
        {
            EXPECT_NE(name.find("-hd."), std::string::npos) << name;
        }
        EXPECT_EQ(bytes, readSyncFile(std::string(GAME_CONTENT_FIXTURES_DIR) + "/" + name)) << name;
    }
    // One request per content file: seven files, seven requests.
    EXPECT_EQ(fileRequests(server), 7u);

    const std::string analytics = readSyncFile(first + "/caches/services/analytics.jsonl");
    EXPECT_NE(analytics.find("标题画面"), std::string::npos) << analytics;
    EXPECT_NE(analytics.find("点击标题！"), std::string::npos) << analytics;

    // The same play again gives the same title.
    const std::string again = dir.file("again");
    const PlayRun repeat = runSyncGame(common + " --out " + again);
    ASSERT_EQ(repeat.exitCode, 0) << repeat.output;
    EXPECT_EQ(readSyncFile(first + "/title.png"), readSyncFile(again + "/title.png"));
    // The second play also starts without saves and downloads all seven files again: 7 + 7 = 14 in
    // the server log.
    EXPECT_EQ(fileRequests(server), 14u);

    // From the first play's saves the version is known: nothing is downloaded, the title comes at once.
    const std::string titleFirst = dir.file("title-first.play");
    writeSyncFile(titleFirst, "expect-scene TitleScene 60\n"
                              "tap 160 240\n"
                              "expect-scene StoryTitleScene 60\n");
    // `--saves` starts this play from the first play's documents, so the script expects the title
    // first with no ParseScene step.
    const PlayRun later = runSyncGame("--script " + titleFirst + " --services " + dir.file("services.json") +
                                      " --seed 3 --local-time 2026-12-13T10:30 --out " + dir.file("later") +
                                      " --saves " + first + "/documents");
    ASSERT_EQ(later.exitCode, 0) << later.output;
    EXPECT_NE(later.output.find("content is up to date"), std::string::npos) << "the version was saved";
    // Still 14: the play found its content up to date and requested no file.
    EXPECT_EQ(fileRequests(server), 14u);
}
