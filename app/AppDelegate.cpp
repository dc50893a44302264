#include "app/AppDelegate.h"

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/DirectorCaller.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"

#include "app/Screenshot.h"

AppDelegate::AppDelegate(const CommandLine& options) : m_options(options) {}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::applicationDidFinishLaunching()
{
    engine::DirectorCaller::setSteppedClock(m_options.steppedClock);
    engine::DirectorCaller::setFrameLimit(m_options.frames);

    engine::Director* director = engine::Director::getInstance();
    engine::GLViewImpl* view =
        engine::GLViewImpl::createHeadless("Aquarium", m_options.frameWidth, m_options.frameHeight);
    if (!view)
    {
        engine::log("AppDelegate: no GL view, cannot start");
        return false;
    }
    director->setOpenGLView(view);
    director->setAnimationInterval(1.0f / 60.0f);
    director->setDisplayStats(false);

    // Counts the frames the game saw and the time they carried.
    director->getScheduler()->schedulePerFrame(
        [this](float dt)
        {
            ++m_framesRun;
            m_gameSeconds += static_cast<double>(dt);
        },
        this, 0, false);

    if (!m_options.screenshotPath.empty())
    {
        // After the last frame is drawn and before it is presented.
        director->getEventDispatcher()->addCustomEventListener(
            engine::Director::EVENT_AFTER_DRAW,
            [this, view](engine::EventCustom*)
            {
                if (m_framesRun != m_options.frames)
                    return;
                const engine::Size& size = view->getFrameSize();
                m_screenshotWritten = saveScreenshot(m_options.screenshotPath, static_cast<int>(size.width),
                                                     static_cast<int>(size.height));
            });
    }

    director->runWithScene(engine::Scene::create());
    m_launched = true;
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    engine::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground()
{
    engine::Director::getInstance()->startAnimation();
}
