// Several scene changes asked for before one switch, bare or in fades: the stack ends as the changes say and its
// top runs; each scene hears enter, exit and transition-finished alternately, at most once per enter; a scene
// that leaves the stack for good exits once and is cleaned up once; one still on the stack keeps its actions
// and timers; nothing outlives the Director.
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/Sequence.h"

#include "LifecycleLog.h"
#include "RenderFixture.h"

#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

using engine::RefPtr;
using engine::Scene;
using engine::TransitionFade;

namespace
{

/// What became of the scenes of a test, kept past their end.
struct Fates
{
    std::set<std::string> alive;
    std::vector<std::string> faults; // notices out of turn
};

/// A scene that checks the order of its notices, counts them, and works: a per-frame update and a repeating
/// action, both counted, as a game's screen has.
class StackScene : public Scene
{
public:
    static StackScene* create(const std::string& name, const std::shared_ptr<Fates>& fates)
    {
        auto* scene = new (std::nothrow) StackScene();
        scene->init();
        scene->setName(name);
        scene->m_fates = fates;
        fates->alive.insert(name);
        scene->autorelease();
        scene->giveWork();
        return scene;
    }
    /// A per-frame update and a repeating action, as a game's screen has.
    void giveWork()
    {
        scheduleUpdate();
        runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::DelayTime::create(0.0f), engine::CallFunc::create([this] { ++steps; }), nullptr)));
    }
    ~StackScene() override { m_fates->alive.erase(getName()); }

    void onEnter() override
    {
        fault(entered, "entered twice");
        entered = true;
        finished = false;
        ++enters;
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        fault(!entered, "told its transition finished while exited");
        fault(finished, "told its transition finished twice in one enter");
        finished = true;
        ++finishes;
        Scene::onEnterTransitionDidFinish();
    }
    void onExit() override
    {
        fault(!entered, "exited while exited");
        entered = false;
        ++exits;
        Scene::onExit();
    }
    void cleanup() override
    {
        ++cleanups;
        Scene::cleanup();
        if (afterCleanup)
            std::exchange(afterCleanup, nullptr)();
    }
    void update(float delta) override
    {
        ++ticks;
        Scene::update(delta);
    }

    bool entered = false;
    bool finished = false;
    int enters = 0;
    int exits = 0;
    int finishes = 0;
    int cleanups = 0;
    int ticks = 0;
    int steps = 0;
    std::function<void()> afterCleanup;

private:
    void fault(bool happened, const std::string& what)
    {
        if (happened)
            m_fates->faults.push_back(getName() + " " + what);
    }

    std::shared_ptr<Fates> m_fates;
};

class SceneStackTest : public test::RenderFixture
{
protected:
    StackScene* make(const std::string& name) { return StackScene::create(name, fates); }
    TransitionFade* fadeTo(Scene* scene)
    {
        TransitionFade* fade = TransitionFade::create(0.1f, scene);
        EXPECT_NE(fade, nullptr);
        return fade;
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
    /// Runs `scene` alone on the stack, with the frames it takes to settle.
    void runFirst(StackScene* scene)
    {
        if (director->getSceneStackSize() == 0)
        {
            director->runWithScene(scene);
        }
        else
        {
            while (director->getSceneStackSize() > 1)
                director->popScene();
            director->replaceScene(scene);
        }
        frames(2);
        ASSERT_EQ(director->getSceneStackSize(), 1u);
    }
    bool isAlive(const std::string& name) const { return fates->alive.count(name) > 0; }
    /// `scene` runs, entered and told its transition finished once more than it exited, and works.
    void expectRuns(StackScene* scene)
    {
        SCOPED_TRACE(scene->getName());
        ASSERT_EQ(director->getRunningScene(), scene);
        EXPECT_TRUE(scene->isRunning());
        EXPECT_EQ(scene->enters, scene->exits + 1);
        EXPECT_TRUE(scene->finished);
        expectWorks(scene);
    }
    /// Its update and its action go on.
    void expectWorks(StackScene* scene)
    {
        const int ticks = scene->ticks;
        const int steps = scene->steps;
        frames(2);
        EXPECT_EQ(scene->ticks, ticks + 2) << scene->getName() << "'s update";
        EXPECT_GT(scene->steps, steps) << scene->getName() << "'s action";
    }
    /// Every notice came in its turn.
    void expectNoFault() const { EXPECT_EQ(fates->faults, std::vector<std::string>{}); }
    /// The names of the scenes still alive: none but the ones the test holds, once the pool lets go.
    std::set<std::string> alive() const { return fates->alive; }

    std::shared_ptr<Fates> fates = std::make_shared<Fates>();
};

// A fade back to the scene a running fade is leaving: that scene exits at the end of the first fade and is entered
// again, told its transition finished once in each enter, never while exited.
TEST_F(SceneStackTest, AFadeBackToTheSceneTheRunningFadeIsLeaving)
{
    struct Back
    {
        const char* name;
        std::function<void(StackScene* a)> ask;
    };
    const Back backs[] = {
        {"replaced", [this](StackScene* a) { director->replaceScene(fadeTo(a)); }},
        {"pushed", [this](StackScene* a) { director->pushScene(fadeTo(a)); }},
        {"through a fade to C",
         [this](StackScene* a)
         {
             director->replaceScene(fadeTo(make("C")));
             frames(2);
             director->replaceScene(fadeTo(a));
         }},
    };
    for (const Back& back : backs)
    {
        SCOPED_TRACE(back.name);
        fates = std::make_shared<Fates>();
        StackScene* a = make("A");
        runFirst(a);
        director->replaceScene(fadeTo(make("B")));
        frames(2);
        back.ask(a);
        frames(30);

        expectRuns(a);
        EXPECT_LE(a->finishes, a->enters);
        expectNoFault();
    }
}

// The running scene asked for again, or a push undone, before another change in the same frame: the running scene
// exits once and is cleaned up once.
TEST_F(SceneStackTest, TwoChangesBeforeASwitchExitAndCleanUpTheRunningSceneOnce)
{
    struct Changes
    {
        const char* name;
        std::function<void(StackScene* a, StackScene* c)> ask;
    };
    const Changes changes[] = {
        {"replace by itself, then by C",
         [this](StackScene* a, StackScene* c)
         {
             director->replaceScene(a);
             director->replaceScene(c);
         }},
        {"push B, pop, replace by C",
         [this](StackScene*, StackScene* c)
         {
             director->pushScene(make("B"));
             director->popScene();
             director->replaceScene(c);
         }},
    };
    for (const Changes& change : changes)
    {
        SCOPED_TRACE(change.name);
        fates = std::make_shared<Fates>();
        StackScene* a = make("A");
        const RefPtr<StackScene> keep(a);
        runFirst(a);
        StackScene* c = make("C");
        change.ask(a, c);
        frames(2);

        expectRuns(c);
        EXPECT_EQ(a->exits, 1);
        EXPECT_EQ(a->cleanups, 1);
        EXPECT_EQ(director->getSceneStackSize(), 1u);
        expectNoFault();
    }
}

// A push and a pop asked for in the same frame leave the running scene as it was: no notice, its work goes on.
TEST_F(SceneStackTest, APushAndAPopInOneFrameLeaveTheRunningSceneAlone)
{
    StackScene* a = make("A");
    runFirst(a);
    StackScene* b = make("B");
    const RefPtr<StackScene> keep(b);
    director->pushScene(b);
    director->popScene();
    frames(2);

    expectRuns(a);
    EXPECT_EQ(a->enters, 1);
    EXPECT_EQ(a->cleanups, 0);
    EXPECT_EQ(b->enters, 0);
    EXPECT_EQ(b->cleanups, 1);
    expectNoFault();
}

// A replace asked for before the first frame replaces the scene run: that one never shows, and goes.
TEST_F(SceneStackTest, AReplaceBeforeTheFirstFrameReplacesTheSceneRun)
{
    director->runWithScene(make("A"));
    StackScene* b = make("B");
    director->replaceScene(b);
    frames(2);

    EXPECT_EQ(director->getSceneStackSize(), 1u);
    expectRuns(b);
    EXPECT_FALSE(isAlive("A"));
    expectNoFault();
}

// A push then a replace: the scene below stays on the stack with its actions and timers, and runs again, working,
// once the replacing scene is popped.
TEST_F(SceneStackTest, APushThenAReplaceKeepTheSceneBelowWorking)
{
    StackScene* a = make("A");
    runFirst(a);
    StackScene* b = make("B");
    const RefPtr<StackScene> keep(b);
    director->pushScene(b);
    director->replaceScene(make("C"));
    frames(2);
    EXPECT_EQ(director->getSceneStackSize(), 2u);
    EXPECT_EQ(a->cleanups, 0);
    EXPECT_EQ(b->cleanups, 1);

    director->popScene();
    frames(2);
    expectRuns(a);
    EXPECT_EQ(a->enters, 2);
    EXPECT_FALSE(isAlive("C"));
    expectNoFault();
}

// A replace then a push: the scene replaced leaves the stack for good, cleaned up once, and goes (its action held
// it until then).
TEST_F(SceneStackTest, AReplaceThenAPushCleanUpTheSceneReplaced)
{
    StackScene* a = make("A");
    runFirst(a);
    StackScene* b = make("B");
    director->replaceScene(b);
    director->pushScene(make("C"));
    frames(2);
    EXPECT_FALSE(isAlive("A"));
    EXPECT_EQ(director->getSceneStackSize(), 2u);

    director->popScene();
    frames(2);
    expectRuns(b);
    EXPECT_FALSE(isAlive("C"));
    expectNoFault();
}

// A fade asked for, then a push in the same frame: the fade waits under the pushed scene; popped back to, it plays
// from the scene on screen then (the one popped), which exits at its end.
TEST_F(SceneStackTest, AFadeThenAPushInOneFramePlaysTheFadeFromTheScenePoppedLater)
{
    StackScene* a = make("A");
    runFirst(a);
    StackScene* b = make("B");
    StackScene* c = make("C");
    const RefPtr<StackScene> keep(c);
    TransitionFade* fade = fadeTo(b);
    director->replaceScene(fade);
    director->pushScene(c);
    frames(2);
    expectRuns(c);
    // Off the stack for good, it is cleaned up; the fade lets it go as it starts from the scene on screen.
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(a->cleanups, 1);

    director->popScene();
    frame();
    ASSERT_EQ(director->getRunningScene(), fade);
    EXPECT_EQ(fade->getOutScene(), c);
    EXPECT_FALSE(isAlive("A"));
    frames(30);
    expectRuns(b);
    EXPECT_FALSE(c->isRunning());
    EXPECT_EQ(c->exits, c->enters);
    EXPECT_EQ(c->cleanups, 1);
    expectNoFault();
}

// Pops of several levels at once, as the footer's tabs do before they fade: every scene popped on the way is
// cleaned up once and goes, though an action held it.
TEST_F(SceneStackTest, PopsOfSeveralLevelsCleanUpEveryScenePopped)
{
    struct After
    {
        const char* name;
        bool fade;
    };
    for (const After after : {After{"pops alone", false}, After{"pops, then a fade", true}})
    {
        SCOPED_TRACE(after.name);
        fates = std::make_shared<Fates>();
        StackScene* a = make("A");
        runFirst(a);
        for (const char* name : {"B", "C", "D"})
        {
            director->pushScene(make(name));
            frames(2);
        }
        while (director->getSceneStackSize() > 1)
            director->popScene();
        if (after.fade)
            director->replaceScene(fadeTo(make("E")));
        frames(30);

        for (const char* name : {"B", "C", "D"})
            EXPECT_FALSE(isAlive(name)) << name;
        if (after.fade)
            EXPECT_FALSE(isAlive("A"));
        else
            expectRuns(a);
        expectNoFault();
    }
}

// A fade whose hand-over comes while a push is asked for, undone by a pop later in the same frame: the fade waits
// for the switch that would cut it short, and hands over once none is pending.
TEST_F(SceneStackTest, AFadeHandsOverAfterAPushUndoneInTheFrameOfItsEnd)
{
    runFirst(make("A"));
    StackScene* b = make("B");
    director->replaceScene(fadeTo(b));
    frame();
    // Pushed between frames, popped by a queued function after the frame's timers: the fade's end comes between.
    for (int i = 0; i < 30; ++i)
    {
        director->pushScene(make("pushed"));
        director->getScheduler()->performFunctionInEngineThread([this] { director->popScene(); });
        frame();
    }
    frames(3);

    expectRuns(b);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    expectNoFault();
}

// A scene whose cleanup, as it is let go, gets work again, comes back on the stack and leaves it again: that
// departure is one of its own, and cleans it up again.
TEST_F(SceneStackTest, ASceneTakenBackAndLeftAgainByItsOwnCleanupIsCleanedUpAgain)
{
    StackScene* a = make("A");
    runFirst(a);
    a->afterCleanup = [this, a]
    {
        a->giveWork();
        director->replaceScene(a);
        director->replaceScene(make("C"));
    };
    director->replaceScene(make("B"));
    frames(3);

    EXPECT_FALSE(isAlive("A"));
    expectRuns(static_cast<StackScene*>(director->getRunningScene()));
    EXPECT_EQ(director->getRunningScene()->getName(), "C");
    expectNoFault();
}

// The Director's end during a fade, with scenes pushed below, one replaced and one popped before the fade began,
// and changes still pending: every scene goes, though each has an action.
TEST_F(SceneStackTest, NothingOutlivesTheDirector)
{
    runFirst(make("A"));
    director->pushScene(make("B"));
    frames(2);
    director->replaceScene(make("C"));
    director->pushScene(make("D"));
    frames(2);
    director->popScene();
    director->pushScene(fadeTo(make("E")));
    frames(3);
    director->replaceScene(make("F"));
    director->pushScene(fadeTo(make("G")));

    director->end();
    frame();
    director = nullptr;
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(alive(), std::set<std::string>{});
    expectNoFault();
}

// A switch without a transition: the scene left hears its exit-start, exit and cleanup while it is still the running
// scene, the scene switched to its enter and transition-finished once it is; a switch asked for from those notices
// happens on the next frame.
TEST_F(SceneStackTest, ASwitchWithoutAFadeRunsEachSceneWhileItHearsItsNotices)
{
    using Logged = test::Logged<Scene>;
    using Log = std::shared_ptr<test::LifecycleLog>;
    using Lines = std::vector<std::string>;
    struct Frame
    {
        Lines lines;
        const char* running; // after the frame
    };
    struct Switch
    {
        const char* name;
        // Asks for the switch while A runs alone.
        std::function<void(Logged* a, const Log& log)> ask;
        std::vector<Frame> frames;
    };
    const Lines replaceAByB{"A exit-start running=A", "A exit running=A", "A cleanup running=A", "B enter running=B",
                            "B finish running=B"};
    const Switch switches[] = {
        {"replace A by B",
         [this](Logged*, const Log& log) { director->replaceScene(Logged::create("B", log)); },
         {{replaceAByB, "B"}}},
        {"push B over A",
         [this](Logged*, const Log& log) { director->pushScene(Logged::create("B", log)); },
         {{{"A exit-start running=A", "A exit running=A", "B enter running=B", "B finish running=B"}, "B"}}},
        {"pop B back to A",
         [this](Logged*, const Log& log)
         {
             director->pushScene(Logged::create("B", log));
             frame();
             log->forget();
             director->popScene();
         },
         {{{"B exit-start running=B", "B exit running=B", "B cleanup running=B", "A enter running=A",
            "A finish running=A"},
           "A"}}},
        {"replace A by B, then by C from A's exit",
         [this](Logged* a, const Log& log)
         {
             a->beforeExit = [this, log] { director->replaceScene(Logged::create("C", log)); };
             director->replaceScene(Logged::create("B", log));
         },
         {{replaceAByB, "B"},
          {{"B exit-start running=B", "B exit running=B", "B cleanup running=B", "C enter running=C",
            "C finish running=C"},
           "C"}}},
    };
    for (const Switch& change : switches)
    {
        SCOPED_TRACE(change.name);
        const Log log = std::make_shared<test::LifecycleLog>();
        Logged* a = Logged::create("A", log);
        while (director->getSceneStackSize() > 1)
            director->popScene();
        if (director->getSceneStackSize() == 0)
            director->runWithScene(a);
        else
            director->replaceScene(a);
        frames(2);
        ASSERT_EQ(director->getRunningScene(), a);
        log->forget();

        change.ask(a, log);
        for (size_t i = 0; i < change.frames.size(); ++i)
        {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            frame();
            EXPECT_EQ(log->lines, change.frames[i].lines);
            ASSERT_NE(director->getRunningScene(), nullptr);
            EXPECT_EQ(director->getRunningScene()->getName(), change.frames[i].running);
            log->forget();
        }
        frames(2);
        EXPECT_EQ(log->lines, Lines{}) << "nothing after the switches";
        EXPECT_EQ(log->faults, Lines{});
    }
}

// A fade to S runs over A when P is pushed; the fade's exit pops P and S off the stack before its base call, so S,
// still entered, is let go; S's exit-start asks for S again. S keeps its work, runs next, and goes once replaced.
TEST_F(SceneStackTest, ASceneLetGoThatAsksForItselfFromItsExitStartKeepsItsWork)
{
    using Logged = test::Logged<Scene>;
    const std::shared_ptr<test::LifecycleLog> log = std::make_shared<test::LifecycleLog>();
    runFirst(make("A"));
    Logged* s = Logged::create("S", log);
    int steps = 0;
    s->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(0.0f), engine::CallFunc::create([&steps] { ++steps; }), nullptr)));
    auto* fade = test::Logged<TransitionFade>::create("F", log, 0.5f, s);
    ASSERT_NE(fade, nullptr);
    director->pushScene(fade);
    frames(2);
    ASSERT_EQ(director->getRunningScene(), fade);
    ASSERT_TRUE(s->isEntered());

    fade->beforeExit = [this]
    {
        director->popScene();
        director->popScene();
    };
    s->beforeExitStart = [this, s] { director->replaceScene(s); };
    director->pushScene(make("P"));
    frames(2);

    ASSERT_EQ(director->getRunningScene(), s);
    EXPECT_TRUE(s->isRunning());
    EXPECT_EQ(log->of("S").cleanups, 0);
    const int before = steps;
    frames(2);
    EXPECT_GT(steps, before) << "S's action";

    director->replaceScene(make("C"));
    frames(2);
    EXPECT_EQ(log->of("S").cleanups, 1);
    EXPECT_TRUE(log->of("S").destroyed);
    EXPECT_EQ(log->faults, std::vector<std::string>{});
    expectNoFault();
}

} // namespace
