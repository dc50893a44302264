#include "app/AppDelegate.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/platform/DirectorCaller.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/ui/alerts/DVLAlertController.h"

#include "app/PlaceholderLayer.h"
#include "app/Screenshot.h"
#include "game/data/GSUtilIOS.h"

#include <cstdlib>

AppDelegate::AppDelegate(const CommandLine& options) : m_options(options) {}

AppDelegate::~AppDelegate() = default;

namespace
{
const char* const kViewName = "Aquarium";
} // namespace

void AppDelegate::initGLContextAttrs()
{
    engine::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
}

bool AppDelegate::applicationDidFinishLaunching()
{
    engine::DirectorCaller::setSteppedClock(m_options.steppedClock, m_options.clockStart);
    engine::DirectorCaller::setFrameLimit(m_options.frames);
    // Closing the window or a signal must not lose what was played since the last save.
    engine::DirectorCaller::setQuitHandler(
        [this]
        {
            if (!m_inBackground)
                applicationDidEnterBackground();
        });

    engine::DVLAlertController::setFont("fonts/GameSans-Heavy.ttf");

    const DeviceProfile& profile = m_options.profile;
    setTargetPlatform(profile.tablet ? Platform::OS_IPAD : Platform::OS_IPHONE);
    GSUtilIOS::setPadQuery([tablet = profile.tablet] { return tablet; });
    engine::Device::setScreen(profile.screenScale,
                              profile.tablet ? engine::Device::Idiom::TABLET : engine::Device::Idiom::PHONE);

    engine::Director* director = engine::Director::getInstance();
    engine::GLViewImpl* view = nullptr;
    if (m_options.wantsWindow(CommandLine::displayPresent()))
    {
        view = engine::GLViewImpl::createWindowed(kViewName, profile.frameWidth, profile.frameHeight);
        if (!view && m_options.display == CommandLine::Display::WINDOW)
        {
            engine::logWarning("AppDelegate: no window, cannot start");
            return false;
        }
        if (!view)
            engine::logInfo("AppDelegate: no window, drawing off-screen");
    }
    const bool windowed = view != nullptr;
    // A play mixes sound itself, frame by frame; other off-screen runs mix
    // into the null device unless told otherwise.
    if (m_scriptPlayer)
        engine::experimental::AudioEngine::setOutput(engine::experimental::AudioEngine::Output::Loopback);
    else if (!windowed)
        setenv("ALSOFT_DRIVERS", "null", 0);
    engine::experimental::AudioEngine::setScheduler(director->getScheduler());
    engine::network::HttpClient::setScheduler(director->getScheduler());
    if (!view)
        view = engine::GLViewImpl::createHeadless(kViewName, profile.frameWidth, profile.frameHeight);
    if (!view)
    {
        engine::logWarning("AppDelegate: no GL view, cannot start");
        return false;
    }
    director->setOpenGLView(view);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60.0f);

    const ResolutionSetup setup = ResolutionSetup::forFrame(view->getFrameSize(), profile.tablet);
    view->setDesignResolutionSize(setup.designSize.width, setup.designSize.height, setup.policy);
    director->setContentScaleFactor(setup.contentScale);
    engine::logInfo("AppDelegate: %s '%s' %dx%d, design %.2fx%.2f (policy %d), folder \"%s\", content scale %.1f",
                    windowed ? "window" : "headless", profile.name.c_str(), profile.frameWidth, profile.frameHeight,
                    static_cast<double>(view->getDesignResolutionSize().width),
                    static_cast<double>(view->getDesignResolutionSize().height), static_cast<int>(setup.policy),
                    setup.folder.c_str(), static_cast<double>(setup.contentScale));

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

    director->runWithScene(PlaceholderLayer::createScene());
    m_launched = true;
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    m_inBackground = true;
    engine::Director::getInstance()->stopAnimation();
    engine::logInfo("AppDelegate: entered the background");
}

void AppDelegate::applicationWillEnterForeground()
{
    m_inBackground = false;
    engine::Director::getInstance()->startAnimation();
    engine::logInfo("AppDelegate: entering the foreground");
}
