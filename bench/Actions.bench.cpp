// 10,000 nodes each running RepeatForever(Sequence(MoveBy, RotateBy, FadeTo)),
// stepped for 600 frames, against the same nodes' bare per-frame update
// callbacks in the Scheduler, and against update callbacks that make the same
// property changes by hand. Reported: time per node per frame and the heap
// allocations per frame once every action runs.
#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/actions/FadeTo.h"
#include "engine/scene/actions/MoveBy.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/RotateBy.h"
#include "engine/scene/actions/Sequence.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{

// Incremented by the replaced operator new below, so a difference between two reads counts the
// allocations between them. Relaxed order is enough because only totals are read.
std::atomic<long> g_allocations{0};

// Each timed iteration runs 600 frames for 10,000 nodes, so it makes 6,000,000 node steps.
constexpr int kNodes = 10000;
constexpr int kFrames = 600;
constexpr float kDt = 1.0f / 60.0f;

// Moves for 0.5 s, turns for 0.3 s, fades for 0.2 s, over and over: the
// sequence's work without the actions.
class HandAnimatedNode : public engine::Node
{
public:
    // Elapsed time wraps at 1 s. At dt = 1/60, the first 30 frames move the node 1/3 unit each (10
    // units over 0.5 s), the next 18 turn it 5 degrees each (90 over 0.3 s), and the last 12 set
    // its opacity on a line from 255 down toward 64.
    void update(float dt) override
    {
        m_elapsed += dt;
        if (m_elapsed >= 1.0f)
            m_elapsed -= 1.0f;
        if (m_elapsed < 0.5f)
            setPosition3D(getPosition3D() + engine::Vec3(10.0f * dt / 0.5f, 0.0f, 0.0f));
        else if (m_elapsed < 0.8f)
            setRotation(getRotation() + 90.0f * dt / 0.3f);
        else
            setOpacity(static_cast<uint8_t>(255.0f - 191.0f * (m_elapsed - 0.8f) / 0.2f));
    }

private:
    float m_elapsed = 0.0f;
};

// Adds nothing, so the scheduler calls Node's own update: the cost of the callback alone.
class BareNode : public engine::Node
{
};

// Each node is adopted by the RefPtr. Clearing the current autorelease pool afterwards keeps its
// contents from being released inside the timed loop.
template <class T = BareNode> std::vector<engine::RefPtr<engine::Node>> makeNodes()
{
    std::vector<engine::RefPtr<engine::Node>> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i)
        nodes.push_back(engine::RefPtr<engine::Node>::adopt(new T()));
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    return nodes;
}

// The counter is inverted and taken as a rate: elapsed time divided by frames times nodes, so each
// iteration adds 6,000,000 to the divisor.
void reportPerFrame(benchmark::State& state, long allocations, long frames)
{
    state.counters["ns_per_node_frame"] = benchmark::Counter(static_cast<double>(frames) * kNodes,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

template <class MakeAction> void runActionManager(benchmark::State& state, MakeAction makeAction)
{
    // Called only so that the Director exists before the manager and the nodes are made.
    engine::Director::getInstance();
    auto manager = engine::RefPtr<engine::ActionManager>::adopt(new engine::ActionManager());
    std::vector<engine::RefPtr<engine::Node>> nodes = makeNodes();
    for (const engine::RefPtr<engine::Node>& node : nodes)
        manager->addAction(engine::RepeatForever::create(makeAction()), node.get(), false);
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    // Starting each action allocates once, so this first tick is kept out of the timing and out of
    // the allocation count.
    manager->update(kDt); // every action's first tick

    long allocations = 0;
    long frames = 0;
    for (auto _ : state)
    {
        const long before = g_allocations.load(std::memory_order_relaxed);
        for (int frame = 0; frame < kFrames; ++frame)
            manager->update(kDt);
        // Only the allocations made during the 600 frames are counted, never those made by the
        // benchmark library outside them.
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        frames += kFrames;
    }
    reportPerFrame(state, allocations, frames);

    // Actions are removed while their target nodes are still alive; the nodes are released after
    // that, and the manager last.
    for (const engine::RefPtr<engine::Node>& node : nodes)
        manager->removeAllActionsFromTarget(node.get());
    nodes.clear();
    manager = nullptr;
}
void BM_ActionManagerRepeatForeverSequence(benchmark::State& state)
{
    runActionManager(state,
                     []
                     {
                         return engine::Sequence::create(engine::MoveBy::create(0.5f, engine::Vec2(10.0f, 0.0f)),
                                                         engine::RotateBy::create(0.3f, 90.0f),
                                                         engine::FadeTo::create(0.2f, 64), nullptr);
                     });
}
BENCHMARK(BM_ActionManagerRepeatForeverSequence)->Unit(benchmark::kMillisecond);

// One plain action per node: the manager's own walk and step without the
// composites' extra hops.
void BM_ActionManagerRepeatForeverMoveBy(benchmark::State& state)
{
    // One second per MoveBy, the same length as one pass of the sequence.
    runActionManager(state, [] { return engine::MoveBy::create(1.0f, engine::Vec2(10.0f, 0.0f)); });
}
BENCHMARK(BM_ActionManagerRepeatForeverMoveBy)->Unit(benchmark::kMillisecond);

// Each node's update is scheduled at priority 0, unpaused; the first step runs before timing, as
// with the action manager.
template <class T> void runSchedulerUpdates(benchmark::State& state)
{
    engine::Director::getInstance();
    auto scheduler = engine::RefPtr<engine::Scheduler>::adopt(new engine::Scheduler());
    std::vector<engine::RefPtr<engine::Node>> nodes = makeNodes<T>();
    for (const engine::RefPtr<engine::Node>& node : nodes)
        scheduler->scheduleUpdate(node.get(), 0, false);
    scheduler->update(kDt);

    long allocations = 0;
    long frames = 0;
    for (auto _ : state)
    {
        const long before = g_allocations.load(std::memory_order_relaxed);
        for (int frame = 0; frame < kFrames; ++frame)
            scheduler->update(kDt);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        frames += kFrames;
    }
    reportPerFrame(state, allocations, frames);

    for (const engine::RefPtr<engine::Node>& node : nodes)
        scheduler->unscheduleUpdate(node.get());
    nodes.clear();
    scheduler = nullptr;
}

void BM_SchedulerBareNodeUpdates(benchmark::State& state)
{
    runSchedulerUpdates<BareNode>(state);
}
BENCHMARK(BM_SchedulerBareNodeUpdates)->Unit(benchmark::kMillisecond);

void BM_SchedulerHandAnimatedNodes(benchmark::State& state)
{
    runSchedulerUpdates<HandAnimatedNode>(state);
}
BENCHMARK(BM_SchedulerHandAnimatedNodes)->Unit(benchmark::kMillisecond);

} // namespace

// Counting replacements of the global allocation functions. GCC pairs the
// inlined malloc and free across them and warns; the pairing is right.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    // Every allocation is counted. A zero size is raised to 1, so each call still gets its own
    // pointer.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    // Throwing keeps the standard contract of the throwing form.
    throw std::bad_alloc();
}

// Counted the same way, but a failed malloc returns null instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

// All delete forms free, which matches the malloc in both new forms.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

BENCHMARK_MAIN();
