// Transitions that hold transitions: a fade whose incoming scene is a fade, and fades that each take over the one
// still running. Whichever ends first, the last scene runs once all is settled, told its transition finished once;
// every other scene is told its exit started and exits once per enter, is cleaned up once, and goes; a scene a
// running fade still draws stays entered.
#include "engine/core/RefPtr.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/TransitionFade.h"

#include "LifecycleLog.h"
#include "RenderFixture.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

using engine::Scene;
using engine::TransitionFade;
using engine::TransitionScene;

namespace
{

using LoggedScene = test::Logged<Scene>;
using LoggedFade = test::Logged<TransitionFade>;

class TransitionNestingTest : public test::RenderFixture
{
protected:
    LoggedScene* scene(const std::string& name) { return LoggedScene::create(name, log); }
    LoggedFade* fade(const std::string& name, float duration, Scene* incoming)
    {
        LoggedFade* made = LoggedFade::create(name, log, duration, incoming);
        EXPECT_NE(made, nullptr) << name;
        return made;
    }
    /// Runs `first` alone on the stack.
    void runFirst(Scene* first)
    {
        while (director->getSceneStackSize() > 1)
            director->popScene();
        if (director->getSceneStackSize() == 0)
            director->runWithScene(first);
        else
            director->replaceScene(first);
        frame();
        frame();
        ASSERT_EQ(director->getRunningScene(), first);
    }
    std::string runningName() const
    {
        const Scene* running = director->getRunningScene();
        return running ? running->getName() : "none";
    }
    /// One frame, then every scene drawn (the running one and those its transitions hold, at any depth) is
    /// checked to be entered and not cleaned up since.
    void frameDrawingLiveScenes()
    {
        frame();
        std::vector<const Scene*> drawn{director->getRunningScene()};
        for (size_t i = 0; i < drawn.size() && i < 1000; ++i)
        {
            const Scene* shown = drawn[i];
            if (!shown)
                continue;
            if (!shown->isEntered())
                drawnFaults.insert(shown->getName() + " drawn while exited");
            if (log->of(shown->getName()).cleanedUp)
                drawnFaults.insert(shown->getName() + " drawn after its cleanup");
            if (const auto* transition = dynamic_cast<const TransitionScene*>(shown))
            {
                drawn.push_back(transition->getInScene());
                drawn.push_back(transition->getOutScene());
            }
        }
    }
    /// Frames until no transition runs, no switch is pending and input is on, then two more; false when that
    /// takes more than `limit` frames.
    bool settle(int limit)
    {
        int count = 0;
        while (dynamic_cast<TransitionScene*>(director->getRunningScene()) || director->getNextScene() ||
               !director->getEventDispatcher()->isEnabled())
        {
            if (++count > limit)
                return false;
            frameDrawingLiveScenes();
        }
        frameDrawingLiveScenes();
        frameDrawingLiveScenes();
        return true;
    }
    /// `name` was entered as often as it exited, told its exit started once per exit, cleaned up once, and is gone.
    void expectDone(const std::string& name) const
    {
        SCOPED_TRACE(name);
        const test::Lifecycle& done = log->of(name);
        EXPECT_EQ(done.enters, 1);
        EXPECT_EQ(done.exits, 1);
        EXPECT_EQ(done.cleanups, 1);
        EXPECT_TRUE(done.destroyed);
    }

    std::shared_ptr<test::LifecycleLog> log = std::make_shared<test::LifecycleLog>();
    std::set<std::string> drawnFaults;
};

// A fade to a fade made while A ran: the inner fade ends while the outer one runs, or after it.
TEST_F(TransitionNestingTest, AFadeToAFadeHandsOverToTheInnerFadesScene)
{
    struct Nesting
    {
        const char* name;
        float inner;
        float outer;
    };
    for (const Nesting nesting :
         {Nesting{"the inner fade ends first", 0.2f, 0.5f}, Nesting{"the outer fade ends first", 0.5f, 0.2f}})
    {
        SCOPED_TRACE(nesting.name);
        log = std::make_shared<test::LifecycleLog>();
        drawnFaults.clear();
        runFirst(scene("A"));
        LoggedFade* inner = fade("Ti", nesting.inner, scene("B"));
        ASSERT_NE(inner, nullptr);
        LoggedFade* outer = fade("To", nesting.outer, inner);
        ASSERT_NE(outer, nullptr);
        director->replaceScene(outer);

        EXPECT_TRUE(settle(240)) << "still running " << runningName();

        EXPECT_EQ(runningName(), "B");
        EXPECT_EQ(log->of("B").enters, 1);
        EXPECT_EQ(log->of("B").finishes, 1);
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        EXPECT_EQ(log->of("A").exitStarts, 1);
        for (const char* name : {"A", "Ti", "To"})
            expectDone(name);
        EXPECT_EQ(log->faults, std::vector<std::string>{});
        // The outer fade ending first, the inner one still draws A: A stays entered until it ends.
        EXPECT_EQ(drawnFaults, std::set<std::string>{});
    }
}

// Forty fades in a row, each asked for while the last still runs and playing from it: one a frame, or each asked
// for as the scene it brings in enters.
TEST_F(TransitionNestingTest, FadesEachTakingOverTheLastHandOverToTheLastScene)
{
    constexpr int kFades = 40;
    struct Chain
    {
        const char* name;
        bool askedOnEnter;
    };
    for (const Chain chain :
         {Chain{"one fade a frame", false}, Chain{"each scene asks for the next fade as it enters", true}})
    {
        SCOPED_TRACE(chain.name);
        log = std::make_shared<test::LifecycleLog>();
        drawnFaults.clear();
        runFirst(scene("S0"));
        int asked = 0;
        std::function<void()> askNext = [&]
        {
            ++asked;
            LoggedScene* next = scene("S" + std::to_string(asked));
            if (chain.askedOnEnter && asked < kFades)
                next->afterEnter = [&askNext] { askNext(); };
            director->replaceScene(fade("T" + std::to_string(asked), 0.5f, next));
        };
        for (int i = 0; i < kFades && asked < kFades; ++i)
        {
            if (!chain.askedOnEnter || asked == 0)
                askNext();
            frameDrawingLiveScenes();
        }
        ASSERT_EQ(asked, kFades);

        EXPECT_TRUE(settle(300)) << "still running " << runningName();

        const std::string last = "S" + std::to_string(kFades);
        EXPECT_EQ(runningName(), last);
        EXPECT_EQ(log->of(last).enters, 1);
        EXPECT_EQ(log->of(last).finishes, 1);
        for (int k = 0; k < kFades; ++k)
            expectDone("S" + std::to_string(k));
        for (int k = 1; k <= kFades; ++k)
            expectDone("T" + std::to_string(k));
        EXPECT_EQ(log->faults, std::vector<std::string>{});
        EXPECT_EQ(drawnFaults, std::set<std::string>{});
    }
}

// A fade brought back in by a fade that took over a scene which still plays from it: O fades A to B, R takes O
// over to bring in X (a longer fade to D, made while O ran), so X plays from O once R has handed over; then a fade
// back to O. O stays entered while X draws it, so it plays on from A, never from X, and the game ends on B.
TEST_F(TransitionNestingTest, AFadeBackToAFadeStillPlayedFromDoesNotPlayFromItsHolder)
{
    runFirst(scene("A"));
    LoggedFade* o = fade("O", 0.3f, scene("B"));
    ASSERT_NE(o, nullptr);
    director->replaceScene(o);
    frameDrawingLiveScenes();
    frameDrawingLiveScenes();
    ASSERT_EQ(runningName(), "O");
    LoggedFade* x = fade("X", 1.0f, scene("D"));
    ASSERT_NE(x, nullptr);
    LoggedFade* r = fade("R", 0.1f, x);
    ASSERT_NE(r, nullptr);
    director->replaceScene(r);
    for (int i = 0; i < 120 && runningName() != "X"; ++i)
        frameDrawingLiveScenes();
    ASSERT_EQ(runningName(), "X");
    ASSERT_EQ(x->getOutScene(), o);
    EXPECT_TRUE(o->isEntered());

    director->replaceScene(fade("F", 0.2f, o));
    EXPECT_TRUE(settle(240)) << "still running " << runningName();

    EXPECT_EQ(runningName(), "B");
    EXPECT_EQ(log->of("B").enters, 1);
    EXPECT_EQ(log->of("B").finishes, 1);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    for (const char* name : {"A", "D", "R", "X", "F"})
        expectDone(name);
    // Switched to, O exits and enters again.
    EXPECT_EQ(log->of("O").enters, 2);
    EXPECT_EQ(log->of("O").exits, 2);
    EXPECT_EQ(log->of("O").cleanups, 1);
    EXPECT_TRUE(log->of("O").destroyed);
    EXPECT_EQ(log->faults, std::vector<std::string>{});
    EXPECT_EQ(drawnFaults, std::set<std::string>{});
}

// A transition asked to play from a scene that holds it, down its transitions' scenes, plays from an empty scene;
// the scene it played from before departs.
TEST_F(TransitionNestingTest, ATransitionNeverPlaysFromASceneThatHoldsIt)
{
    runFirst(scene("A"));
    LoggedFade* inner = fade("Ti", 0.2f, scene("B"));
    ASSERT_NE(inner, nullptr);
    LoggedFade* middle = fade("Tm", 0.2f, inner);
    ASSERT_NE(middle, nullptr);
    LoggedFade* outer = fade("To", 0.2f, middle);
    ASSERT_NE(outer, nullptr);
    const engine::RefPtr<Scene> keep(outer);

    for (Scene* holder : std::initializer_list<Scene*>{middle, outer})
    {
        SCOPED_TRACE(holder->getName());
        inner->playFrom(holder);
        ASSERT_NE(inner->getOutScene(), nullptr);
        EXPECT_NE(inner->getOutScene(), holder);
        EXPECT_EQ(inner->getOutScene()->getName(), "");
        EXPECT_EQ(inner->getOutScene()->getParent(), nullptr);
    }
    // A scene that does not hold it is played from.
    LoggedScene* other = scene("C");
    inner->playFrom(other);
    EXPECT_EQ(inner->getOutScene(), other);
    frameDrawingLiveScenes();
    EXPECT_EQ(runningName(), "A");
    EXPECT_EQ(log->faults, std::vector<std::string>{});
}

} // namespace
