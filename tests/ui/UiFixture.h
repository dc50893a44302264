#pragma once

#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include "support/FakeView.h"
#include "support/GlTest.h"
#include "support/TempDir.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace test
{

/// A running scene drawn into the 64 x 64 headless surface (points =
/// pixels, default camera), fingers fed through the GL view to the real
/// event dispatcher, frames stepped. A temporary directory is the only
/// search path.
class UiFixture : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (HasFatalFailure())
            return;
        engine::Clock::setStepped(true);
        director = engine::Director::getInstance();
        const engine::Size size = viewSize();
        FakeView::install(director, size.width, size.height);
        engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
        scene = engine::Scene::create();
        director->runWithScene(scene);
        frame();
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

    /// The view's size in points; the drawing surface stays kWidth x kHeight.
    virtual engine::Size viewSize() const { return engine::Size(kWidth, kHeight); }

    void frame()
    {
        engine::Clock::advance(1.0 / 60.0);
        director->mainLoop();
    }

    // Fingers, in GL points (origin lower left).
    void down(float x, float y, intptr_t id = 1) { touch(&engine::GLView::handleTouchesBegin, x, y, id); }
    void move(float x, float y, intptr_t id = 1) { touch(&engine::GLView::handleTouchesMove, x, y, id); }
    void up(float x, float y, intptr_t id = 1) { touch(&engine::GLView::handleTouchesEnd, x, y, id); }
    void cancel(float x, float y, intptr_t id = 1) { touch(&engine::GLView::handleTouchesCancel, x, y, id); }
    void tap(float x, float y, intptr_t id = 1)
    {
        down(x, y, id);
        up(x, y, id);
    }

    /// A layer under everything else that records the began phases it gets.
    engine::Layer* addListenerBehind(std::vector<std::string>* heard)
    {
        engine::Layer* behind = engine::Layer::create();
        scene->addChild(behind, -100);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [heard](engine::Touch*, engine::Event*)
        {
            heard->push_back("began");
            return true;
        };
        listener->onTouchEnded = [heard](engine::Touch*, engine::Event*) { heard->push_back("ended"); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, behind);
        return behind;
    }

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
    TempDir dir;

private:
    using Handler = void (engine::GLView::*)(int, const intptr_t[], const float[], const float[]);
    void touch(Handler handler, float x, float y, intptr_t id)
    {
        const float viewY = viewSize().height - y;
        (director->getOpenGLView()->*handler)(1, &id, &x, &viewY);
    }
};

} // namespace test
