#pragma once

#include "engine/core/FileUtils.h"
#include "engine/core/PoolManager.h"
#include "engine/core/UserDefault.h"
#include "engine/renderer/SpriteFrameCache.h"

#include "game/data/GameSettings.h"

#include "ui/UiFixture.h"

#include <cstdlib>
#include <string>

namespace test
{

/// The generated game resources (the "sd" folder first) with fresh writable and caches folders. Tear-down drops
/// the frame cache, the pool, the settings, the key-value store and the file utilities the test filled.
class GeneratedArtFixture : public UiFixture
{
protected:
    void SetUp() override
    {
        setenv("ENGINE_WRITABLE_DIR", dir.file("documents").c_str(), 1);
        setenv("ENGINE_CACHES_DIR", dir.file("caches").c_str(), 1);
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GAME_RESOURCES_DIR) + "/sd", std::string(GAME_RESOURCES_DIR)});
    }

    void TearDown() override
    {
        UiFixture::TearDown();
        engine::SpriteFrameCache::destroyInstance();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        GameSettings::resetInstance();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        unsetenv("ENGINE_WRITABLE_DIR");
        unsetenv("ENGINE_CACHES_DIR");
    }
};

} // namespace test
