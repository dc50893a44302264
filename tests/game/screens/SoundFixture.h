#pragma once

#include "engine/core/FileUtils.h"
#include "engine/core/PoolManager.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionManager.h"

#include "game/data/GameSettings.h"
#include "game/screens/GSUtilSound.h"

#include "audio/AudioFixture.h"

#include <cstdlib>

namespace test
{

/// The loopback audio engine with the game's settings on a fresh writable
/// folder; sound files are written where "NAME.caf" is looked up. A node
/// with a private ActionManager runs actions stepped by hand.
class SoundTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        setenv("ENGINE_WRITABLE_DIR", m_dir.file("documents").c_str(), 1);
        setenv("ENGINE_CACHES_DIR", m_dir.file("caches").c_str(), 1);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setSearchPaths({m_dir.path()});
        // The settings read the item table; an empty one will do.
        ASSERT_TRUE(
            files->writeValueMapToFile({{"arr", engine::Value(engine::ValueVector{})}}, m_dir.file("ItemList.plist")));
        files->purgeCachedEntries();
        engine::Director::getInstance();
        m_actions = engine::RefPtr<engine::ActionManager>::adopt(new engine::ActionManager());
        m_node = engine::RefPtr<engine::Node>(engine::Node::create());
        m_node->setActionManager(m_actions.get());
    }

    void TearDown() override
    {
        m_actions->removeAllActionsFromTarget(m_node.get());
        m_node = nullptr;
        m_actions = nullptr;
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        AudioTest::TearDown();
        GameSettings::resetInstance();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        engine::Director::getInstance()->end();
        engine::Director::getInstance()->mainLoop();
        unsetenv("ENGINE_WRITABLE_DIR");
        unsetenv("ENGINE_CACHES_DIR");
    }

    static GSUtilSound* sound() { return GSUtilSound::getInstance(); }
    static GameSettings* settings() { return GameSettings::getInstance(); }

    /// Long enough to stream, as the game's music does.
    void writeMusic(const std::string& name) { writeTone(name + ".caf", 440.0, 6.5, 2); }

    engine::RefPtr<engine::ActionManager> m_actions;
    engine::RefPtr<engine::Node> m_node;
};

} // namespace test
