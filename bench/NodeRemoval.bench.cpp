// Removing all n children of a running node, quietly, with an exit notice that
// takes a sibling out (moving every later entry down one place), with one that
// asks for the removal of all again, and with every other child's exit taking
// out the next one: the time per child should stay flat as n grows.
#include "engine/core/PoolManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{

enum class Notice
{
    None,
    TakesTheSecondOut, // the first child's exit removes the second
    EmptiesTheParent,  // the first child's exit removes all children again
    TakesTheNextOut    // each even child's exit removes the child after it
};

void removeAll(benchmark::State& state, Notice notice)
{
    engine::Director::getInstance();
    const int64_t count = state.range(0);
    for (auto _ : state)
    {
        state.PauseTiming();
        engine::RefPtr<engine::Node> parent(engine::Node::create());
        parent->onEnter();
        for (int64_t i = 0; i < count; ++i)
            parent->addChild(engine::Node::create());
        const engine::Vector<engine::Node*>& children = parent->getChildren();
        engine::Node* root = parent.get();
        if (notice == Notice::TakesTheSecondOut && count > 1)
        {
            engine::Node* second = children.at(1);
            children.at(0)->setOnExitCallback([root, second]() { root->removeChild(second, true); });
        }
        else if (notice == Notice::EmptiesTheParent && count > 0)
        {
            children.at(0)->setOnExitCallback([root]() { root->removeAllChildren(); });
        }
        else if (notice == Notice::TakesTheNextOut)
        {
            for (int64_t i = 0; i + 1 < count; i += 2)
            {
                engine::Node* next = children.at(i + 1);
                children.at(i)->setOnExitCallback([root, next]() { root->removeChild(next, true); });
            }
        }
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();

        parent->removeAllChildren();

        state.PauseTiming();
        parent->onExit();
        parent = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
}

void BM_RemoveAllQuiet(benchmark::State& state)
{
    removeAll(state, Notice::None);
}
BENCHMARK(BM_RemoveAllQuiet)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

void BM_RemoveAllWhileAnExitTakesASiblingOut(benchmark::State& state)
{
    removeAll(state, Notice::TakesTheSecondOut);
}
BENCHMARK(BM_RemoveAllWhileAnExitTakesASiblingOut)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

void BM_RemoveAllAskedForAgainFromAnExit(benchmark::State& state)
{
    removeAll(state, Notice::EmptiesTheParent);
}
BENCHMARK(BM_RemoveAllAskedForAgainFromAnExit)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

void BM_RemoveAllWhileEachEvenExitTakesTheNextOut(benchmark::State& state)
{
    removeAll(state, Notice::TakesTheNextOut);
}
BENCHMARK(BM_RemoveAllWhileEachEvenExitTakesTheNextOut)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

} // namespace

int main(int argc, char** argv)
{
    // The heap as a running engine keeps it. Left to glibc's default, the children freed by a removal go back to
    // the kernel inside the timed part or after it, by where the last allocation happens to lie, and every setup
    // faults them in again.
    engine::Renderer::keepFreedHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
