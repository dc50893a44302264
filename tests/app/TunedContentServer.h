#pragma once

#include "PlayRun.h"
#include "support/ContentServerProcess.h"
#include "tools/full-play/TunedContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace test
{

/// The shipped services settings pointed at a local content server at `baseUrl` over plain HTTP, the store
/// answering "purchased".
inline std::string playServicesFor(const std::string& baseUrl)
{
    std::string text = fileBytes(std::string(ENGINE_TEST_SOURCE_DIR) + "/app/services.default.json");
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

/// The local content server over the content the whole-game plays are written against (see
/// `playkit::writeTunedContent`), in `folder`, with the services settings file pointed at it.
class TunedContentServer
{
public:
    /// False (a test failure added) when the content cannot be written or the server does not start.
    bool start(const std::string& folder)
    {
        const std::string root = folder + "/content";
        std::string error;
        if (!playkit::writeTunedContent(GAME_CONTENT_FIXTURES_DIR, root, error))
        {
            ADD_FAILURE() << error;
            return false;
        }
        ContentServerProcess::Options options;
        options.root = root;
        options.appId = "play-app-id";
        options.restKey = "play-rest-key";
        options.workFolder = folder + "/server";
        std::filesystem::create_directories(options.workFolder);
        if (!m_server.start(options))
        {
            ADD_FAILURE() << m_server.error();
            return false;
        }
        m_services = folder + "/services.json";
        std::ofstream(m_services) << playServicesFor(m_server.url(""));
        return true;
    }

    /// The services settings file for `--services`.
    const std::string& services() const { return m_services; }

private:
    ContentServerProcess m_server;
    std::string m_services;
};

} // namespace test
