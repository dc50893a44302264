#pragma once

#include "engine/core/Color3B.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace test
{

/// What one logged node went through, kept past its end.
struct Lifecycle
{
    int enters = 0;
    int exitStarts = 0;
    int exits = 0;
    int finishes = 0;
    int cleanups = 0;
    bool entered = false;
    bool exitStarted = false; // since its last enter
    bool finished = false;    // since its last enter
    bool cleanedUp = false;   // since its last enter
    bool destroyed = false;
};

/// The notices of a test's logged nodes in order, as "name notice running=scene" (the Director's running scene
/// as the notice arrives), what each went through, and the notices that came out of turn.
struct LifecycleLog
{
    std::vector<std::string> lines;
    std::map<std::string, Lifecycle> nodes;
    std::vector<std::string> faults;

    const Lifecycle& of(const std::string& name) const
    {
        static const Lifecycle none;
        const auto found = nodes.find(name);
        return found == nodes.end() ? none : found->second;
    }
    /// The line of each notice after this call.
    void forget() { lines.clear(); }
};

/// A node, scene or transition that logs its notices into a LifecycleLog and runs a hook, once, before or after
/// the base call of each. The log outlives it; it holds nothing but the log.
template <class Base> class Logged : public Base
{
public:
    /// With `args` (a duration and an incoming scene) a transition of that kind fading through black; without, a
    /// node or scene. Autoreleased; null when the init refuses.
    template <class... Args>
    static Logged* create(const std::string& name, const std::shared_ptr<LifecycleLog>& log, Args... args)
    {
        auto* node = new (std::nothrow) Logged();
        node->m_label = name;
        node->m_log = log;
        bool made = false;
        if constexpr (sizeof...(Args) == 0)
            made = node->init();
        else
            made = node->initWithDuration(args..., engine::Color3B::BLACK);
        if (!made)
        {
            delete node;
            return nullptr;
        }
        node->setName(name);
        log->nodes[name] = Lifecycle{};
        node->autorelease();
        return node;
    }
    ~Logged() override { self().destroyed = true; }

    void onEnter() override
    {
        note("enter");
        Lifecycle& me = self();
        fault(me.entered, "entered twice");
        me.entered = true;
        me.exitStarted = me.finished = me.cleanedUp = false;
        ++me.enters;
        run(beforeEnter);
        Base::onEnter();
        run(afterEnter);
    }
    void onEnterTransitionDidFinish() override
    {
        note("finish");
        Lifecycle& me = self();
        fault(!me.entered, "told its transition finished while exited");
        fault(me.finished, "told its transition finished twice in one enter");
        me.finished = true;
        ++me.finishes;
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        note("exit-start");
        Lifecycle& me = self();
        fault(!me.entered, "told its exit started while exited");
        fault(me.exitStarted, "told its exit started twice in one enter");
        me.exitStarted = true;
        ++me.exitStarts;
        run(beforeExitStart);
        Base::onExitTransitionDidStart();
    }
    void onExit() override
    {
        note("exit");
        Lifecycle& me = self();
        fault(!me.entered, "exited while exited");
        me.entered = false;
        ++me.exits;
        run(beforeExit);
        Base::onExit();
    }
    void cleanup() override
    {
        note("cleanup");
        Lifecycle& me = self();
        fault(me.entered, "cleaned up while entered");
        me.cleanedUp = true;
        ++me.cleanups;
        Base::cleanup();
        run(afterCleanup);
    }

    std::function<void()> beforeEnter;
    std::function<void()> afterEnter;
    std::function<void()> beforeExitStart;
    std::function<void()> beforeExit;
    std::function<void()> afterCleanup;

private:
    Logged() = default;

    Lifecycle& self() const { return m_log->nodes[m_label]; }
    static void run(std::function<void()>& hook)
    {
        if (hook)
            std::exchange(hook, nullptr)();
    }
    void note(const char* what) const
    {
        const engine::Scene* running = this->m_director ? this->m_director->getRunningScene() : nullptr;
        const std::string runningName = running ? running->getName() : std::string("none");
        m_log->lines.push_back(m_label + " " + what + " running=" + runningName);
    }
    void fault(bool happened, const char* what) const
    {
        if (happened)
            m_log->faults.push_back(m_label + " " + what);
    }

    std::string m_label;
    std::shared_ptr<LifecycleLog> m_log;
};

} // namespace test
