// Random games that change scenes while scenes change: replaces, pushes, pops and pops of several levels, bare or
// in fades of random length, asked between frames, from actions, timers, queued functions and notices (before and
// after the base call), several a frame and during fades. After every frame the Director is checked against a
// plain model of the stack:
// - the stack is the one the requests make (a fade's place holds the fade, or its incoming scene once it ended or
//   was left early), and once the requests stop and the fades end, its top runs, entered and working;
// - every scene and fade hears enter, exit and transition-finished alternately, at most once per enter, and its
//   exit-start only while entered; only the running scene and the scenes its transitions hold are entered, and
//   input is on unless a transition runs;
// - a scene with a part left (on the stack, coming in with a fade on the stack, or held by the running
//   transition) keeps its timers; one without has exited and is cleaned up exactly once;
// - once the Director ends and the game lets go, every scene and fade is gone.
#include "engine/core/Log.h"
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/Sequence.h"

#include "SceneFixture.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <new>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using engine::Director;
using engine::RefPtr;
using engine::Scene;
using engine::TransitionFade;
using engine::TransitionScene;

namespace
{

class SceneModel;

enum class SceneNotice
{
    Enter,
    Exit,
    Finish,
    ExitStart,
    Cleanup,
};
constexpr int kSceneNotices = 5;

const char* noticeName(SceneNotice notice)
{
    const char* const names[] = {"enter", "exit", "finish", "exit-start", "cleanup"};
    return names[static_cast<int>(notice)];
}

enum class Ask
{
    Replace,
    Push,
    Pop,
    PopToDepth,
};

/// A change the game asks for; its target is chosen when it is asked.
struct Request
{
    Ask ask = Ask::Replace;
    int from = -1; // who asks, for the trace
    std::string channel;
};

/// A scene or a fade of the game: checks its notices against their order and runs the requests hooked on them.
template <class Base> class SceneProbe : public Base
{
public:
    SceneProbe(SceneModel* model, int id) : m_model(model), m_id(id) {}
    ~SceneProbe() override;
    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void update(float delta) override;
    /// Its timer: ticks while it runs, stops once it is cleaned up.
    void tick(float) {}
    /// Runs the requests its one-shot timers carry.
    void fire(float);

private:
    template <class Call> void around(SceneNotice notice, Call base);

    SceneModel* m_model;
    int m_id;
};

using ModelScene = SceneProbe<Scene>;
using ModelFade = SceneProbe<TransitionFade>;

struct SceneRecord
{
    RefPtr<Scene> hold; // the game keeps every scene until the end, so that the checks can read it
    bool fade = false;
    int in = -1; // a fade's incoming scene
    bool handed = false;
    bool alive = true;
    bool entered = false;
    bool finished = false;
    int cleanups = 0;      // since it was last given its timer
    bool cleaning = false; // its cleanup has yet to reach its base call
    int ticks = 0;
    int hook[kSceneNotices] = {-1, -1, -1, -1, -1}; // a request run by its next notice of that kind
    bool hookBefore[kSceneNotices] = {};
    std::deque<int> timed; // requests its one-shot timers carry
};

class SceneModel
{
public:
    SceneModel(Director* director, uint32_t seed) : m_director(director), m_random(seed)
    {
        // Nothing here is looked at: the frames are updated and visited, and drawn by nobody.
        m_director->setDrawFilter([] { return false; });
    }
    // The scenes let go here still tell the model of their end.
    ~SceneModel()
    {
        for (SceneRecord& r : m_records)
            r.hold = nullptr;
    }

    /// `frames` frames of asking; then, unless `endEarly`, the frames that end the fades, and the game moves on
    /// to a scene of its own. Ended early, the game stops where it is, for the Director to end.
    std::string run(int frames, bool endEarly)
    {
        const test::LogCapture log;
        const int first = makeScene();
        m_records[static_cast<size_t>(first)].handed = true;
        m_stack.push_back(first);
        if (m_director->getSceneStackSize() == 0)
            m_director->runWithScene(scene(first));
        else
            m_director->replaceScene(scene(first));
        step();
        for (int i = 0; i < frames && m_failure.empty(); ++i)
        {
            const int asks = pick(4);
            for (int k = 0; k < asks; ++k)
                askSomehow();
            step();
        }
        // The game stops asking; the fades end and the top runs.
        m_quiet = true;
        for (int i = 0; i < 200 && m_failure.empty() && !endEarly && !settled(); ++i)
            step();
        if (m_failure.empty() && !endEarly)
            checkSettled();
        if (m_failure.empty() && !endEarly)
        {
            while (m_director->getSceneStackSize() > 1)
                m_director->popScene();
            // A scene the model does not know: the frames are not checked against it.
            m_director->replaceScene(Scene::create());
            m_leaving = true;
            step();
            step();
        }
        if (m_failure.empty() && !log.problems().empty())
            fail("a warning was logged: " + log.problems().front());
        return m_failure.empty() ? "" : m_failure + "\n" + m_trace.str();
    }

    /// Once the game has moved on, or the Director has ended: the game lets go of everything it held, and
    /// nothing may be left.
    std::string checkGone()
    {
        for (SceneRecord& r : m_records)
            r.hold = nullptr;
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        for (size_t i = 0; i < m_records.size(); ++i)
        {
            if (m_records[i].alive)
                return name(static_cast<int>(i)) + " outlived the Director\n" + m_trace.str();
        }
        return "";
    }

    void destroyed(int id) { m_records[static_cast<size_t>(id)].alive = false; }

    void notice(int id, SceneNotice notice)
    {
        SceneRecord& r = m_records[static_cast<size_t>(id)];
        m_trace << "    " << noticeName(notice) << " " << name(id) << "\n";
        switch (notice)
        {
        case SceneNotice::Enter:
            if (r.entered)
                fail(name(id) + " entered twice");
            r.entered = true;
            r.finished = false;
            break;
        case SceneNotice::Exit:
            if (!r.entered)
                fail(name(id) + " exited while exited");
            r.entered = false;
            break;
        case SceneNotice::Finish:
            if (!r.entered)
                fail(name(id) + " told its transition finished while exited");
            else if (r.finished)
                fail(name(id) + " told its transition finished twice in one enter");
            r.finished = true;
            break;
        case SceneNotice::ExitStart:
            if (!r.entered)
                fail(name(id) + " told its exit started while exited");
            break;
        case SceneNotice::Cleanup:
            ++r.cleanups;
            r.cleaning = true;
            break;
        default:
            break;
        }
    }

    void hook(int id, SceneNotice notice, bool before)
    {
        SceneRecord& r = m_records[static_cast<size_t>(id)];
        if (r.hook[static_cast<int>(notice)] < 0 || r.hookBefore[static_cast<int>(notice)] != before)
            return;
        const int request = r.hook[static_cast<int>(notice)];
        r.hook[static_cast<int>(notice)] = -1;
        execute(request);
    }

    void based(int id) { m_records[static_cast<size_t>(id)].cleaning = false; }

    void ticked(int id) { ++m_records[static_cast<size_t>(id)].ticks; }

    void fired(int id)
    {
        SceneRecord& r = m_records[static_cast<size_t>(id)];
        if (r.timed.empty())
            return;
        const int request = r.timed.front();
        r.timed.pop_front();
        execute(request);
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(int percent) { return pick(100) < percent; }

    Scene* scene(int id) const { return m_records[static_cast<size_t>(id)].hold.get(); }
    std::string name(int id) const
    {
        return (m_records[static_cast<size_t>(id)].fade ? "F" : "S") + std::to_string(id);
    }
    int idOf(const Scene* s) const
    {
        for (size_t i = 0; i < m_records.size(); ++i)
        {
            if (m_records[i].hold.get() == s)
                return static_cast<int>(i);
        }
        return -1;
    }

    void fail(const std::string& what)
    {
        if (m_failure.empty())
            m_failure = what;
    }

    int makeScene()
    {
        const int id = static_cast<int>(m_records.size());
        auto* probe = new (std::nothrow) ModelScene(this, id);
        probe->init();
        SceneRecord r;
        r.hold = RefPtr<Scene>::adopt(probe);
        m_records.push_back(r);
        arm(id);
        return id;
    }

    /// Gives the scene its work again: a per-frame update, a repeating action and a timer.
    void arm(int id)
    {
        auto* probe = static_cast<ModelScene*>(scene(id));
        m_records[static_cast<size_t>(id)].cleanups = 0;
        probe->scheduleUpdate();
        probe->schedule(static_cast<engine::SEL_SCHEDULE>(&ModelScene::tick), 0.0f);
        probe->runAction(engine::RepeatForever::create(engine::DelayTime::create(0.05f)));
    }

    bool hasTimer(int id) const
    {
        return m_director->getScheduler()->isScheduled(static_cast<engine::SEL_SCHEDULE>(&ModelScene::tick), scene(id));
    }

    int makeFade(int in)
    {
        const int id = static_cast<int>(m_records.size());
        const float durations[] = {0.02f, 0.05f, 0.1f, 0.2f, 0.5f};
        auto* probe = new (std::nothrow) ModelFade(this, id);
        if (!probe->initWithDuration(durations[pick(5)], scene(in), engine::Color3B::BLACK))
        {
            delete probe;
            return -1;
        }
        SceneRecord r;
        r.hold = RefPtr<Scene>::adopt(probe);
        r.fade = true;
        r.in = in;
        m_records.push_back(r);
        return id;
    }

    // --- asking ---------------------------------------------------------------

    void askSomehow()
    {
        const int id = static_cast<int>(m_requests.size());
        Request request;
        const int ask = pick(10);
        request.ask = ask < 4 ? Ask::Replace : ask < 7 ? Ask::Push : ask < 9 ? Ask::Pop : Ask::PopToDepth;
        int holder = someHanded();
        request.from = holder;
        const int channel = pick(5);
        // Actions and timers are given to a scene that still has a part, as a game gives them to what it shows:
        // one given to a scene let go would hold it for good.
        if (channel == 1 || channel == 2)
        {
            const std::set<int> parts = kept();
            std::vector<int> withPart(parts.begin(), parts.end());
            holder = withPart[static_cast<size_t>(pick(static_cast<int>(withPart.size())))];
            request.from = holder;
        }
        switch (channel)
        {
        case 0:
            request.channel = "between frames";
            m_requests.push_back(request);
            execute(id);
            return;
        case 1:
        {
            request.channel = "an action";
            m_requests.push_back(request);
            scene(holder)->runAction(
                engine::Sequence::create(engine::DelayTime::create(0.01f * static_cast<float>(pick(20))),
                                         engine::CallFunc::create([this, id] { execute(id); }), nullptr));
            return;
        }
        case 2:
        {
            if (m_records[static_cast<size_t>(holder)].fade)
                break;
            request.channel = "a timer";
            m_requests.push_back(request);
            m_records[static_cast<size_t>(holder)].timed.push_back(id);
            scene(holder)->scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&ModelScene::fire),
                                        0.01f * static_cast<float>(pick(20)));
            return;
        }
        case 3:
            request.channel = "a queued function";
            m_requests.push_back(request);
            m_director->getScheduler()->performFunctionInEngineThread([this, id] { execute(id); });
            return;
        default:
            break;
        }
        const auto notice = static_cast<SceneNotice>(pick(kSceneNotices));
        const bool before = chance(50);
        request.channel = std::string("the ") + noticeName(notice) + (before ? " before" : " after") + " the base call";
        m_requests.push_back(request);
        SceneRecord& r = m_records[static_cast<size_t>(holder)];
        r.hook[static_cast<int>(notice)] = id;
        r.hookBefore[static_cast<int>(notice)] = before;
    }

    int someHanded()
    {
        std::vector<int> handed;
        for (size_t i = 0; i < m_records.size(); ++i)
        {
            if (m_records[i].handed)
                handed.push_back(static_cast<int>(i));
        }
        return handed[static_cast<size_t>(pick(static_cast<int>(handed.size())))];
    }

    /// What a push or replace asks for: mostly a new scene, sometimes one the game has had, bare or faded to.
    int target()
    {
        int plain = -1;
        if (chance(75))
        {
            plain = makeScene();
        }
        else
        {
            // Not one whose cleanup is under way: its base call would stop the work given back.
            std::vector<int> known;
            for (size_t i = 0; i < m_records.size(); ++i)
            {
                if (!m_records[i].fade && m_records[i].handed && !m_records[i].cleaning)
                    known.push_back(static_cast<int>(i));
            }
            if (known.empty())
                known.push_back(makeScene());
            plain = known[static_cast<size_t>(pick(static_cast<int>(known.size())))];
            // Back from a cleanup, it is given its work again, as a game that reuses a scene would.
            if (!hasTimer(plain))
                arm(plain);
        }
        m_records[static_cast<size_t>(plain)].handed = true;
        // A fade to the running scene is refused: a game fades only to another.
        if (chance(35) && scene(plain) != m_director->getRunningScene())
        {
            const int fade = makeFade(plain);
            if (fade >= 0)
            {
                m_records[static_cast<size_t>(fade)].handed = true;
                return fade;
            }
        }
        return plain;
    }

    void execute(int id)
    {
        if (m_quiet || !m_failure.empty())
            return;
        const Request& request = m_requests[static_cast<size_t>(id)];
        resolve();
        const auto size = static_cast<int>(m_stack.size());
        switch (request.ask)
        {
        case Ask::Replace:
        {
            const int next = target();
            m_trace << "  replace with " << describe(next) << ", from " << request.channel << " of "
                    << name(request.from) << "\n";
            if (m_stack.back() != next)
                m_stack.back() = next;
            m_director->replaceScene(scene(next));
            break;
        }
        case Ask::Push:
        {
            const int next = target();
            m_trace << "  push " << describe(next) << ", from " << request.channel << " of " << name(request.from)
                    << "\n";
            m_stack.push_back(next);
            m_director->pushScene(scene(next));
            break;
        }
        case Ask::Pop:
            // The game never pops its last scene.
            if (size < 2)
                return;
            m_trace << "  pop, from " << request.channel << " of " << name(request.from) << "\n";
            m_stack.pop_back();
            m_director->popScene();
            break;
        case Ask::PopToDepth:
        {
            if (size < 2)
                return;
            const int depth = 1 + pick(size - 1);
            m_trace << "  pop to depth " << depth << ", from " << request.channel << " of " << name(request.from)
                    << "\n";
            while (static_cast<int>(m_stack.size()) > depth)
            {
                m_stack.pop_back();
                m_director->popScene();
            }
            break;
        }
        }
        checkStack();
    }

    std::string describe(int id) const
    {
        const SceneRecord& r = m_records[static_cast<size_t>(id)];
        return r.fade ? name(id) + " (a fade to " + name(r.in) + ")" : name(id);
    }

    // --- checking -------------------------------------------------------------

    /// A fade's place on the stack holds its incoming scene once the fade ended or was left early.
    void resolve()
    {
        const std::vector<Scene*> actual = m_directorStack();
        if (actual.size() != m_stack.size())
            return;
        for (size_t i = 0; i < actual.size(); ++i)
        {
            const SceneRecord& r = m_records[static_cast<size_t>(m_stack[i])];
            if (r.fade && actual[i] == scene(r.in))
                m_stack[i] = r.in;
        }
    }

    void checkStack()
    {
        resolve();
        const std::vector<Scene*> actual = m_directorStack();
        std::ostringstream expected;
        std::ostringstream seen;
        bool same = actual.size() == m_stack.size();
        for (size_t i = 0; i < m_stack.size(); ++i)
            expected << " " << name(m_stack[i]);
        for (size_t i = 0; i < actual.size(); ++i)
        {
            const int id = idOf(actual[i]);
            seen << " " << (id >= 0 ? name(id) : "?");
            same = same && id == m_stack[i];
        }
        if (!same)
            fail("the stack is" + seen.str() + ", the requests made it" + expected.str());
    }

    /// The running scene and every scene its transitions hold, down the chain.
    std::set<int> held() const
    {
        std::set<int> ids;
        std::vector<const Scene*> todo{m_director->getRunningScene()};
        while (!todo.empty())
        {
            const Scene* s = todo.back();
            todo.pop_back();
            if (!s || !ids.insert(idOf(s)).second)
                continue;
            if (const auto* transition = dynamic_cast<const TransitionScene*>(s))
            {
                todo.push_back(transition->getInScene());
                todo.push_back(transition->getOutScene());
            }
        }
        return ids;
    }

    void step()
    {
        m_trace << "frame " << ++m_frame << "\n";
        engine::Clock::advance(1.0 / 60.0);
        m_director->mainLoop();
        if (m_failure.empty() && !m_leaving)
            checkFrame();
    }

    /// The scenes with a part left: on the stack, coming in with a fade there, or held by the running transition.
    std::set<int> kept() const
    {
        std::set<int> ids = held();
        for (Scene* s : m_directorStack())
        {
            const int id = idOf(s);
            ids.insert(id);
            if (m_records[static_cast<size_t>(id)].fade)
                ids.insert(m_records[static_cast<size_t>(id)].in);
        }
        return ids;
    }

    void checkFrame()
    {
        checkStack();
        const std::set<int> inPlay = held();
        const std::set<int> parts = kept();
        Scene* running = m_director->getRunningScene();
        if (running && !m_records[static_cast<size_t>(idOf(running))].entered)
            fail(name(idOf(running)) + " runs but is not entered");
        if (!dynamic_cast<TransitionScene*>(running) && !m_director->getEventDispatcher()->isEnabled())
            fail("input is off with no transition running");
        for (size_t i = 0; i < m_records.size() && m_failure.empty(); ++i)
        {
            const SceneRecord& r = m_records[i];
            const int id = static_cast<int>(i);
            if (!r.handed)
                continue;
            if (r.entered && inPlay.count(id) == 0)
                fail(name(id) + " is entered but neither runs nor is held by the running transition");
            if (parts.count(id) > 0)
            {
                if (!r.fade && !hasTimer(id))
                    fail(name(id) + " still has a part but lost its timer");
                continue;
            }
            if (r.entered)
                fail(name(id) + " has no part left but is entered");
            else if (r.cleanups != 1)
                fail(name(id) + " has no part left and was cleaned up " + std::to_string(r.cleanups) + " times");
            else if (!r.fade && hasTimer(id))
                fail(name(id) + " has no part left but keeps its timer");
        }
    }

    bool settled() const
    {
        Scene* running = m_director->getRunningScene();
        return !m_director->getNextScene() && running && !dynamic_cast<TransitionScene*>(running);
    }

    void checkSettled()
    {
        if (!settled())
        {
            fail("the fades never ended");
            return;
        }
        const int top = idOf(m_director->getRunningScene());
        resolve();
        if (m_stack.back() != top)
            fail(name(top) + " runs, the requests put " + name(m_stack.back()) + " on top");
        const SceneRecord& r = m_records[static_cast<size_t>(top)];
        if (!r.entered || !r.finished)
            fail(name(top) + " runs but is not entered and finished");
        const int ticks = r.ticks;
        step();
        step();
        if (m_records[static_cast<size_t>(top)].ticks != ticks + 2)
            fail(name(top) + " runs but its update does not tick");
    }

    std::vector<Scene*> m_directorStack() const
    {
        std::vector<Scene*> scenes;
        for (const RefPtr<Scene>& s : m_director->getSceneStack())
            scenes.push_back(s.get());
        return scenes;
    }

    Director* m_director;
    std::mt19937 m_random;
    std::vector<SceneRecord> m_records;
    std::vector<Request> m_requests;
    std::vector<int> m_stack; // the plain model: ids, bottom first
    bool m_quiet = false;
    bool m_leaving = false;
    int m_frame = 0;
    std::string m_failure;
    std::ostringstream m_trace;
};

template <class Base> SceneProbe<Base>::~SceneProbe()
{
    m_model->destroyed(m_id);
}

template <class Base> template <class Call> void SceneProbe<Base>::around(SceneNotice notice, Call base)
{
    // The game holds every scene: the base call drops nothing the hooks after it use.
    m_model->notice(m_id, notice);
    m_model->hook(m_id, notice, true);
    base();
    m_model->based(m_id);
    m_model->hook(m_id, notice, false);
}

template <class Base> void SceneProbe<Base>::onEnter()
{
    around(SceneNotice::Enter, [this] { Base::onEnter(); });
}

template <class Base> void SceneProbe<Base>::onExit()
{
    around(SceneNotice::Exit, [this] { Base::onExit(); });
}

template <class Base> void SceneProbe<Base>::onEnterTransitionDidFinish()
{
    around(SceneNotice::Finish, [this] { Base::onEnterTransitionDidFinish(); });
}

template <class Base> void SceneProbe<Base>::onExitTransitionDidStart()
{
    around(SceneNotice::ExitStart, [this] { Base::onExitTransitionDidStart(); });
}

template <class Base> void SceneProbe<Base>::cleanup()
{
    around(SceneNotice::Cleanup, [this] { Base::cleanup(); });
}

template <class Base> void SceneProbe<Base>::update(float delta)
{
    m_model->ticked(m_id);
    Base::update(delta);
}

template <class Base> void SceneProbe<Base>::fire(float)
{
    m_model->fired(m_id);
}

class SceneChangeModelTest : public test::SceneFixture
{
};

// A few seconds under the sanitizers; SCENE_MODEL_SEEDS=N runs more (from SCENE_MODEL_FIRST, 1 by default). A
// failure prints the frames that led there.
// One game in four ends the Director in its midst; the others move on to a scene of their own.
TEST_F(SceneChangeModelTest, RandomChangesKeepTheStack)
{
    int seeds = 300;
    if (const char* more = std::getenv("SCENE_MODEL_SEEDS"))
        seeds = std::atoi(more);
    int first = 1;
    if (const char* from = std::getenv("SCENE_MODEL_FIRST"))
        first = std::atoi(from);
    for (int seed = first; seed < first + seeds; ++seed)
    {
        SceneModel model(director, static_cast<uint32_t>(seed));
        const bool endEarly = seed % 4 == 0;
        std::string failure = model.run(60, endEarly);
        // Ended and purged (and always after a failure, before the model goes), the Director lets go of
        // everything; a fresh one serves the next seed.
        if (endEarly || !failure.empty())
        {
            director->end();
            director->mainLoop();
            director = Director::getInstance();
            director->getEventDispatcher()->setEnabled(true);
        }
        if (failure.empty())
            failure = model.checkGone();
        ASSERT_EQ(failure, "") << "seed " << seed;
    }
}

} // namespace
