// Ten particle systems of 1,000 live particles each (gravity mode, one
// texture), updated and drawn by the Director's frame loop on the headless GL
// context, against 10,000 plain sprites of the same texture drawn the same
// way. Reported: CPU time per frame; items are particles or sprites, so the
// per-item rate compares the two directly.
#include "engine/scene/Sprite.h"
#include "engine/scene/particles/ParticleSystemQuad.h"

#include "HeadlessStage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{

using bench::kSurface;
using bench::Stage;
constexpr int kSystems = 10;
constexpr int kPerSystem = 1000;

/// A particle system built in code (the constructor is for subclasses).
class BenchSystem : public engine::ParticleSystemQuad
{
public:
    BenchSystem() = default;
};

void BM_ParticleFrame(benchmark::State& state)
{
    Stage stage;
    if (!stage.open())
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    std::srand(1);
    std::vector<BenchSystem*> systems;
    for (int i = 0; i < kSystems; ++i)
    {
        // The scene holds each system; `systems` only borrows them.
        auto system = engine::RefPtr<BenchSystem>::adopt(new BenchSystem());
        system->initWithTotalParticles(kPerSystem);
        system->setTexture(stage.texture.get());
        system->setLife(1.0e6f);
        system->setDuration(-1.0f);
        system->setEmissionRate(1.0e6f);
        system->setAngleVar(180.0f);
        system->setSpeed(5.0f);
        system->setGravity(engine::Vec2(0.0f, -1.0f));
        system->setStartSize(4.0f);
        system->setEndSize(-1.0f);
        system->setStartColor({1, 1, 1, 1});
        system->setEndColor({1, 1, 1, 1});
        system->setPosition(static_cast<float>(20 + 20 * i), 128.0f);
        stage.scene->addChild(system.get());
        systems.push_back(system.get());
    }
    for (int i = 0; i < 3; ++i)
        stage.frame();
    for (const BenchSystem* system : systems)
    {
        if (system->getParticleCount() != kPerSystem)
            state.SkipWithError("pools did not fill");
    }
    for (auto _ : state)
        stage.frame();
    state.SetItemsProcessed(state.iterations() * kSystems * kPerSystem);
    stage.close();
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMillisecond);

void BM_SpriteFrame(benchmark::State& state)
{
    Stage stage;
    if (!stage.open())
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    for (int i = 0; i < kSystems * kPerSystem; ++i)
    {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(stage.texture.get());
        sprite->setScale(0.5f);
        sprite->setPosition(static_cast<float>(i % kSurface), static_cast<float>((i / kSurface) % kSurface));
        stage.scene->addChild(sprite);
    }
    for (int i = 0; i < 3; ++i)
        stage.frame();
    for (auto _ : state)
        stage.frame();
    state.SetItemsProcessed(state.iterations() * kSystems * kPerSystem);
    stage.close();
}
BENCHMARK(BM_SpriteFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
