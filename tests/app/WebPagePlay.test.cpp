// A short scripted play: a push for a new release opens the recommended-apps page, which the game fetches
// from the local content server and shows as text.

#include "PlayRun.h"
#include "support/ContentServerProcess.h"
#include "support/Eventually.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace
{

void writePlayFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The shipped settings with the content server in place of the shipped addresses, and an opener that only
// writes down what it was given.
std::string pageServices(const std::string& baseUrl, const std::string& opener)
{
    std::string text = test::fileBytes(std::string(ENGINE_TEST_SOURCE_DIR) + "/app/services.default.json");
    const std::map<std::string, std::string> values = {
        {"backendApplicationId", "play-app-id"},
        {"backendRestKey", "play-rest-key"},
        {"contentBaseUrl", baseUrl},
        {"contentCertificatePin", ""},
        {"recommendAppsUrl", baseUrl + "/recommendapps/game/iOS/?appid=000000000"},
        {"urlOpener", opener}};
    for (const auto& [key, value] : values)
        text =
            std::regex_replace(text, std::regex("\"" + key + "\": \"[^\"]*\""), "\"" + key + "\": \"" + value + "\"");
    return text;
}

} // namespace

TEST(WebPagePlay, ANewReleasePushOpensTheRecommendedAppsPageFromTheContentServer)
{
    test::TempDir dir;
    test::ContentServerProcess server;
    test::ContentServerProcess::Options options;
    options.root = GAME_CONTENT_FIXTURES_DIR;
    options.appId = "play-app-id";
    options.restKey = "play-rest-key";
    options.pagesRoot = test::ContentServerProcess::pagesFolder();
    options.workFolder = dir.file("server");
    std::filesystem::create_directories(options.workFolder);
    ASSERT_TRUE(server.start(options)) << server.error();

    const std::string opened = dir.file("opened.txt");
    writePlayFile(dir.file("opener.sh"), "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened + "'\n");
    std::filesystem::permissions(dir.file("opener.sh"), std::filesystem::perms::owner_all);
    writePlayFile(dir.file("services.json"), pageServices(server.url(""), dir.file("opener.sh")));
    writePlayFile(dir.file("page.play"), "expect-scene TitleScene 120\n"
                                         "push {\"aps\": {\"alert\": \"【Newリリース】\"}}\n"
                                         "expect-text オススメアプリ 2\n"
                                         "expect-text \"Tide Pool Diary\" 30\n"
                                         "screenshot page\n"
                                         "tap 60 380\n"
                                         "wait 2\n");
    std::string output;
    const int exitCode =
        test::runPlay("--script " + dir.file("page.play") + " --services " + dir.file("services.json") +
                          " --seed 3 --local-time 2026-12-13T10:30 --out " + dir.file("out"),
                      output);
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_FALSE(test::fileBytes(dir.file("out/page.png")).empty());
    bool served = false;
    for (const std::string& line : server.logLines())
        served = served || line.find("GET /recommendapps/game/iOS/ 200") != std::string::npos;
    EXPECT_TRUE(served) << "the page came from the content server";
    // The game waits a moment for the opener, then leaves it running: on a busy machine it may write later.
    const std::string expected = "https://apps.invalid/app/id000000002\n";
    test::eventually([&] { return test::fileBytes(opened) == expected; });
    EXPECT_EQ(test::fileBytes(opened), expected) << output;
}
