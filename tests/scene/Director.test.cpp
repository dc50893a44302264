#include "engine/scene/Director.h"

#include "engine/core/Clock.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/DisplayLinkDirector.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Director;

namespace
{

std::vector<std::string> g_events;

// A scene that records its lifecycle calls.
class RecordingScene : public engine::Scene
{
public:
    static RecordingScene* create(const std::string& name)
    {
        auto* scene = new RecordingScene();
        scene->setName(name);
        scene->autorelease();
        return scene;
    }
    ~RecordingScene() override { g_events.push_back(getName() + ":destroyed"); }

    void onEnter() override
    {
        Scene::onEnter();
        g_events.push_back(getName() + ":onEnter");
    }
    void onEnterTransitionDidFinish() override
    {
        Scene::onEnterTransitionDidFinish();
        g_events.push_back(getName() + ":onEnterTransitionDidFinish");
    }
    void onExitTransitionDidStart() override
    {
        Scene::onExitTransitionDidStart();
        g_events.push_back(getName() + ":onExitTransitionDidStart");
    }
    void onExit() override
    {
        Scene::onExit();
        g_events.push_back(getName() + ":onExit");
    }
    void cleanup() override
    {
        Scene::cleanup();
        g_events.push_back(getName() + ":cleanup");
    }
};

// Drives the Director frame by frame on the stepped clock; ends and purges
// it afterwards so every test starts from a fresh Director.
class DirectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::Clock::setStepped(true);
        g_events.clear();
        director = Director::getInstance();
    }
    void TearDown() override
    {
        if (director)
        {
            director->end();
            director->mainLoop();
        }
        engine::Clock::setStepped(false);
    }
    void frame(double seconds = 1.0 / 60.0)
    {
        engine::Clock::advance(seconds);
        director->mainLoop();
    }
    std::vector<std::string> takeEvents()
    {
        std::vector<std::string> events;
        events.swap(g_events);
        return events;
    }

    Director* director = nullptr;
};

} // namespace

TEST_F(DirectorTest, RunThenReplaceCallsLifecycleInOrder)
{
    director->runWithScene(RecordingScene::create("A"));
    EXPECT_EQ(director->getRunningScene(), nullptr); // switches at the next frame
    frame();
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"A:onEnter", "A:onEnterTransitionDidFinish"}));

    director->replaceScene(RecordingScene::create("B"));
    frame();
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"A:onExitTransitionDidStart", "A:onExit", "A:cleanup",
                                                      "A:destroyed", "B:onEnter", "B:onEnterTransitionDidFinish"}));
    EXPECT_EQ(director->getRunningScene()->getName(), "B");
    EXPECT_EQ(director->getSceneStackSize(), 1u);
}

TEST_F(DirectorTest, PushKeepsTheSceneBelowWithoutCleanupAndPopReturnsToIt)
{
    director->runWithScene(RecordingScene::create("A"));
    frame();
    director->pushScene(RecordingScene::create("B"));
    frame();
    takeEvents();
    EXPECT_EQ(director->getSceneStackSize(), 2u);

    director->popScene();
    frame();
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"B:onExitTransitionDidStart", "B:onExit", "B:cleanup",
                                                      "B:destroyed", "A:onEnter", "A:onEnterTransitionDidFinish"}));
}

TEST_F(DirectorTest, TwoReplacesInOneFrameDropTheFirstUnseen)
{
    director->runWithScene(RecordingScene::create("A"));
    frame();
    takeEvents();
    director->replaceScene(RecordingScene::create("B"));
    director->replaceScene(RecordingScene::create("C"));
    frame();
    const auto events = takeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "B:cleanup"); // never entered, so no onExit
    EXPECT_EQ(director->getRunningScene()->getName(), "C");
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheLoop)
{
    director->runWithScene(RecordingScene::create("A"));
    frame();
    takeEvents();
    director->popScene();
    EXPECT_TRUE(director->isPurgeScheduled());
    frame(); // purges: A leaves, the Director goes
    director = nullptr;
    const auto events = takeEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"A:onExit", "A:cleanup", "A:destroyed"}));
}

TEST_F(DirectorTest, PauseStopsTheSchedulerAndResumeStartsWithAZeroDelta)
{
    std::vector<float> deltas;
    int key;
    director->getScheduler()->schedulePerFrame([&](float dt) { deltas.push_back(dt); }, &key, 0, false);
    director->runWithScene(RecordingScene::create("A"));
    frame();        // first frame after startAnimation: delta 0
    frame(0.5);
    const float interval = director->getAnimationInterval();

    director->pause();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    frame(0.25);
    frame(0.25);
    EXPECT_EQ(deltas.size(), 2u);
    EXPECT_EQ(director->getTotalFrames(), 4u); // drawing goes on

    director->resume();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), interval);
    frame(1.0);
    frame(0.5);
    ASSERT_EQ(deltas.size(), 4u);
    EXPECT_EQ(deltas[0], 0.0f);
    EXPECT_FLOAT_EQ(deltas[1], 0.5f);
    EXPECT_EQ(deltas[2], 0.0f);
    EXPECT_FLOAT_EQ(deltas[3], 0.5f);
    director->getScheduler()->unscheduleUpdate(&key);
}

TEST_F(DirectorTest, StoppedAnimationNeitherDrawsNorClearsThePool)
{
    director->runWithScene(RecordingScene::create("A"));
    frame();
    auto* dirDisplay = static_cast<engine::DisplayLinkDirector*>(director);
    dirDisplay->stopAnimation();
    engine::Scene* pending = engine::Scene::create();
    pending->retain();
    const size_t pooled = engine::PoolManager::getInstance()->getCurrentPool()->getObjectCount();
    frame();
    frame();
    EXPECT_EQ(director->getTotalFrames(), 1u);
    EXPECT_EQ(engine::PoolManager::getInstance()->getCurrentPool()->getObjectCount(), pooled);
    dirDisplay->startAnimation();
    frame();
    EXPECT_EQ(director->getTotalFrames(), 2u);
    EXPECT_EQ(engine::PoolManager::getInstance()->getCurrentPool()->getObjectCount(), 0u);
    EXPECT_EQ(pending->getReferenceCount(), 1u);
    pending->release();
}

TEST_F(DirectorTest, ObjectsCreatedDuringAFrameLiveUntilItsEnd)
{
    director->runWithScene(RecordingScene::create("A"));
    RecordingScene* temp = nullptr;
    int key;
    director->getScheduler()->schedulePerFrame(
        [&](float) {
            if (!temp)
                temp = RecordingScene::create("temp");
        },
        &key, 0, false);
    frame();
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"A:onEnter", "A:onEnterTransitionDidFinish", "temp:destroyed"}));
    director->getScheduler()->unscheduleUpdate(&key);
}

TEST_F(DirectorTest, FrameRateSettingsComeFromTheConfiguration)
{
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    EXPECT_FALSE(director->isDisplayStats());
}

TEST_F(DirectorTest, BadRequestsAreLoggedAndIgnored)
{
    director->runWithScene(nullptr);
    director->pushScene(nullptr);
    director->replaceScene(nullptr);
    director->popScene(); // empty stack
    EXPECT_FALSE(director->isPurgeScheduled());
    EXPECT_EQ(director->getSceneStackSize(), 0u);
    frame();
    EXPECT_EQ(director->getRunningScene(), nullptr);
}
