// The Director's end lets go every scene it ran or was handed, even one given work after it was let go, and stops
// with the scenes it held when it began, whatever their cleanups push.
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec2.h"
#include "engine/scene/actions/Action.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/MoveBy.h"

#include "LifecycleLog.h"
#include "RenderFixture.h"

#include <functional>
#include <memory>
#include <string>

using engine::Scene;

namespace
{

class DirectorEndTest : public test::RenderFixture
{
protected:
    /// Ends the Director as the game's quit does, then drops what the autorelease pool still holds.
    void endDirector()
    {
        director->end();
        frame();
        director = nullptr;
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    std::shared_ptr<test::LifecycleLog> log = std::make_shared<test::LifecycleLog>();
};

// A scene let go (replaced, exited and cleaned up) and then given an action by code that still held it: the action
// waits, paused, holding its target, yet the scene does not outlive the Director.
class DirectorEndWork : public DirectorEndTest, public ::testing::WithParamInterface<const char*>
{
protected:
    engine::Action* work() const
    {
        if (std::string(GetParam()) == "Delay")
            return engine::DelayTime::create(0.2f);
        return engine::MoveBy::create(0.2f, engine::Vec2(10.0f, 0.0f));
    }
};

TEST_P(DirectorEndWork, ASceneGivenAnActionAfterItWasLetGoDoesNotOutliveTheDirector)
{
    test::Logged<Scene>* a = test::Logged<Scene>::create("A", log);
    director->runWithScene(a);
    frame();
    engine::RefPtr<Scene> held(a);
    director->replaceScene(Scene::create());
    frame();
    ASSERT_EQ(log->of("A").exits, 1);
    ASSERT_EQ(log->of("A").cleanups, 1);

    a->runAction(work());
    held = nullptr;
    for (int i = 0; i < 30; ++i)
        frame();

    endDirector();
    EXPECT_TRUE(log->of("A").destroyed);
}

INSTANTIATE_TEST_SUITE_P(Actions, DirectorEndWork, ::testing::Values("Delay", "Move"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A scene whose cleanup pushes a new one of its kind every time: the end lets go the running scene, and leaves the
// scenes pushed meanwhile unentered, released without a reset of their own.
TEST_F(DirectorEndTest, TheEndLetsGoOnlyTheScenesItHeldWhenItBegan)
{
    constexpr int kMaxPushes = 200;
    int pushes = 0;
    engine::Director* const ending = director;
    std::function<Scene*(int)> make = [&](int k)
    {
        test::Logged<Scene>* made = test::Logged<Scene>::create("R" + std::to_string(k), log);
        made->afterCleanup = [&, k]
        {
            if (pushes >= kMaxPushes)
                return;
            ++pushes;
            ending->pushScene(make(k + 1));
        };
        return made;
    };
    director->runWithScene(make(0));
    frame();
    ASSERT_EQ(log->of("R0").enters, 1);

    endDirector();

    int cleanups = 0;
    for (const auto& [name, lifecycle] : log->nodes)
    {
        SCOPED_TRACE(name);
        cleanups += lifecycle.cleanups;
        EXPECT_TRUE(lifecycle.destroyed);
        if (name != "R0")
            EXPECT_EQ(lifecycle.enters, 0);
    }
    EXPECT_LE(cleanups, 3) << pushes << " scenes pushed by cleanups";
    EXPECT_EQ(log->of("R0").exits, 1);
    EXPECT_EQ(log->of("R0").cleanups, 1);
}

// A scene whose every cleanup gives it work and puts it on the stack and off again: it is let go once more for
// the departure its first cleanup asked, then keeps its work, and goes with the Director.
TEST_F(DirectorEndTest, ACleanupThatAlwaysAsksForItsOwnDepartureIsRunTwiceAtMost)
{
    test::Logged<Scene>* b = test::Logged<Scene>::create("B", log);
    engine::Director* const running = director;
    // The hooks are one-shot: this one puts itself back, up to a cap that keeps a runaway finite.
    int asks = 0;
    std::function<void()> ask;
    ask = [b, running, &ask, &asks]
    {
        if (++asks > 50)
            return;
        b->runAction(engine::DelayTime::create(0.2f));
        running->pushScene(b);
        running->popScene();
        b->afterCleanup = ask;
    };
    b->afterCleanup = ask;
    director->runWithScene(Scene::create());
    director->pushScene(b);
    frame();
    director->popScene();
    frame();
    frame();

    EXPECT_EQ(director->getSceneStackSize(), 1u);
    EXPECT_EQ(log->of("B").exits, 1);
    EXPECT_EQ(log->of("B").cleanups, 2);
    endDirector();
    EXPECT_TRUE(log->of("B").destroyed);
}

} // namespace
