#pragma once

#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include "SceneFixture.h"
#include "support/GlTest.h"
#include "support/TempDir.h"

#include <cstdlib>

namespace test
{

/// A fresh Director per test drawing into the headless GL surface (64 x 64
/// points and pixels, default "3d" projection), with a temporary directory
/// as the only search path. Frames are stepped; purged afterwards.
class RenderFixture : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (HasFatalFailure())
            return;
        engine::Clock::setStepped(true);
        director = engine::Director::getInstance();
        FakeView::install(director, kWidth, kHeight);
        engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
    }
    void TearDown() override
    {
        if (director)
        {
            director->end();
            director->mainLoop();
        }
        engine::Clock::setStepped(false);
        GlTest::TearDown();
    }

    void frame()
    {
        engine::Clock::advance(1.0 / 60.0);
        director->mainLoop();
    }
    /// Runs a new scene and returns it; nothing is drawn yet.
    engine::Scene* runScene()
    {
        engine::Scene* scene = engine::Scene::create();
        director->runWithScene(scene);
        return scene;
    }
    /// Whether each channel is within `tolerance` of the expected colour.
    static ::testing::AssertionResult near(const engine::Color4B& actual, const engine::Color4B& expected,
                                           int tolerance = 2)
    {
        const int d[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b, actual.a - expected.a};
        for (int v : d)
        {
            if (std::abs(v) > tolerance)
                return ::testing::AssertionFailure()
                       << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
                       << int(actual.a) << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
                       << int(expected.b) << ", " << int(expected.a) << ")";
        }
        return ::testing::AssertionSuccess();
    }

    engine::Director* director = nullptr;
    TempDir dir;
};

} // namespace test
