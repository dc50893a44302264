// Submitting and rendering N textured one-quad commands of one material per
// frame on the headless GL context. Reported: CPU time per frame and per quad.
#include "engine/renderer/Renderer.h"

#include "engine/platform/headless/EglContext.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/RenderState.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr int kSurface = 64;

void BM_RenderTexturedQuads(benchmark::State& state)
{
    // A missing context or one that cannot be made current skips the benchmark rather than failing
    // it.
    auto context = engine::EglContext::create(kSurface, kSurface, {8, 8, 8, 8, 24, 8});
    if (!context || !context->makeCurrent())
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    // The engine's GPU configuration and render-state blocks are set up first, and the engine's GL
    // state cache is reset so it assumes no binding.
    engine::Configuration::getInstance()->gatherGPUInfo();
    engine::RenderState::StateBlock::initialize();
    engine::GL::invalidateStateCache();

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The raw glBindTexture above changed GL state behind the engine's cache, so the cache is
    // reset again before the renderer uses it.
    engine::GL::invalidateStateCache();

    engine::GLProgramState* programState =
        engine::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    auto renderer = std::make_unique<engine::Renderer>();
    renderer->initGLView();

    // The quad count per frame comes from the registered argument: 1000, 10000 or 100000.
    const auto count = static_cast<size_t>(state.range(0));
    // Small quads spread over the surface, one per command, like sprites.
    std::vector<engine::V3F_C4B_T2F_Quad> quads(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Quads fill a 60 x 60 grid stepping 1/30 across clip space; beyond 3600 quads the grid
        // wraps and quads overlap. The green byte is i truncated to 8 bits.
        const float x = -1.0f + static_cast<float>(i % 60) / 30.0f;
        const float y = -1.0f + static_cast<float>((i / 60) % 60) / 30.0f;
        const float s = 1.0f / 32.0f;
        const engine::Color4B c(255, static_cast<uint8_t>(i), 0, 255);
        quads[i].tl = {engine::Vec3(x, y + s, 0), c, {0, 1}};
        quads[i].bl = {engine::Vec3(x, y, 0), c, {0, 0}};
        quads[i].tr = {engine::Vec3(x + s, y + s, 0), c, {1, 1}};
        quads[i].br = {engine::Vec3(x + s, y, 0), c, {1, 0}};
    }
    // Commands are reused across frames and set up again each frame before being added.
    std::vector<engine::QuadCommand> commands(count);
    engine::Mat4 modelView;

    for (auto _ : state)
    {
        renderer->clear();
        renderer->clearDrawStats();
        for (size_t i = 0; i < count; ++i)
        {
            // Every command shares one texture, program state and blend function, so the renderer
            // may merge them; draws_per_frame shows how many draws it used.
            commands[i].init(0, texture, programState, engine::BlendFunc::ALPHA_PREMULTIPLIED, &quads[i], 1, modelView,
                             0);
            renderer->addCommand(&commands[i]);
        }
        renderer->render();
        // Keep the driver from queueing frames without bound.
        glFinish();
    }

    // Draw statistics are cleared at the start of each frame, so this reads the last frame's batch
    // count.
    state.counters["draws_per_frame"] = static_cast<double>(renderer->getDrawnBatches());
    state.counters["quads"] = static_cast<double>(count);
    // Iteration-invariant rate multiplies the count by iterations and divides by time; inverting
    // it gives the time per quad.
    state.counters["per_quad"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    // The renderer goes before the program caches, render-state blocks and configuration it uses
    // are destroyed.
    renderer.reset();
    glDeleteTextures(1, &texture);
    engine::GLProgramStateCache::destroyInstance();
    engine::GLProgramCache::destroyInstance();
    engine::RenderState::StateBlock::terminate();
    engine::Configuration::destroyInstance();
}

} // namespace

BENCHMARK(BM_RenderTexturedQuads)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
