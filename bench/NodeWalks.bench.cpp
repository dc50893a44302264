// The walks of the notices through a tree, per node: the enter of a subtree added to a running node, its exit
// when taken out without and with cleanup, a scene switch with its frame, an enter walk whose children each add
// the next sibling as they enter, and a deep scene stack popped to its root in one frame (per pop). Each timed
// part is a function of its own named measured...: under
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*measured*'
// with --benchmark_min_time=0 (one iteration) callgrind counts only the walks, not the setup; the "per_iter"
// counter is what to divide by.
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

using engine::Director;
using engine::Node;
using engine::RefPtr;
using engine::Scene;

constexpr int64_t kFanOut = 8;

void clearPool()
{
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}

/// Hangs `count` nodes below `root`, each node taking up to kFanOut children, level by level.
void growTree(Node* root, int64_t count)
{
    std::vector<Node*> nodes;
    nodes.reserve(static_cast<size_t>(count) + 1);
    nodes.push_back(root);
    for (int64_t i = 1; i <= count; ++i)
    {
        Node* node = Node::create();
        nodes[static_cast<size_t>((i - 1) / kFanOut)]->addChild(node);
        nodes.push_back(node);
    }
}

/// A tree of `count` nodes, root included; the caller holds it, the pool does not.
RefPtr<Node> makeTree(int64_t count)
{
    RefPtr<Node> root(Node::create());
    growTree(root.get(), count - 1);
    clearPool();
    return root;
}

/// A scene of `count` nodes: itself, its default camera and a tree below it.
RefPtr<Scene> makeScene(int64_t count)
{
    RefPtr<Scene> scene(Scene::create());
    RefPtr<Node> tree(makeTree(count - 2));
    scene->addChild(tree.get());
    clearPool();
    return scene;
}

void report(benchmark::State& state, int64_t perIteration)
{
    state.SetItemsProcessed(state.iterations() * perIteration);
    state.counters["per_iter"] = static_cast<double>(perIteration);
}

// The timed parts, out of line so that callgrind can count them alone. The clobber after each call keeps it a
// call: made a jump, it would leave the function before callgrind's toggle sees it return.

[[gnu::noinline]] void measuredAdd(Node* parent, Node* child)
{
    parent->addChild(child);
    benchmark::ClobberMemory();
}

[[gnu::noinline]] void measuredRemove(Node* node, bool cleanup)
{
    node->removeFromParentAndCleanup(cleanup);
    benchmark::ClobberMemory();
}

[[gnu::noinline]] void measuredSwitch(Director* director, Scene* scene)
{
    director->replaceScene(scene);
    director->drawScene();
    benchmark::ClobberMemory();
}

[[gnu::noinline]] void measuredPops(Director* director, int64_t pops)
{
    for (int64_t i = 0; i < pops; ++i)
        director->popScene();
    director->drawScene();
    benchmark::ClobberMemory();
}

/// A running node to add the trees to, as a running scene's.
RefPtr<Node> makeStage()
{
    Director::getInstance();
    RefPtr<Node> stage(Node::create());
    stage->onEnter();
    clearPool();
    return stage;
}

void BM_EnterWalk(benchmark::State& state)
{
    const int64_t count = state.range(0);
    RefPtr<Node> stage = makeStage();
    for (auto _ : state)
    {
        state.PauseTiming();
        RefPtr<Node> tree = makeTree(count);
        state.ResumeTiming();

        measuredAdd(stage.get(), tree.get());

        state.PauseTiming();
        tree->removeFromParentAndCleanup(true);
        tree = nullptr;
        state.ResumeTiming();
    }
    stage->onExit();
    report(state, count);
}
BENCHMARK(BM_EnterWalk)->Arg(1 << 10)->Arg(1 << 14)->Unit(benchmark::kMicrosecond);

void exitWalk(benchmark::State& state, bool cleanup)
{
    const int64_t count = state.range(0);
    RefPtr<Node> stage = makeStage();
    for (auto _ : state)
    {
        state.PauseTiming();
        RefPtr<Node> tree = makeTree(count);
        stage->addChild(tree.get());
        state.ResumeTiming();

        measuredRemove(tree.get(), cleanup);

        // The tree is freed here, outside the timed part.
        state.PauseTiming();
        tree = nullptr;
        state.ResumeTiming();
    }
    stage->onExit();
    report(state, count);
}

void BM_ExitWalk(benchmark::State& state)
{
    exitWalk(state, false);
}
BENCHMARK(BM_ExitWalk)->Arg(1 << 10)->Arg(1 << 14)->Unit(benchmark::kMicrosecond);

void BM_ExitWalkWithCleanup(benchmark::State& state)
{
    exitWalk(state, true);
}
BENCHMARK(BM_ExitWalkWithCleanup)->Arg(1 << 10)->Arg(1 << 14)->Unit(benchmark::kMicrosecond);

/// Each child's enter adds the next one to the parent while the parent's enter walks its children.
void BM_EnterWalkWhereEachChildAddsTheNext(benchmark::State& state)
{
    const int64_t count = state.range(0);
    RefPtr<Node> stage = makeStage();
    for (auto _ : state)
    {
        state.PauseTiming();
        RefPtr<Node> parent(Node::create());
        std::vector<RefPtr<Node>> children;
        children.reserve(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i)
            children.emplace_back(Node::create());
        Node* const root = parent.get();
        for (int64_t i = 0; i + 1 < count; ++i)
        {
            Node* const next = children[static_cast<size_t>(i + 1)].get();
            children[static_cast<size_t>(i)]->setOnEnterCallback([root, next]() { root->addChild(next); });
        }
        parent->addChild(children.front().get());
        clearPool();
        state.ResumeTiming();

        measuredAdd(stage.get(), parent.get());

        state.PauseTiming();
        if (parent->getChildrenCount() != static_cast<ssize_t>(count))
            state.SkipWithError("the children's enters did not add every sibling");
        parent->removeFromParentAndCleanup(true);
        children.clear();
        parent = nullptr;
        state.ResumeTiming();
    }
    stage->onExit();
    report(state, count);
}
BENCHMARK(BM_EnterWalkWhereEachChildAddsTheNext)->Arg(1 << 10)->Arg(1 << 12)->Unit(benchmark::kMicrosecond);

/// The Director for the scene cases. Without a display there is nothing to draw on: its frames are updated and
/// visited as usual, and their commands dropped undrawn.
Director* sceneDirector()
{
    Director* director = Director::getInstance();
    director->setDrawFilter([]() { return false; });
    return director;
}

/// Ends the Director of a case that ran scenes, so the next case starts from a fresh one.
void endDirector(Director* director)
{
    director->end();
    director->mainLoop();
}

/// replaceScene with a scene of n nodes and the frame that switches to it: the exit and cleanup of the scene
/// left, the enter of the new one and its first visit; per node of both scenes.
void BM_SceneSwitch(benchmark::State& state)
{
    const int64_t count = state.range(0);
    Director* director = sceneDirector();
    director->runWithScene(makeScene(count).get());
    director->drawScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        RefPtr<Scene> leaving(director->getRunningScene());
        RefPtr<Scene> coming = makeScene(count);
        state.ResumeTiming();

        measuredSwitch(director, coming.get());

        // The scene left is freed here, outside the timed part.
        state.PauseTiming();
        if (director->getRunningScene() != coming.get())
            state.SkipWithError("the frame did not switch to the new scene");
        leaving = nullptr;
        coming = nullptr;
        state.ResumeTiming();
    }
    endDirector(director);
    report(state, 2 * count);
}
BENCHMARK(BM_SceneSwitch)->Arg(1 << 10)->Arg(1 << 14)->Unit(benchmark::kMicrosecond);

/// n scenes pushed over a root, one frame each so that every one has shown, then popped to the root at once
/// and the frame that switches to it; per pop.
void BM_PopsToTheRoot(benchmark::State& state)
{
    const int64_t count = state.range(0);
    Director* director = sceneDirector();
    RefPtr<Scene> root(Scene::create());
    director->runWithScene(root.get());
    director->drawScene();
    std::vector<RefPtr<Scene>> pushed;
    pushed.reserve(static_cast<size_t>(count));
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int64_t i = 0; i < count; ++i)
        {
            pushed.emplace_back(Scene::create());
            director->pushScene(pushed.back().get());
            director->drawScene();
        }
        clearPool();
        state.ResumeTiming();

        measuredPops(director, count);

        // The scenes popped are freed here, outside the timed part.
        state.PauseTiming();
        if (director->getRunningScene() != root.get() || director->getSceneStackSize() != 1)
            state.SkipWithError("the pops did not return to the root");
        pushed.clear();
        state.ResumeTiming();
    }
    root = nullptr;
    endDirector(director);
    report(state, count);
}
// Fixed counts: the pushes and their frames take far longer than the pops, and would take minutes at the usual
// counts.
BENCHMARK(BM_PopsToTheRoot)->Arg(2500)->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PopsToTheRoot)->Arg(10000)->Iterations(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The heap as a running engine keeps it, so that what the setup frees is not handed back to the kernel and
    // faulted in again inside the timed part.
    engine::Renderer::keepFreedHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
