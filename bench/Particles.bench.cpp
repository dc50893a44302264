// Ten particle systems of 1,000 live particles each (gravity mode, one
// texture), updated and drawn by the Director's frame loop on the headless GL
// context, against 10,000 plain sprites of the same texture drawn the same
// way. Reported: CPU time per frame; items are particles or sprites, so the
// per-item rate compares the two directly.
#include "engine/core/Clock.h"
#include "engine/platform/headless/EglContext.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/particles/ParticleSystemQuad.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

constexpr int kSurface = 256;
constexpr int kSystems = 10;
constexpr int kPerSystem = 1000;

/// Draws into the current headless context; swapping does nothing.
class HeadlessView : public engine::GLView
{
public:
    HeadlessView()
    {
        setFrameSize(kSurface, kSurface);
        setDesignResolutionSize(kSurface, kSurface, engine::ResolutionPolicy::EXACT_FIT);
    }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
};

/// A particle system built in code (the constructor is for subclasses).
class BenchSystem : public engine::ParticleSystemQuad
{
public:
    BenchSystem() = default;
};

struct Stage
{
    std::unique_ptr<engine::EglContext> context;
    engine::Director* director = nullptr;
    engine::Texture2D* texture = nullptr;
    engine::Scene* scene = nullptr;

    bool open()
    {
        context = engine::EglContext::create(kSurface, kSurface, {8, 8, 8, 8, 24, 8});
        if (!context || !context->makeCurrent())
            return false;
        engine::Clock::setStepped(true);
        director = engine::Director::getInstance();
        auto* view = new HeadlessView();
        director->setOpenGLView(view);
        view->release();
        texture = new engine::Texture2D();
        const std::vector<uint8_t> pixels(8 * 8 * 4, 255);
        texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                              engine::Texture2D::PixelFormat::RGBA8888, 8, 8, {8, 8});
        scene = engine::Scene::create();
        director->runWithScene(scene);
        return true;
    }
    void frame()
    {
        engine::Clock::advance(1.0 / 60.0);
        director->mainLoop();
        // Keep the driver from queueing frames without bound.
        glFinish();
    }
    void close()
    {
        texture->release();
        director->end();
        director->mainLoop();
        engine::Clock::setStepped(false);
    }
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
        auto* system = new BenchSystem();
        system->initWithTotalParticles(kPerSystem);
        system->setTexture(stage.texture);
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
        stage.scene->addChild(system);
        system->release();
        systems.push_back(system);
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
        engine::Sprite* sprite = engine::Sprite::createWithTexture(stage.texture);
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
