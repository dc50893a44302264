// Random games that change scenes while scenes change: replaces, pushes, pops and pops of several levels, bare or
// in fades of random length (some of them fades of fades), asked between frames, from actions, timers, queued
// functions and notices (before and after the base call), several a frame and during fades; some games ask a fade
// every frame for 40 frames and more, each taking over the last. After every frame the Director is checked against
// a plain model of the stack:
// - the stack is the one the requests make (a fade's place holds the fade, or down its incoming fades once it
//   ended or was left early), and once the requests stop and the fades end, its innermost scene runs, entered and
//   working;
// - every scene and fade hears enter, exit and transition-finished alternately, and its exit-start and
//   transition-finished at most once per enter and only while entered; only the running scene and the scenes its
//   transitions hold are entered (all that a transition the Director started holds, down the transitions it took
//   over), no transition holds itself, and input is on unless a transition runs;
// - on a switch with no transition starting or ending, the running scene is the scene left while it hears its
//   exit-start, exit and cleanup, the scene switched to while it hears its enter and transition-finished, and a
//   change asked meanwhile waits for the next switch;
// - each scene's component hears its enter and exit alternately, starting with an exit when it joined while the
//   scene was entered;
// - a scene with a part left (on the stack, coming in with a fade there, or held by the running transition) keeps
//   its timers; one without has exited and is cleaned up exactly once, work given to it afterwards bringing it
//   back neither to the stack nor to an enter, nor having it cleaned again;
// - once the Director ends (asked for more scenes by the notices of its end, which it never enters) and the game
//   lets go, every scene and fade is gone, work given to scenes let go or not.
#include "engine/core/Log.h"
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Component.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/Sequence.h"

#include "SceneFixture.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <new>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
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
    bool chain = false; // a fade to a new scene, taking over the running fade
};

/// When a scene's component joins it.
enum class Join
{
    Made,
    BetweenFrames, // the first time it is entered between frames
    AfterEnter,    // from its enter, after the base call
    AfterFinish,   // from its transition-finished, after the base call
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
    /// The timer given to it after it was let go.
    void late(float) {}

private:
    template <class Call> void around(SceneNotice notice, Call base);

    SceneModel* m_model;
    int m_id;
};

using ModelScene = SceneProbe<Scene>;
using ModelFade = SceneProbe<TransitionFade>;

/// A scene's component: tells the model its owner's enter and exit as it hears them.
class ModelComponent : public engine::Component
{
public:
    ModelComponent(SceneModel* model, int id) : m_model(model), m_id(id) {}
    void onEnter() override;
    void onExit() override;

private:
    SceneModel* m_model;
    int m_id;
};

struct SceneRecord
{
    RefPtr<Scene> hold; // the game keeps every scene until the end, so that the checks can read it
    bool fade = false;
    int in = -1; // a fade's incoming scene (a fade, for a fade of a fade)
    bool handed = false;
    bool alive = true;
    bool entered = false;
    bool finished = false;
    bool exitStarted = false;
    int cleanups = 0;      // since it was last given its timer
    bool cleaning = false; // its cleanup has yet to reach its base call
    int ticks = 0;
    int hook[kSceneNotices] = {-1, -1, -1, -1, -1}; // a request run by its next notice of that kind
    bool hookBefore[kSceneNotices] = {};
    std::deque<int> timed; // requests its one-shot timers carry
    // A fade that another one brought in: its outgoing scene is the one running when it was made, which the
    // other one may have played from and let go, so it does not count as held by it.
    bool broughtIn = false;
    Join join = Join::Made;
    bool component = false; // its component joined
    bool componentEntered = false;
    bool joinedEntered = false; // its component joined while it was entered
    int componentNotices = 0;
    bool late = false; // given work after it was let go, and no part since
    bool askedInEnd = false;
};

class SceneModel
{
public:
    // The choices that older seeds stand for come from `m_random`, in their order, so that a seed keeps asking
    // the same; the ones added since come from `m_more`.
    SceneModel(Director* director, uint32_t seed) : m_director(director), m_random(seed), m_more(seed ^ 0x5eedc0deu)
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
        m_endEarly = endEarly;
        // One game in ten plays a take-over chain; one that ends early may end in its midst.
        int chainAt = -1;
        if (moreChance(10))
        {
            m_chainLength = 40 + more(6);
            chainAt = endEarly && moreChance(50) ? frames : more(frames / 2);
        }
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
            if (i == chainAt)
                playChain();
            const int asks = pick(4);
            for (int k = 0; k < asks; ++k)
                askSomehow();
            giveLateWork();
            step();
        }
        if (chainAt == frames && m_failure.empty())
            playChain();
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

    /// Ends the Director. With `asks`, the notices of the scenes it lets go ask for more scenes, which it lets go
    /// unentered. The scenes given work after they were let go are not cleaned up again.
    std::string end(bool asks)
    {
        const test::LogCapture log;
        const bool checks = m_failure.empty();
        if (asks && checks)
        {
            m_ending = true;
            m_trace << "the Director ends\n";
            hookEnd();
        }
        m_director->end();
        m_director->mainLoop();
        m_ending = false;
        if (!checks)
            return "";
        for (size_t i = 0; i < m_records.size(); ++i)
        {
            const SceneRecord& r = m_records[i];
            if (r.late && r.cleanups != 1)
            {
                fail(name(static_cast<int>(i)) + ", given work after it was let go, was cleaned up " +
                     std::to_string(r.cleanups) + " times by the Director's end");
            }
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
            const SceneRecord& r = m_records[i];
            if (!r.alive)
                continue;
            const std::string what = r.askedInEnd ? ", asked for during the Director's end,"
                                     : r.late     ? ", given work after it was let go,"
                                                  : "";
            return name(static_cast<int>(i)) + what + " outlived the Director\n" + m_trace.str();
        }
        return "";
    }

    void destroyed(int id) { record(id).alive = false; }

    void notice(int id, SceneNotice notice)
    {
        SceneRecord& r = record(id);
        m_trace << "    " << noticeName(notice) << " " << name(id) << "\n";
        checkRunning(id, notice);
        switch (notice)
        {
        case SceneNotice::Enter:
            if (r.entered)
                fail(name(id) + " entered twice");
            else if (m_ending)
                fail(name(id) + (r.askedInEnd ? ", asked for during the Director's end," : "") +
                     " entered during the Director's end");
            r.entered = true;
            r.finished = false;
            r.exitStarted = false;
            if (r.fade)
            {
                r.broughtIn = std::any_of(m_records.begin(), m_records.end(),
                                          [id](const SceneRecord& other)
                                          { return other.fade && other.entered && other.in == id; });
                checkNoCycle(id);
            }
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
            else if (r.exitStarted)
                fail(name(id) + " told its exit started twice in one enter");
            r.exitStarted = true;
            break;
        case SceneNotice::Cleanup:
            ++r.cleanups;
            r.cleaning = true;
            break;
        default:
            break;
        }
    }

    /// A transition that starts may not hold itself, through the scenes it plays from or brings in: it would
    /// draw itself for ever. Hidden then, it is not drawn, and the failure ends the game.
    void checkNoCycle(int id)
    {
        std::set<const Scene*> seen;
        std::vector<const Scene*> todo{scene(id)};
        while (!todo.empty())
        {
            const auto* transition = dynamic_cast<const TransitionScene*>(todo.back());
            todo.pop_back();
            if (!transition || !seen.insert(transition).second)
                continue;
            for (const Scene* s : {transition->getInScene(), transition->getOutScene()})
            {
                if (s != scene(id))
                {
                    todo.push_back(s);
                    continue;
                }
                fail(name(id) + " starts holding itself through " + nameOf(transition) +
                     ": it would draw itself for ever");
                scene(id)->setVisible(false);
                return;
            }
        }
    }

    void hook(int id, SceneNotice notice, bool before)
    {
        SceneRecord& r = record(id);
        if (r.hook[static_cast<int>(notice)] < 0 || r.hookBefore[static_cast<int>(notice)] != before)
            return;
        const int request = r.hook[static_cast<int>(notice)];
        r.hook[static_cast<int>(notice)] = -1;
        execute(request);
    }

    /// A notice reached its base call's end.
    void based(int id, SceneNotice notice)
    {
        SceneRecord& r = record(id);
        r.cleaning = false;
        if (!r.component && r.entered &&
            ((notice == SceneNotice::Enter && r.join == Join::AfterEnter) ||
             (notice == SceneNotice::Finish && r.join == Join::AfterFinish)))
            joinComponent(id);
    }

    void componentNotice(int id, bool enter)
    {
        SceneRecord& r = record(id);
        m_trace << "    component of " << name(id) << (enter ? " enters" : " exits") << "\n";
        const bool first = r.componentNotices++ == 0;
        const std::string owner = name(id);
        if (enter && r.componentEntered)
        {
            fail(owner + "'s component heard an enter twice" +
                 (first ? ": it joined while " + owner + " was entered, and hears an exit first" : ""));
        }
        else if (enter && !r.entered)
            fail(owner + "'s component heard an enter while " + owner + " is exited");
        else if (!enter && !r.componentEntered)
            fail(owner + "'s component heard an exit while exited");
        else if (!enter && r.entered)
            fail(owner + "'s component heard an exit while " + owner + " is entered");
        r.componentEntered = enter;
    }

    void ticked(int id) { ++record(id).ticks; }

    void fired(int id)
    {
        SceneRecord& r = record(id);
        if (r.timed.empty())
            return;
        const int request = r.timed.front();
        r.timed.pop_front();
        execute(request);
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(int percent) { return pick(100) < percent; }
    int more(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_more); }
    bool moreChance(int percent) { return more(100) < percent; }

    SceneRecord& record(int id) { return m_records[static_cast<size_t>(id)]; }
    const SceneRecord& record(int id) const { return m_records[static_cast<size_t>(id)]; }
    Scene* scene(int id) const { return record(id).hold.get(); }
    std::string name(int id) const
    {
        if (id < 0)
            return "nothing";
        return (record(id).fade ? "F" : "S") + std::to_string(id);
    }
    int idOf(const Scene* s) const
    {
        const auto found = m_ids.find(s);
        return found == m_ids.end() ? -1 : found->second;
    }
    std::string nameOf(const Scene* s) const
    {
        return !s || idOf(s) >= 0 ? name(idOf(s)) : "a scene the game did not make";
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
        m_ids.emplace(probe, id);
        arm(id);
        giveComponent(id);
        return id;
    }

    /// Gives the scene its work again: a per-frame update, a repeating action and a timer.
    void arm(int id)
    {
        auto* probe = static_cast<ModelScene*>(scene(id));
        record(id).cleanups = 0;
        record(id).late = false;
        probe->scheduleUpdate();
        probe->schedule(static_cast<engine::SEL_SCHEDULE>(&ModelScene::tick), 0.0f);
        probe->runAction(engine::RepeatForever::create(engine::DelayTime::create(0.05f)));
    }

    bool hasTimer(int id) const
    {
        return m_director->getScheduler()->isScheduled(static_cast<engine::SEL_SCHEDULE>(&ModelScene::tick), scene(id));
    }

    /// A fade to `in` of the `length`th duration.
    int makeFade(int in, int length)
    {
        const int id = static_cast<int>(m_records.size());
        const float durations[] = {0.02f, 0.05f, 0.1f, 0.2f, 0.5f};
        auto* probe = new (std::nothrow) ModelFade(this, id);
        if (!probe->initWithDuration(durations[length], scene(in), engine::Color3B::BLACK))
        {
            delete probe;
            return -1;
        }
        SceneRecord r;
        r.hold = RefPtr<Scene>::adopt(probe);
        r.fade = true;
        r.in = in;
        m_records.push_back(r);
        m_ids.emplace(probe, id);
        giveComponent(id);
        return id;
    }

    /// Its component joins now, or once it is entered.
    void giveComponent(int id)
    {
        const int when = more(5);
        record(id).join = when < 2 ? Join::Made : static_cast<Join>(when - 1);
        if (record(id).join == Join::Made)
            joinComponent(id);
    }

    void joinComponent(int id)
    {
        SceneRecord& r = record(id);
        r.component = true;
        r.componentEntered = r.entered;
        r.joinedEntered = r.entered;
        m_trace << "  a component joins " << name(id) << (r.entered ? ", entered" : "") << "\n";
        const auto component = RefPtr<ModelComponent>::adopt(new (std::nothrow) ModelComponent(this, id));
        component->init();
        component->setName("model");
        scene(id)->addComponent(component.get());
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
        // Actions and timers are given to a scene that still has a part, as a game gives them to what it shows
        // (not to a scene let go that a fade another one brought in still plays from).
        if (channel == 1 || channel == 2)
        {
            const std::set<int> parts = kept(true);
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
            if (record(holder).fade)
                break;
            request.channel = "a timer";
            m_requests.push_back(request);
            record(holder).timed.push_back(id);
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
        SceneRecord& r = record(holder);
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

    /// What a push or replace asks for: mostly a new scene, sometimes one the game has had, bare or faded to,
    /// and sometimes faded to through a fade or two more.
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
        record(plain).handed = true;
        // A fade to the running scene is refused: a game fades only to another (nor to the one a switch without
        // a transition brings in, from the notices of the scene it leaves).
        if (chance(35) && scene(plain) != m_director->getRunningScene() && plain != m_switchTo)
        {
            int fade = makeFade(plain, pick(5));
            for (int depth = 0; fade >= 0 && depth < 2 && moreChance(depth == 0 ? 30 : 25); ++depth)
            {
                const int outer = makeFade(fade, more(5));
                if (outer < 0)
                    break;
                record(fade).handed = true;
                fade = outer;
            }
            if (fade >= 0)
            {
                record(fade).handed = true;
                return fade;
            }
        }
        return plain;
    }

    /// A fade, to a new scene, of a length that outlasts a frame.
    int chainTarget()
    {
        const int plain = makeScene();
        record(plain).handed = true;
        const int fade = makeFade(plain, 1 + more(4));
        record(fade).handed = true;
        return fade;
    }

    std::string origin(const Request& request) const
    {
        return request.from < 0 ? request.channel : request.channel + " of " + name(request.from);
    }

    void execute(int id)
    {
        if ((m_quiet && !m_ending) || !m_failure.empty())
            return;
        const Request& request = m_requests[static_cast<size_t>(id)];
        // A take-over chain runs alone.
        if (m_chaining && !request.chain)
            return;
        if (m_ending)
        {
            askInEnd(request);
            return;
        }
        resolve();
        const auto size = static_cast<int>(m_stack.size());
        switch (request.ask)
        {
        case Ask::Replace:
        {
            const int next = request.chain ? chainTarget() : target();
            m_trace << "  replace with " << describe(next) << ", from " << origin(request) << "\n";
            m_asked = next;
            if (m_stack.back() != next)
                m_stack.back() = next;
            m_director->replaceScene(scene(next));
            break;
        }
        case Ask::Push:
        {
            const int next = request.chain ? chainTarget() : target();
            m_trace << "  push " << describe(next) << ", from " << origin(request) << "\n";
            m_asked = next;
            m_stack.push_back(next);
            m_director->pushScene(scene(next));
            break;
        }
        case Ask::Pop:
            // The game never pops its last scene.
            if (size < 2)
                return;
            m_trace << "  pop, from " << origin(request) << "\n";
            m_stack.pop_back();
            m_director->popScene();
            break;
        case Ask::PopToDepth:
        {
            if (size < 2)
                return;
            const int depth = 1 + pick(size - 1);
            m_trace << "  pop to depth " << depth << ", from " << origin(request) << "\n";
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

    /// A scene asked for while the Director ends: the end lets it go unentered.
    void askInEnd(const Request& request)
    {
        if (request.ask == Ask::Pop || request.ask == Ask::PopToDepth)
            return;
        const int next = target();
        m_trace << "  " << (request.ask == Ask::Push ? "push " : "replace with ") << describe(next) << ", from "
                << origin(request) << "\n";
        for (int c = next; c >= 0; c = record(c).in)
            record(c).askedInEnd = true;
        if (request.ask == Ask::Push)
            m_director->pushScene(scene(next));
        else
            m_director->replaceScene(scene(next));
    }

    /// Hooks for the Director's end: the let-go notices of some scenes ask for a scene.
    void hookEnd()
    {
        const SceneNotice notices[] = {SceneNotice::ExitStart, SceneNotice::Exit, SceneNotice::Cleanup};
        for (size_t i = 0; i < m_records.size(); ++i)
        {
            if (!m_records[i].alive || !m_records[i].handed || !moreChance(40))
                continue;
            const SceneNotice notice = notices[more(3)];
            const bool before = moreChance(50);
            Request request;
            request.ask = moreChance(50) ? Ask::Push : Ask::Replace;
            request.from = static_cast<int>(i);
            request.channel = std::string("the ") + noticeName(notice) + (before ? " before" : " after") +
                              " the base call, as the Director ends,";
            m_records[i].hook[static_cast<int>(notice)] = static_cast<int>(m_requests.size());
            m_records[i].hookBefore[static_cast<int>(notice)] = before;
            m_requests.push_back(request);
        }
    }

    /// A fade asked every frame, each taking over the last while it runs; nothing else asks meanwhile.
    void playChain()
    {
        m_trace << "a take-over chain of " << m_chainLength << " fades\n";
        m_chaining = true;
        int last = -1;
        for (int n = 0; n < m_chainLength && m_failure.empty(); ++n)
        {
            Request request;
            request.ask = more(4) == 0 ? Ask::Push : Ask::Replace;
            request.channel = "a take-over chain";
            request.chain = true;
            m_requests.push_back(request);
            execute(static_cast<int>(m_requests.size()) - 1);
            const int fade = m_asked;
            giveLateWork();
            step();
            if (!m_failure.empty())
                break;
            const auto* running = dynamic_cast<const TransitionScene*>(m_director->getRunningScene());
            if (running != scene(fade))
                fail("the take-over chain's " + name(fade) + " does not run");
            else if (last >= 0 && running->getOutScene() != scene(last))
                fail(name(fade) + " plays from " + nameOf(running->getOutScene()) + ", not from the last fade, " +
                     name(last));
            last = fade;
        }
        m_chaining = false;
    }

    /// In a game that ends the Director, sometimes an action, a timer or both for a scene let go, of 0.2 s or for
    /// good: never running while the scene is out, they hold it until the Director ends.
    void giveLateWork()
    {
        if (!m_endEarly || !moreChance(25))
            return;
        const std::set<int> parts = kept(false);
        // Not one a transition with a part names, however deep: letting that go lets it go again.
        std::set<int> named;
        std::vector<const Scene*> todo;
        for (int id : parts)
            todo.push_back(id >= 0 ? scene(id) : nullptr);
        while (!todo.empty())
        {
            const auto* transition = dynamic_cast<const TransitionScene*>(todo.back());
            todo.pop_back();
            if (!transition)
                continue;
            for (const Scene* s : {transition->getInScene(), transition->getOutScene()})
            {
                if (named.insert(idOf(s)).second)
                    todo.push_back(s);
            }
        }
        std::vector<int> candidates;
        for (size_t i = 0; i < m_records.size(); ++i)
        {
            const SceneRecord& r = m_records[i];
            const int id = static_cast<int>(i);
            if (r.handed && r.alive && !r.entered && r.cleanups > 0 && !r.cleaning && parts.count(id) == 0 &&
                named.count(id) == 0)
                candidates.push_back(id);
        }
        if (candidates.empty())
            return;
        const int id = candidates[static_cast<size_t>(more(static_cast<int>(candidates.size())))];
        SceneRecord& r = record(id);
        const bool forever = moreChance(30);
        const int kind = more(3);
        m_trace << "  "
                << (kind == 0   ? "an action"
                    : kind == 1 ? "a timer"
                                : "an action and a timer")
                << (forever ? " for good" : " of 0.2 s") << " for " << name(id) << ", let go\n";
        r.late = true;
        if (kind != 1)
        {
            scene(id)->runAction(
                forever ? static_cast<engine::Action*>(engine::RepeatForever::create(engine::DelayTime::create(0.05f)))
                        : engine::DelayTime::create(0.2f));
        }
        if (kind != 0)
        {
            if (r.fade)
                scheduleLate<ModelFade>(id, forever);
            else
                scheduleLate<ModelScene>(id, forever);
        }
    }

    template <class Probe> void scheduleLate(int id, bool forever)
    {
        auto* probe = static_cast<Probe*>(scene(id));
        const auto selector = static_cast<engine::SEL_SCHEDULE>(&Probe::late);
        if (forever)
            probe->schedule(selector, 0.05f);
        else
            probe->scheduleOnce(selector, 0.2f);
    }

    std::string describe(int id) const
    {
        const SceneRecord& r = record(id);
        return r.fade ? name(id) + " (a fade to " + describe(r.in) + ")" : name(id);
    }

    // --- checking -------------------------------------------------------------

    /// A fade's place on the stack holds, once the fade ended or was left early, its incoming scene, or that
    /// one's once it ended too.
    void resolve()
    {
        const std::vector<RefPtr<Scene>>& actual = m_director->getSceneStack();
        if (actual.size() != m_stack.size())
            return;
        for (size_t i = 0; i < actual.size(); ++i)
        {
            for (int c = m_stack[i]; record(c).fade;)
            {
                c = record(c).in;
                if (actual[i].get() == scene(c))
                {
                    m_stack[i] = c;
                    break;
                }
            }
        }
    }

    void checkStack()
    {
        resolve();
        const std::vector<RefPtr<Scene>>& actual = m_director->getSceneStack();
        bool same = actual.size() == m_stack.size();
        for (size_t i = 0; i < actual.size() && same; ++i)
            same = idOf(actual[i].get()) == m_stack[i];
        if (same)
            return;
        std::ostringstream expected;
        std::ostringstream seen;
        for (size_t i = 0; i < m_stack.size(); ++i)
            expected << " " << name(m_stack[i]);
        for (size_t i = 0; i < actual.size(); ++i)
        {
            const int id = idOf(actual[i].get());
            seen << " " << (id >= 0 ? name(id) : "?");
        }
        fail("the stack is" + seen.str() + ", the requests made it" + expected.str());
    }

    /// The running scene and every scene its transitions hold, down the chain; `strict`, without the outgoing
    /// scenes of the fades that other fades brought in.
    std::set<int> held(bool strict) const
    {
        std::set<int> ids;
        std::vector<const Scene*> todo{m_director->getRunningScene()};
        while (!todo.empty())
        {
            const Scene* s = todo.back();
            todo.pop_back();
            // Only the game's scenes: a transition that would hold itself plays from an empty one of its own.
            const int id = idOf(s);
            if (id < 0 || !ids.insert(id).second)
                continue;
            if (const auto* transition = dynamic_cast<const TransitionScene*>(s))
            {
                todo.push_back(transition->getInScene());
                if (!strict || id < 0 || !record(id).broughtIn)
                    todo.push_back(transition->getOutScene());
            }
        }
        return ids;
    }

    /// What the running transition holds when the Director started it: the scene it plays from, down the
    /// transitions the Director started that it took over, and the scenes each brings in. All of it is entered.
    std::set<int> chainHeld() const
    {
        std::set<int> ids;
        const Scene* s = m_director->getRunningScene();
        for (const auto* transition = dynamic_cast<const TransitionScene*>(s); transition;)
        {
            const int id = idOf(s);
            if (id < 0 || record(id).broughtIn || !ids.insert(id).second)
                break;
            for (int in = idOf(transition->getInScene()); in >= 0; in = record(in).fade ? record(in).in : -1)
                ids.insert(in);
            s = transition->getOutScene();
            transition = dynamic_cast<const TransitionScene*>(s);
            if (!transition)
                ids.insert(idOf(s));
        }
        return ids;
    }

    /// The scenes with a part left: on the stack, coming in with a fade there, or held by the running transition.
    std::set<int> kept(bool strict) const { return kept(held(strict)); }
    std::set<int> kept(std::set<int> ids) const
    {
        for (const RefPtr<Scene>& s : m_director->getSceneStack())
        {
            for (int id = idOf(s.get()); id >= 0; id = record(id).fade ? record(id).in : -1)
                ids.insert(id);
        }
        return ids;
    }

    void step()
    {
        m_trace << "frame " << ++m_frame << "\n";
        for (size_t i = 0; i < m_records.size(); ++i)
        {
            const SceneRecord& r = m_records[i];
            if (r.alive && r.entered && !r.component && r.join == Join::BetweenFrames)
                joinComponent(static_cast<int>(i));
        }
        // Queued last, it runs once the frame's asks are in, before the switch.
        m_switchFrom = -1;
        m_switchTo = -1;
        m_switchCame = false;
        m_director->getScheduler()->performFunctionInEngineThread([this] { markSwitch(); });
        engine::Clock::advance(1.0 / 60.0);
        m_director->mainLoop();
        const int to = m_switchTo;
        m_switchTo = -1;
        if (m_failure.empty() && !m_leaving)
        {
            checkFrame();
            if (to >= 0 && m_failure.empty() && m_director->getRunningScene() != scene(to))
            {
                fail("the switch to " + name(to) + " ended on " + nameOf(m_director->getRunningScene()) +
                     ": a change asked from its notices did not wait for the next switch");
            }
        }
    }

    /// Notes the switch the frame is about to make, when neither scene is a transition.
    void markSwitch()
    {
        Scene* running = m_director->getRunningScene();
        Scene* next = m_director->getNextScene();
        const int from = idOf(running);
        const int to = idOf(next);
        if (!next || to < 0 || (running && from < 0))
            return;
        if (record(to).fade || (from >= 0 && record(from).fade))
            return;
        m_trace << "  a switch from " << nameOf(running) << " to " << name(to) << "\n";
        m_switchFrom = from;
        m_switchTo = to;
    }

    /// On a switch with no transition, the scene left runs while it hears it leaves, the scene switched to while
    /// it hears it comes.
    void checkRunning(int id, SceneNotice notice)
    {
        if (m_switchTo < 0 || (id != m_switchFrom && id != m_switchTo))
            return;
        const bool leaving =
            notice == SceneNotice::ExitStart || notice == SceneNotice::Exit || notice == SceneNotice::Cleanup;
        const bool coming = notice == SceneNotice::Enter || notice == SceneNotice::Finish;
        // Once the scene switched to comes, a notice the scene left hears is no longer the switch's (a pop asked
        // from that enter lets it go, say).
        if (id == m_switchFrom ? !leaving || m_switchCame : !coming)
            return;
        m_switchCame = m_switchCame || id == m_switchTo;
        Scene* running = m_director->getRunningScene();
        if (running != scene(id))
        {
            fail(name(id) + " heard its " + noticeName(notice) + " on the switch from " + name(m_switchFrom) + " to " +
                 name(m_switchTo) + " while " + nameOf(running) + " ran");
        }
    }

    void checkFrame()
    {
        checkStack();
        const std::set<int> inPlay = held(false);
        const std::set<int> chain = chainHeld();
        const std::set<int> parts = kept(inPlay);
        const std::set<int> ownParts = kept(held(true));
        Scene* running = m_director->getRunningScene();
        if (running && !record(idOf(running)).entered)
            fail(name(idOf(running)) + " runs but is not entered");
        if (!dynamic_cast<TransitionScene*>(running) && !m_director->getEventDispatcher()->isEnabled())
            fail("input is off with no transition running");
        for (size_t i = 0; i < m_records.size() && m_failure.empty(); ++i)
        {
            const SceneRecord& r = m_records[i];
            const int id = static_cast<int>(i);
            if (r.alive && r.component && r.componentEntered != r.entered)
            {
                fail(r.entered ? name(id) + " is entered but its component did not hear the enter"
                               : name(id) + " exited but its component did not hear the exit" +
                                     (r.joinedEntered && r.componentNotices == 0
                                          ? " (it joined while " + name(id) + " was entered)"
                                          : ""));
            }
            if (!r.handed)
                continue;
            if (r.entered && inPlay.count(id) == 0)
                fail(name(id) + " is entered but neither runs nor is held by the running transition");
            if (!r.entered && chain.count(id) > 0)
                fail(name(id) + " is held by the running transition but is not entered");
            if (parts.count(id) > 0)
            {
                // A scene let go that a fade brought in names again gets no work back.
                const bool renamed = ownParts.count(id) == 0 && r.cleanups > 0;
                if (!r.fade && !renamed && !hasTimer(id))
                    fail(name(id) + " still has a part but lost its timer");
                continue;
            }
            if (r.entered)
                fail(name(id) + " has no part left but is entered");
            else if (r.cleanups != 1)
                fail(name(id) + " has no part left and was cleaned up " + std::to_string(r.cleanups) + " times" +
                     (r.late ? " (given work after it was let go)" : ""));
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
            fail("the fades never ended: " + nameOf(m_director->getRunningScene()) + " runs");
            return;
        }
        const int top = idOf(m_director->getRunningScene());
        resolve();
        if (m_stack.back() != top)
            fail(name(top) + " runs, the requests put " + describe(m_stack.back()) + " on top");
        const SceneRecord& r = record(top);
        if (!r.entered || !r.finished)
            fail(name(top) + " runs but is not entered and finished");
        const int ticks = r.ticks;
        step();
        step();
        if (record(top).ticks != ticks + 2)
            fail(name(top) + " runs but its update does not tick");
    }

    Director* m_director;
    std::mt19937 m_random;
    std::mt19937 m_more;
    std::vector<SceneRecord> m_records;
    std::unordered_map<const Scene*, int> m_ids; // the game holds every scene: no address is used twice
    std::vector<Request> m_requests;
    std::vector<int> m_stack; // the plain model: ids, bottom first
    bool m_endEarly = false;
    bool m_quiet = false;
    bool m_leaving = false;
    bool m_ending = false;
    bool m_chaining = false;
    int m_chainLength = 0;
    int m_asked = -1;      // the target of the last push or replace
    int m_switchFrom = -1; // the frame's switch, when neither scene is a transition
    int m_switchTo = -1;
    bool m_switchCame = false; // the scene switched to heard its enter or transition-finished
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
    m_model->based(m_id, notice);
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

void ModelComponent::onEnter()
{
    Component::onEnter();
    m_model->componentNotice(m_id, true);
}

void ModelComponent::onExit()
{
    Component::onExit();
    m_model->componentNotice(m_id, false);
}

class SceneChangeModelTest : public test::SceneFixture
{
protected:
    /// Plays the game of one seed and checks it: "" when it passed, else what went wrong. A fault found in play is
    /// printed at once with the frames that led there, as it may keep the Director's end below from finishing.
    std::string play(int seed)
    {
        SceneModel model(director, static_cast<uint32_t>(seed));
        const bool endEarly = seed % 4 == 0;
        const std::string played = model.run(60, endEarly);
        if (!played.empty())
            std::fprintf(stderr, "seed %d\n%s\n", seed, played.c_str());
        // Ended and purged (and always after a failure, before the model goes), the Director lets go of
        // everything; a fresh one serves the next seed. A game ended in its midst asks for scenes as it ends.
        std::string failure;
        if (endEarly || !played.empty())
        {
            failure = model.end(endEarly);
            director = Director::getInstance();
            director->getEventDispatcher()->setEnabled(true);
            if (!played.empty())
                return played.substr(0, played.find('\n')) + " (the frames are printed above)";
        }
        return failure.empty() ? model.checkGone() : failure;
    }
};

// A few seconds under the sanitizers; SCENE_MODEL_SEEDS=N runs more (from SCENE_MODEL_FIRST, 1 by default).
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
        ASSERT_EQ(play(seed), "") << "seed " << seed;
}

// Games past the usual seeds that once found a fault.
TEST_F(SceneChangeModelTest, GamesThatFoundFaults)
{
    // 124145, 206358: a scene held by an inner fade, let go, asks for itself again from its exit-start; it was cleaned
    // up all the same and later ran without its timers.
    for (const int seed : {124145, 206358})
        ASSERT_EQ(play(seed), "") << "seed " << seed;
}

} // namespace
