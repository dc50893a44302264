#pragma once

#include "engine/core/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"

#include "support/FakeView.h"
#include "support/GlTest.h"

#include <gtest/gtest.h>

namespace test
{

/// A fresh Director per test, stepped frame by frame; purged afterwards.
/// A GL context is current, so the frames build the built-in programs.
class SceneFixture : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        engine::Clock::setStepped(true);
        director = engine::Director::getInstance();
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
    }
    void TearDown() override
    {
        director->end();
        director->mainLoop();
        engine::Clock::setStepped(false);
    }
    void frame()
    {
        engine::Clock::advance(1.0 / 60.0);
        director->mainLoop();
    }
    /// Runs a new scene and returns it once it is running.
    engine::Scene* runScene()
    {
        engine::Scene* scene = engine::Scene::create();
        director->runWithScene(scene);
        frame();
        return scene;
    }

    engine::Director* director = nullptr;
    engine::EventDispatcher* dispatcher = nullptr;
};

} // namespace test
