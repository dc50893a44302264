// A scene asked for while a fade runs: whoever asks (an action of the outgoing scene, a notice of the incoming
// one, the incoming scene's transition-finished notice at the fade's end) and however (replace, push, pop, a
// plain scene or one faded to), the scene asked for ends up running, entered once, with its actions, timers and
// touches live, and no other scene is left entered.

#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/MoveBy.h"
#include "engine/scene/actions/Sequence.h"

#include "RenderFixture.h"

#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using engine::RefPtr;
using engine::Scene;
using engine::TransitionFade;

namespace
{

/// A scene that counts its notices, its timer's ticks and the touches that begin on it, and runs a hook from
/// its enter or transition-finished notice.
class CountedScene : public Scene
{
public:
    static CountedScene* create(const std::string& name)
    {
        auto* scene = new (std::nothrow) CountedScene();
        scene->init();
        scene->setName(name);
        scene->autorelease();
        scene->scheduleUpdate();
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [scene](engine::Touch*, engine::Event*)
        {
            ++scene->touches;
            return true;
        };
        scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
        return scene;
    }

    void onEnter() override
    {
        ++enters;
        Scene::onEnter();
        if (onEnterHook)
            std::exchange(onEnterHook, nullptr)();
    }
    void onEnterTransitionDidFinish() override
    {
        ++finishes;
        Scene::onEnterTransitionDidFinish();
        if (onFinishHook)
            std::exchange(onFinishHook, nullptr)();
    }
    void onExit() override
    {
        ++exits;
        Scene::onExit();
    }
    void cleanup() override
    {
        ++cleanups;
        Scene::cleanup();
    }
    void update(float delta) override
    {
        ++ticks;
        Scene::update(delta);
    }

    int enters = 0;
    int exits = 0;
    int finishes = 0;
    int cleanups = 0;
    int ticks = 0;
    int touches = 0;
    std::function<void()> onEnterHook;
    std::function<void()> onFinishHook;
};

class SceneChangeDuringFadeTest : public test::RenderFixture
{
protected:
    CountedScene* make(const std::string& name)
    {
        CountedScene* scene = CountedScene::create(name);
        made.emplace_back(scene);
        return scene;
    }
    TransitionFade* fadeTo(Scene* scene)
    {
        TransitionFade* fade = TransitionFade::create(0.5f, scene);
        EXPECT_NE(fade, nullptr);
        fades.emplace_back(fade);
        return fade;
    }
    /// The scene asked for, faded to when `faded`.
    Scene* asked(CountedScene* scene, bool faded) { return faded ? static_cast<Scene*>(fadeTo(scene)) : scene; }
    /// Runs `what` from an action of `scene` after 0.2 s, inside a fade of 0.5 s.
    void askLater(Scene* scene, std::function<void()> what)
    {
        scene->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.2f), engine::CallFunc::create(what), nullptr));
    }
    /// Steps frames until the fade from `out` has asked for its incoming scene, and runs `what` right after,
    /// before the switch. The fade shows `out` again as it asks.
    void askOnceTheFadeHandsOver(Scene* out, const std::function<void()>& what)
    {
        bool hidden = false;
        bool done = false;
        for (int i = 0; i < 60 && !done; ++i)
        {
            // Queued functions run after the frame's timers, the fade's hand-over among them.
            director->getScheduler()->performFunctionInEngineThread(
                [&]
                {
                    hidden = hidden || !out->isVisible();
                    if (!hidden || !out->isVisible())
                        return;
                    done = true;
                    what();
                });
            frame();
        }
        ASSERT_TRUE(done);
    }
    void runFirst(CountedScene* scene)
    {
        director->runWithScene(scene);
        frame();
        ASSERT_EQ(director->getRunningScene(), scene);
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
    void tap()
    {
        const intptr_t id = ++touchId;
        const float x = 32.0f;
        const float y = 32.0f;
        director->getOpenGLView()->handleTouchesBegin(1, &id, &x, &y);
        director->getOpenGLView()->handleTouchesEnd(1, &id, &x, &y);
    }

    /// `scene` runs, was entered `enters` times in all, once more than it exited, and told its transition
    /// finished `finishes` times; its actions, timers and touches are live. Every other scene made is neither
    /// running nor entered, and is cleaned up unless it is `kept` (under a pushed scene); no fade runs.
    void expectRunsAlone(CountedScene* scene, int enters, int finishes, const CountedScene* kept = nullptr)
    {
        SCOPED_TRACE(scene->getName());
        ASSERT_EQ(director->getRunningScene(), scene);
        EXPECT_TRUE(scene->isRunning());
        EXPECT_EQ(scene->enters, enters);
        EXPECT_EQ(scene->exits, enters - 1);
        EXPECT_EQ(scene->finishes, finishes);
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());

        engine::Node* mover = engine::Node::create();
        scene->addChild(mover);
        mover->runAction(engine::MoveBy::create(1.0f, engine::Vec2(60.0f, 0.0f)));
        const int ticks = scene->ticks;
        frame();
        frame();
        EXPECT_GT(mover->getPosition().x, 0.0f);
        EXPECT_EQ(scene->ticks, ticks + 2);
        const int touches = scene->touches;
        tap();
        EXPECT_EQ(scene->touches, touches + 1);

        for (const RefPtr<CountedScene>& other : made)
        {
            if (other.get() == scene)
                continue;
            SCOPED_TRACE(other->getName());
            EXPECT_FALSE(other->isRunning());
            EXPECT_EQ(other->enters, other->exits);
            if (other.get() == kept)
                EXPECT_EQ(other->cleanups, 0);
            else
                EXPECT_GE(other->cleanups, 1);
        }
        for (const RefPtr<TransitionFade>& fade : fades)
            EXPECT_FALSE(fade->isRunning());
    }

    std::vector<RefPtr<CountedScene>> made;
    std::vector<RefPtr<TransitionFade>> fades;
    intptr_t touchId = 0;
};

// Game code waits before it moves on (the outgoing scene's actions and timers go on during the fade) or moves
// on as soon as a screen shows; each one asks for a plain scene or for a fade to it.
struct FadeCase
{
    const char* name;
    bool faded;
};

void PrintTo(const FadeCase& fadeCase, std::ostream* out)
{
    *out << fadeCase.name;
}

class SceneChangeDuringFadeCases : public SceneChangeDuringFadeTest, public ::testing::WithParamInterface<FadeCase>
{
};

TEST_P(SceneChangeDuringFadeCases, ReplaceAskedByADelayedActionOfTheOutgoingScene)
{
    CountedScene* a = make("A");
    runFirst(a);
    CountedScene* b = make("B");
    CountedScene* c = make("C");
    askLater(a, [&] { director->replaceScene(asked(c, GetParam().faded)); });
    director->replaceScene(fadeTo(b));
    frames(90);
    expectRunsAlone(c, 1, 1);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
}

TEST_P(SceneChangeDuringFadeCases, ReplaceAskedWhenTheIncomingSceneEnters)
{
    CountedScene* a = make("A");
    runFirst(a);
    CountedScene* b = make("B");
    CountedScene* c = make("C");
    b->onEnterHook = [&] { director->replaceScene(asked(c, GetParam().faded)); };
    director->replaceScene(fadeTo(b));
    frames(90);
    expectRunsAlone(c, 1, 1);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
}

TEST_P(SceneChangeDuringFadeCases, ReplaceAskedWhenTheIncomingScenesTransitionFinishes)
{
    CountedScene* a = make("A");
    runFirst(a);
    CountedScene* b = make("B");
    CountedScene* c = make("C");
    b->onFinishHook = [&] { director->replaceScene(asked(c, GetParam().faded)); };
    director->replaceScene(fadeTo(b));
    frames(90);
    expectRunsAlone(c, 1, 1);
    EXPECT_EQ(b->enters, 1);
    EXPECT_EQ(b->finishes, 1);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
}

// The pushed scene goes over the scene the fade was bringing in, which the pop then returns to.
TEST_P(SceneChangeDuringFadeCases, PushAskedDuringAFadeAndPoppedLater)
{
    CountedScene* a = make("A");
    runFirst(a);
    CountedScene* b = make("B");
    CountedScene* c = make("C");
    askLater(a, [&] { director->pushScene(asked(c, GetParam().faded)); });
    director->replaceScene(fadeTo(b));
    frames(90);
    expectRunsAlone(c, 1, 1, b);
    EXPECT_EQ(director->getSceneStackSize(), 2u);

    // Cut short, its fade never finished: only its second entry does.
    director->popScene();
    frames(2);
    expectRunsAlone(b, 2, 1);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
}

// A fade pushed over A, popped before it ends: A runs again.
TEST_P(SceneChangeDuringFadeCases, PopAskedDuringAPushedFade)
{
    CountedScene* a = make("A");
    runFirst(a);
    CountedScene* b = make("B");
    askLater(a, [&] { director->popScene(); });
    director->pushScene(fadeTo(b));
    frames(90);
    expectRunsAlone(a, 2, 2);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    EXPECT_GE(b->cleanups, 1);

    // Its scene stack works on as before: a plain or faded replace later lands.
    CountedScene* c = make("C");
    director->replaceScene(asked(c, GetParam().faded));
    frames(60);
    expectRunsAlone(c, 1, 1);
}

// A second fade to the scene the first one brings in: that scene is entered once, and runs.
TEST_F(SceneChangeDuringFadeTest, AFadeToTheSceneAFadeBringsIn)
{
    CountedScene* a = make("A");
    runFirst(a);
    CountedScene* b = make("B");
    askLater(a, [&] { director->replaceScene(fadeTo(b)); });
    director->replaceScene(fadeTo(b));
    frames(90);
    expectRunsAlone(b, 1, 1);
}

// The fade has asked for its incoming scene when the change comes, in the same frame: the change wins.
TEST_P(SceneChangeDuringFadeCases, ReplaceAskedJustAfterTheFadeAskedForItsScene)
{
    CountedScene* a = make("A");
    runFirst(a);
    CountedScene* b = make("B");
    CountedScene* c = make("C");
    director->replaceScene(fadeTo(b));
    askOnceTheFadeHandsOver(a, [&] { director->replaceScene(asked(c, GetParam().faded)); });
    frames(60);
    expectRunsAlone(c, 1, 1);
    EXPECT_EQ(b->finishes, 0);
}

TEST_P(SceneChangeDuringFadeCases, PushAskedJustAfterTheFadeAskedForItsScene)
{
    CountedScene* a = make("A");
    runFirst(a);
    CountedScene* b = make("B");
    CountedScene* c = make("C");
    director->replaceScene(fadeTo(b));
    askOnceTheFadeHandsOver(a, [&] { director->pushScene(asked(c, GetParam().faded)); });
    frames(60);
    expectRunsAlone(c, 1, 1, b);

    director->popScene();
    frames(2);
    expectRunsAlone(b, 2, 1);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneChangeDuringFadeCases,
                         ::testing::Values(FadeCase{"Plain", false}, FadeCase{"Faded", true}),
                         [](const ::testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.name); });

// Without a change asked for meanwhile, a fade's notices are those of the hand-over alone.
TEST_F(SceneChangeDuringFadeTest, AFadeLeftAloneEntersItsSceneOnce)
{
    CountedScene* a = make("A");
    runFirst(a);
    CountedScene* b = make("B");
    director->replaceScene(fadeTo(b));
    frames(60);
    expectRunsAlone(b, 1, 1);
}

} // namespace
