#pragma once

#include "engine/core/FileUtils.h"
#include "engine/core/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Scene.h"

#include "game/data/GameSettings.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/title/ParseScene.h"

#include "support/ContentServerProcess.h"
#include "support/LogCapture.h"
#include "ui/UiFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test
{

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string allLines(const LogCapture& log)
{
    std::string text;
    for (const LogCapture::Line& line : log.lines())
        text += line.text + "\n";
    return text;
}

/// A running director over the generated resources, a fresh writable folder, and a content server serving a
/// copy of the generated content tree (record.json and the seven files, sd and hd).
class ContentSyncFixture : public UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        setenv("ENGINE_WRITABLE_DIR", dir.file("documents").c_str(), 1);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->createDirectory(dir.file("documents"));
        files->setSearchPaths({std::string(GAME_RESOURCES_DIR) + "/sd", GAME_RESOURCES_DIR});
        files->purgeCachedEntries();
        std::filesystem::copy(GAME_CONTENT_FIXTURES_DIR, dir.file("served"));
        engine::network::HttpClient::setScheduler(director->getScheduler());
    }
    void TearDown() override
    {
        engine::network::HttpClient::destroyInstance();
        ScreenRegistry::clear();
        ParseScene::setBackend({});
        GameSettings::resetInstance();
        engine::UserDefault::destroyInstance();
        UiFixture::TearDown();
        unsetenv("ENGINE_WRITABLE_DIR");
    }

    std::string served(const std::string& name) { return dir.file("served") + "/" + name; }
    std::string faultsFile() { return dir.file("faults.json"); }

    /// Starts the server (faults read from `faultsFile()`) and points the sync at it.
    bool startServer(const std::string& restKey = "test-rest-key")
    {
        ContentServerProcess::Options options;
        options.root = served("");
        options.faultsFile = faultsFile();
        options.workFolder = dir.file("server");
        engine::FileUtils::getInstance()->createDirectory(options.workFolder);
        if (!server.start(options))
            return false;
        ParseScene::setBackend({server.url(""), options.appId, restKey});
        return true;
    }

    bool titleOnStage() const
    {
        engine::Scene* running = director->getRunningScene();
        return running && running->getChildByName("TitleScene");
    }

    /// Runs the sync from a new ParseScene until the title is on stage; false when it never comes.
    bool runSync(int maxFrames = 400)
    {
        director->replaceScene(ParseScene::createScene());
        for (int i = 0; i < maxFrames; ++i)
        {
            engine::network::HttpClient::waitUntilIdle(10.0);
            frame();
            if (titleOnStage())
                return true;
        }
        return false;
    }

    /// Requests for downloadable files the server answered so far.
    size_t fileRequests() const
    {
        size_t count = 0;
        for (const std::string& line : server.logLines())
            count += line.find(" /files/") != std::string::npos ? 1 : 0;
        return count;
    }

    ContentServerProcess server;
};

} // namespace test
