/*
 * Tests the ScriptEngineManager singleton with no script engine registered, plus two engine-wide
 * constants. With no engine, the event hooks answer false or do nothing, and a Ref can be created
 * and destroyed without one. destroyInstance may be called with or without a live manager, and
 * getInstance makes a new manager afterwards.
 */
#include "engine/core/ScriptEngineManager.h"

#include "engine/core/EngineVersion.h"
#include "engine/core/Ref.h"
#include "engine/core/StatsGlyphImage.h"

#include "support/RefProbe.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ScriptEngineManager, NoEngineIsRegisteredAndHooksAnswerFalse)
{
    engine::ScriptEngineManager* manager = engine::ScriptEngineManager::getInstance();
    ASSERT_NE(manager, nullptr);
    // getInstance returns the same manager each time while it lives.
    EXPECT_EQ(manager, engine::ScriptEngineManager::getInstance());
    EXPECT_EQ(manager->getScriptEngine(), nullptr);
    EXPECT_EQ(manager->getScriptType(), 0);
    EXPECT_FALSE(manager->sendNodeEventOrClearCalledFromScript(nullptr, 0));
    EXPECT_FALSE(manager->sendNodeEventIfNotCalledFromScript(nullptr, 0));
    manager->sendNodeEvent(nullptr, 0);

    // Destroying a Ref asks nothing of the missing engine.
    auto* probe = new test::RefProbe(nullptr, "p");
    // With no engine registered, a new Ref has script id 0.
    EXPECT_EQ(probe->getScriptId(), 0);
    probe->release();
}

TEST(ScriptEngineManager, DestroyInstanceIsSafeWithAndWithoutAManager)
{
    engine::ScriptEngineManager::destroyInstance();
    engine::ScriptEngineManager::destroyInstance(); // no manager: nothing happens
    (new test::RefProbe(nullptr, "p"))->release();  // the hook copes without a manager
    // A new manager is created on demand after the earlier destroy.
    EXPECT_NE(engine::ScriptEngineManager::getInstance(), nullptr);
    engine::ScriptEngineManager::destroyInstance();
}

TEST(EngineVersion, Constants)
{
    EXPECT_STREQ(engine::engineVersion(), "engine 1.0");
    // The length is the embedded PNG's own: its IEND chunk ends exactly there.
    const unsigned char* image = engine::statsGlyphImageData();
    const unsigned int length = engine::statsGlyphImageLength();
    // Having more than 12 bytes keeps both reads inside the data. The final IEND chunk is 12 bytes
    // long (length, type and CRC), so its type starts 8 bytes before the end.
    ASSERT_GT(length, 12u);
    EXPECT_EQ(std::memcmp(image, "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_EQ(std::memcmp(image + length - 8, "IEND", 4), 0);
}
