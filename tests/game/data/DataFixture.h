#pragma once

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/PoolManager.h"
#include "engine/core/UserDefault.h"

#include "game/data/GSUtil.h"
#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/data/MissionSaveData.h"
#include "game/data/VoiceZukanDM.h"
#include "game/data/ZukanDM.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>

namespace test
{

/// A fresh writable folder and resource folder per test, with every game-data singleton dropped afterwards.
/// Random draws are scripted: `script` queues the 32-bit values the next draws return (0 once it runs dry).
class DataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ENGINE_WRITABLE_DIR", m_dir.file("documents").c_str(), 1);
        setenv("ENGINE_CACHES_DIR", m_dir.file("caches").c_str(), 1);
        files()->createDirectory(resources());
        files()->setSearchPaths({resources()});
        // Every game has its item table; tests that need rows write their own.
        writeResourceTable("ItemList", engine::ValueMap{{"arr", engine::Value(engine::ValueVector{})}});
        GSUtil::getInstance()->setRandomSource(
            [this]
            {
                if (m_draws.empty())
                    return uint32_t(0);
                uint32_t next = m_draws.front();
                m_draws.pop_front();
                return next;
            });
    }

    void TearDown() override
    {
        GameSettings::resetInstance();
        MissionSaveData::resetInstance();
        ZukanDM::resetInstance();
        VoiceZukanDM::resetInstance();
        GSUtil::getInstance()->setRandomSource(nullptr);
        GSUtilIOS::setPadQuery(nullptr);
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        engine::resetLogOnce();
        unsetenv("ENGINE_WRITABLE_DIR");
        unsetenv("ENGINE_CACHES_DIR");
    }

    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }

    std::string resources() const { return m_dir.file("resources/"); }
    std::string writable() const { return files()->getWritablePath(); }
    std::string recordPath(const std::string& name) const
    {
        return writable() + engine::FileUtils::getBundleIdentifier() + "." + name + ".svd";
    }
    std::string downloadedPath(const std::string& table) const
    {
        return writable() + engine::FileUtils::getBundleIdentifier() + "." + table + ".plist";
    }

    void writeResourceTable(const std::string& table, const engine::ValueMap& map)
    {
        ASSERT_TRUE(files()->writeValueMapToFile(map, resources() + table + ".plist"));
        files()->purgeCachedEntries();
    }

    static void writeBytes(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string readBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    /// The record as it is on disk now.
    engine::ValueMap readRecord(const std::string& name) const
    {
        return files()->getValueMapFromFile(recordPath(name));
    }

    void script(std::initializer_list<uint32_t> draws) { m_draws.insert(m_draws.end(), draws); }
    size_t pendingDraws() const { return m_draws.size(); }

    /// The draw that makes randomInt(min, max) return `value`.
    static uint32_t drawFor(int value, int min, int max)
    {
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
        uint64_t offset = static_cast<uint64_t>(static_cast<int64_t>(value) - min);
        // The smallest u with (u * span) >> 32 == offset.
        return static_cast<uint32_t>(((offset << 32) + span - 1) / span);
    }

    test::TempDir m_dir;

private:
    std::deque<uint32_t> m_draws;
};

/// A row map from key/value pairs.
inline engine::ValueMap row(std::initializer_list<std::pair<const std::string, engine::Value>> fields)
{
    return engine::ValueMap(fields);
}

} // namespace test
