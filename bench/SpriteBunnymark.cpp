// The peers' bouncing-sprites workload (bench-peers/bunny_common.h) on the
// engine: every bunny is an engine::Sprite in the running scene, moved by a
// per-frame update and drawn by the Director's frame loop, in an SDL window
// with a GL ES 2 context, vsync off. In the "batch" variant the sprites are
// children of sprite batch nodes (one per 16,384 sprites, what one atlas's
// 16-bit indices address) instead of the scene.
//
// usage: sprite_bunnymark N [tiny] [batch]
// Env: BUNNY_PNG (the 32 x 32 image), BENCH_WARMUP / BENCH_SECONDS (2 / 10).
// Prints "engine sprite N frames seconds ms_per_frame" (or "engine batch ...")
// like the peers.
#include "engine/core/Scheduler.h"
#include "engine/core/Size.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The peers' shared workload, used as it stands.
#include "bunny_common.h"

namespace
{

/// The Director's view over an SDL window.
class SdlView : public engine::GLView
{
public:
    SdlView(SDL_Window* window, float width, float height) : m_window(window)
    {
        setFrameSize(width, height);
        setDesignResolutionSize(width, height, engine::ResolutionPolicy::EXACT_FIT);
    }
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override { SDL_GL_SwapWindow(m_window); }
    void pollEvents() override
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
            if (event.type == SDL_QUIT)
                m_quit = true;
        }
    }
    bool quitRequested() const { return m_quit; }

private:
    SDL_Window* m_window;
    bool m_quit = false;
};

double nowSeconds()
{
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s N [tiny]\n", argv[0]);
        return 2;
    }
    const int n = std::atoi(argv[1]);
    bool tiny = false;
    bool batched = false;
    for (int i = 2; i < argc; ++i)
    {
        tiny = tiny || std::string(argv[i]) == "tiny";
        batched = batched || std::string(argv[i]) == "batch";
    }
    const char* png = std::getenv("BUNNY_PNG") ? std::getenv("BUNNY_PNG") : "bunny.png";

    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("engine bunnymark", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          BM_SCREEN_W, BM_SCREEN_H, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!window || !context)
    {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);

    engine::Director* director = engine::Director::getInstance();
    // The director keeps the view's only reference; `view` borrows it.
    auto* view = new SdlView(window, BM_SCREEN_W, BM_SCREEN_H);
    director->setOpenGLView(engine::RefPtr<SdlView>::adopt(view).get());

    engine::Texture2D* texture = director->getTextureCache()->addImage(png);
    if (!texture)
    {
        std::fprintf(stderr, "cannot load %s\n", png);
        return 1;
    }
    // Nearest sampling, as the peers draw.
    texture->setAliasTexParameters();
    const float sw = tiny ? 2.0f : texture->getContentSize().width;
    const float sh = tiny ? 2.0f : texture->getContentSize().height;

    std::vector<Bunny> bunnies(static_cast<size_t>(n));
    bm_init(bunnies.data(), n, sw, sh);

    engine::Scene* scene = engine::Scene::create();
    std::vector<engine::Sprite*> sprites;
    sprites.reserve(bunnies.size());
    engine::SpriteBatchNode* batch = nullptr;
    for (const Bunny& bunny : bunnies)
    {
        if (batched && (!batch || batch->getChildrenCount() == engine::TextureAtlas::MAX_CAPACITY))
        {
            const auto left = static_cast<ssize_t>(bunnies.size() - sprites.size());
            batch =
                engine::SpriteBatchNode::createWithTexture(texture, std::min(left, engine::TextureAtlas::MAX_CAPACITY));
            scene->addChild(batch);
        }
        engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(engine::Vec2::ZERO);
        if (tiny)
            sprite->setScale(sw / texture->getContentSize().width, sh / texture->getContentSize().height);
        sprite->setColor(engine::Color3B(bunny.r, bunny.g, bunny.b));
        // The peers count y down from the top.
        sprite->setPosition(bunny.x, BM_SCREEN_H - bunny.y - sh);
        if (batched)
            batch->addChild(sprite);
        else
            scene->addChild(sprite);
        sprites.push_back(sprite);
    }

    director->getScheduler()->schedulePerFrame(
        [&](float)
        {
            bm_update(bunnies.data(), n, sw, sh);
            for (size_t i = 0; i < sprites.size(); ++i)
                sprites[i]->setPosition(bunnies[i].x, BM_SCREEN_H - bunnies[i].y - sh);
        },
        scene, 0, false);
    director->runWithScene(scene);

    BmTimer timer;
    bm_timer_init(&timer, nowSeconds());
    bool done = false;
    while (!done && !view->quitRequested())
    {
        director->mainLoop();
        done = bm_frame_done(&timer, nowSeconds()) != 0;
    }
    bm_report(&timer, "engine", batched ? "batch" : "sprite", n);

    director->getScheduler()->unscheduleAllForTarget(scene);
    director->end();
    director->mainLoop();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
