#pragma once

// A Director drawing into a headless GL context of kSurface x kSurface pixels,
// with a running scene and a small white texture, for the frame benchmarks.
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/PoolManager.h"
#include "engine/platform/headless/EglContext.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"

#include <GLES2/gl2.h>
#include <unistd.h> // getpid

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace bench
{

constexpr int kSurface = 256;

/// Draws into the current headless context; swapping does nothing.
class HeadlessView : public engine::GLView
{
public:
    explicit HeadlessView(int width = kSurface, int height = kSurface)
    {
        setFrameSize(static_cast<float>(width), static_cast<float>(height));
        setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                engine::ResolutionPolicy::EXACT_FIT);
    }
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
};

struct Stage
{
    std::unique_ptr<engine::EglContext> context;
    engine::Director* director = nullptr;
    engine::RefPtr<engine::Texture2D> texture;
    engine::Scene* scene = nullptr;

    bool open()
    {
        context = engine::EglContext::create(kSurface, kSurface, {8, 8, 8, 8, 24, 8});
        if (!context || !context->makeCurrent())
            return false;
        engine::Clock::setStepped(true);
        director = engine::Director::getInstance();
        // The director keeps the view's only reference.
        director->setOpenGLView(engine::RefPtr<HeadlessView>::adopt(new HeadlessView()).get());
        texture = engine::RefPtr<engine::Texture2D>::adopt(new engine::Texture2D());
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
        texture = nullptr;
        director->end();
        director->mainLoop();
        // Nodes created outside the frame loop go with the stage.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::Clock::setStepped(false);
    }
};

/// A game screen's surface on the generated resources: a fresh writable folder named after the benchmark, a
/// width x height headless context with the Director on it, the clock stepped from `startSeconds`, the
/// resources' sd search paths and the given sprite sheets loaded.
struct ResourceStage
{
    std::unique_ptr<engine::EglContext> context;
    engine::Director* director = nullptr;
    std::string writable;

    bool open(const std::string& name, const std::string& resources, int width, int height, int64_t startSeconds,
              std::initializer_list<const char*> sheets, std::string& error)
    {
        writable = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
        std::filesystem::create_directories(writable);
        setenv("ENGINE_WRITABLE_DIR", (writable + "/").c_str(), 1);
        context = engine::EglContext::create(width, height, {8, 8, 8, 8, 24, 8});
        if (!context || !context->makeCurrent())
        {
            error = "no headless GL context";
            return false;
        }
        engine::Clock::setStepped(true, startSeconds);
        director = engine::Director::getInstance();
        // The director keeps the view's only reference.
        director->setOpenGLView(engine::RefPtr<HeadlessView>::adopt(new HeadlessView(width, height)).get());
        engine::FileUtils::getInstance()->setSearchPaths({resources + "/sd/", resources + "/"});
        for (const char* sheet : sheets)
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        return true;
    }
    void frame()
    {
        engine::Clock::advance(1.0 / 60.0);
        director->mainLoop();
        glFinish();
    }
    /// Ends the Director and the stepped clock; the writable folder goes with it.
    void close()
    {
        director->end();
        director->mainLoop();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::Clock::setStepped(false);
        std::filesystem::remove_all(writable);
    }
};

} // namespace bench
