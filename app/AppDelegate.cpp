/*
 * Launches the game as its command line asks, then passes later platform events on to the game's
 * singletons. applicationDidFinishLaunching runs a fixed sequence, and each step relies on the
 * ones before it: options, leftover temporaries, a window or off-screen view, audio, network,
 * services, resolution, frame watching, preloading, screen registration and the first scene. The
 * per-frame callback from watchFrames updates m_framesRun and m_gameSeconds, and the after-draw
 * listeners read them to take the screenshot or end the run. startServices creates m_services and
 * m_store. Their pop-up, video and push events come back through onPopupClosed, onVideoFinished
 * and onRemoteNotification.
 */
#include "app/AppDelegate.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/AtomicWrite.h"
#include "engine/core/FileUtils.h"
#include "engine/core/FileUtilsLinux.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/UserDefault.h"
#include "engine/json/Json.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/platform/DirectorCaller.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/ui/alerts/DVLAlertController.h"

#include "app/PlaceholderLayer.h"
#include "app/Screenshot.h"
#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"
#include "game/data/ContentInstall.h"
#include "game/data/GSUtil.h"
#include "game/data/GSUtilIOS.h"
#include "game/data/GameFonts.h"
#include "game/data/GameSettings.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/GameScreens.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/ShellScreens.h"
#include "game/screens/title/ParseScene.h"
#include "game/screens/title/TitleScene.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Only copies the options; nothing is set up until applicationDidFinishLaunching.
AppDelegate::AppDelegate(const CommandLine& options) : m_options(options) {}

AppDelegate::~AppDelegate()
{
    // GSUtilIOS holds a plain pointer to the services set in startServices. It is cleared only
    // while it still points at this delegate's services, so a platform set elsewhere is left alone
    // and nothing keeps pointing at the object the unique_ptr is about to delete.
    if (m_services && GSUtilIOS::getPlatform() == m_services.get())
        GSUtilIOS::setPlatform(nullptr);
}

namespace
{
const char* const kViewName = "Aquarium";
} // namespace

// Static, so names can be registered before any delegate exists; the launch calls it again just
// before the first scene is created by name.
void AppDelegate::registerScreens()
{
    registerGameScreens();
    // The plain touch-logging layer, for plays that test the harness itself.
    ScreenRegistry::add("PlaceholderLayer", PlaceholderLayer::createScene);
}

void AppDelegate::initGLContextAttrs()
{
    engine::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
}

// Returns false in two cases: a required window did not open, or neither a window nor an
// off-screen view could be made. m_launched turns true only once the first scene runs.
bool AppDelegate::applicationDidFinishLaunching()
{
    // Runs first: it sets the resource bundle path, the target platform and the device idiom
    // before any file or screen code reads them.
    applyOptions();
    // Runs before the services and the preload open files in the save and cache folders.
    clearLeftoverTemporaries();
    const DeviceProfile& profile = m_options.profile;
    engine::Director* director = engine::Director::getInstance();
    // The start-up sheets decode beside the GL and audio set-up; the frame size names their folder already.
    // A window that comes out another size only wastes the early decoding.
    GSUtilScreens::getInstance()->prefetchPreloadImages(
        ResolutionSetup::forFrame(
            engine::Size(static_cast<float>(profile.frameWidth), static_cast<float>(profile.frameHeight)),
            profile.tablet)
            .folder);
    engine::GLViewImpl* view = nullptr;
    if (!openWindow(view))
        return false;
    // Taken before the off-screen fallback below, so windowed tells audio, services and the log
    // whether a real window opened, not merely whether a view exists.
    const bool windowed = view != nullptr;
    prepareAudio(windowed);
    engine::network::HttpClient::setScheduler(director->getScheduler());
    // Off-screen view at the profile's frame size. It is made when no window was wanted, or when a
    // window that was not required failed to open.
    if (!view)
        view = engine::GLViewImpl::createHeadless(kViewName, profile.frameWidth, profile.frameHeight);
    if (!view)
    {
        engine::logWarning("AppDelegate: no GL view, cannot start");
        return false;
    }
    // The network library opens beside the rest of the launch; the content sync's first request takes it.
    engine::network::HttpClient::prepare();
    director->setOpenGLView(view);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60.0f);

    // Must run before registerForPush below, which dereferences the m_services it creates.
    startServices(windowed);
    // Sets the search folder before preloadResources, so the preload looks for its sheets in that
    // folder.
    applyResolution(view, windowed);
    watchFrames(view);
    preloadResources();

    // Registration must come before ScreenRegistry::createScene. An empty --scene starts at
    // ParseScene instead.
    registerScreens();
    director->runWithScene(m_options.startScene.empty() ? ParseScene::createScene()
                                                        : ScreenRegistry::createScene(m_options.startScene));
    m_services->registerForPush();
    m_launched = true;
    return true;
}

void AppDelegate::applyOptions()
{
    engine::DirectorCaller::setSteppedClock(m_options.steppedClock, m_options.clockStart);
    engine::DirectorCaller::setFrameLimit(m_options.frames);
    // Closing the window or a signal must not lose what was played since the last save.
    engine::DirectorCaller::setQuitHandler(
        [this]
        {
            // The flag check means a quit that comes after the game already went to the background
            // does not save and pause a second time.
            if (!m_inBackground)
                applicationDidEnterBackground();
        });

    if (!m_options.resourcesDir.empty())
    {
        // Only the Linux file utilities take a bundle path; with any other FileUtils instance the
        // --resources folder is not applied here. The path is made absolute against the current
        // directory.
        if (auto* files = dynamic_cast<engine::FileUtilsLinux*>(engine::FileUtils::getInstance()))
            files->setBundlePath(std::filesystem::absolute(m_options.resourcesDir).string());
    }
    engine::DVLAlertController::setFont(GameFonts::kHeavy);

    const DeviceProfile& profile = m_options.profile;
    // The one tablet flag feeds three places: the target platform, the pad query and the device
    // idiom (with the profile's screen scale). The pad query captures the flag by value.
    setTargetPlatform(profile.tablet ? Platform::OS_IPAD : Platform::OS_IPHONE);
    GSUtilIOS::setPadQuery([tablet = profile.tablet] { return tablet; });
    engine::Device::setScreen(profile.screenScale,
                              profile.tablet ? engine::Device::Idiom::TABLET : engine::Device::Idiom::PHONE);
}

void AppDelegate::clearLeftoverTemporaries()
{
    // Before anything reads or writes there; the folder lock keeps any other game out. Only the names the game
    // writes: a save folder set to a shared place may hold a user's files that merely look like ours.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string saves = files->getWritablePath();
    const std::string caches = files->getCachesPath();
    const std::string bundle = GSUtilIOS::getBundleIdentifier() + ".";
    const struct
    {
        std::string folder;
        bool mayBeLink; ///< the folder the user chose; the game's own subfolders are never links
        std::vector<std::string> targets;
    } places[] = {
        {saves, true, {bundle, engine::UserDefault::storeFileName(), "screenshot.jpg"}},
        {saves.empty() ? std::string() : ContentInstall::stagingFolder(), false, {bundle}},
        {caches.empty() ? std::string() : caches + "services/", false, {"notifications.json"}},
        {caches.empty() ? std::string() : caches + "shares/", false, {"share-"}},
    };
    for (const auto& place : places)
    {
        if (place.folder.empty())
            continue;
        std::error_code error;
        // Drops the last character, the trailing '/' the folder strings end with (as in caches +
        // "services/"), so the status call looks at the folder itself.
        const std::filesystem::path path(place.folder.substr(0, place.folder.size() - 1));
        // status follows links, so a user-chosen save folder that is a symlink still gets cleaned.
        // symlink_status does not, so a game subfolder that is a link reads as a symlink and is
        // skipped.
        const std::filesystem::file_type type = place.mayBeLink ? std::filesystem::status(path, error).type()
                                                                : std::filesystem::symlink_status(path, error).type();
        // A missing folder sets error and yields a type other than directory, so it is skipped
        // without a log.
        if (type != std::filesystem::file_type::directory)
            continue;
        const int removed = engine::removeAtomicWriteLeftovers(place.folder, place.targets);
        if (removed > 0)
            engine::logInfo("AppDelegate: removed %d temporary files an interrupted save left in %s", removed,
                            place.folder.c_str());
    }
}

bool AppDelegate::openWindow(engine::GLViewImpl*& view)
{
    const DeviceProfile& profile = m_options.profile;
    view = nullptr;
    // With --headless, or in auto mode with neither DISPLAY nor WAYLAND_DISPLAY set, no window is
    // tried and the launch continues with a null view.
    if (!m_options.wantsWindow(CommandLine::displayPresent()))
        return true;
    view = engine::GLViewImpl::createWindowed(kViewName, profile.frameWidth, profile.frameHeight);
    // Only an explicit --window turns a failed window into a failed launch; in auto mode the
    // caller falls back to an off-screen view.
    if (!view && m_options.display == CommandLine::Display::WINDOW)
    {
        engine::logWarning("AppDelegate: no window, cannot start");
        return false;
    }
    if (!view)
        engine::logInfo("AppDelegate: no window, drawing off-screen");
    return true;
}

void AppDelegate::prepareAudio(bool windowed)
{
    // A play mixes sound itself, frame by frame; other off-screen runs mix
    // into the null device unless told otherwise. Off screen no system
    // back end is probed: PulseAudio's would write into HOME and draw from
    // the process's rand(), which the particles share.
    if (m_scriptPlayer)
        engine::experimental::AudioEngine::setOutput(engine::experimental::AudioEngine::Output::Loopback);
    // The zero overwrite argument of setenv keeps any ALSOFT_DRIVERS already in the environment.
    // It is set before prepare opens the device.
    if (!windowed)
        setenv("ALSOFT_DRIVERS", "null", 0);
    engine::experimental::AudioEngine::setScheduler(engine::Director::getInstance()->getScheduler());
    // The device opens beside the GL set-up; the preload's first sound takes it.
    engine::experimental::AudioEngine::prepare();
}

void AppDelegate::applyResolution(engine::GLViewImpl* view, bool windowed)
{
    const DeviceProfile& profile = m_options.profile;
    engine::Director* director = engine::Director::getInstance();
    // Uses the view's actual frame size, not the profile's, so a window that opened at another
    // size gets the design size, folder and screen flags of its real size.
    const ResolutionSetup setup = ResolutionSetup::forFrame(view->getFrameSize(), profile.tablet);
    view->setDesignResolutionSize(setup.designSize.width, setup.designSize.height, setup.policy);
    director->setContentScaleFactor(setup.contentScale);
    // Frames 481-959 pixels high keep the search paths as they are.
    if (!setup.folder.empty())
        engine::FileUtils::getInstance()->setSearchPaths({setup.folder});
    GameSettings* settings = GameSettings::getInstance();
    // A screen type of 0 and a false tall flag leave whatever GameSettings already holds; the tall
    // flag is only ever set here, never cleared.
    if (setup.screenType != 0)
        settings->setScreenType(setup.screenType);
    if (setup.tallScreen)
        settings->setTallScreenFlg(true);
    engine::logInfo("AppDelegate: search paths \"%s\", screen type %d, tall %s, pad %s", setup.folder.c_str(),
                    settings->getScreenType(), settings->getTallScreenFlg() ? "yes" : "no",
                    settings->getPadFlg() ? "yes" : "no");
    engine::logInfo("AppDelegate: %s '%s' %dx%d, design %.2fx%.2f (policy %d), folder \"%s\", content scale %.1f",
                    windowed ? "window" : "headless", profile.name.c_str(), profile.frameWidth, profile.frameHeight,
                    static_cast<double>(view->getDesignResolutionSize().width),
                    static_cast<double>(view->getDesignResolutionSize().height), static_cast<int>(setup.policy),
                    setup.folder.c_str(), static_cast<double>(setup.contentScale));
}

void AppDelegate::watchFrames(engine::GLViewImpl* view)
{
    engine::Director* director = engine::Director::getInstance();
    // Counts the frames the game saw and the time they carried; the store
    // answers on frames too.
    director->getScheduler()->schedulePerFrame(
        [this](float dt)
        {
            // Runs once per scheduler update, so after N updates the count is N. The screenshot
            // listener compares it with --frames, which the command line requires to be non-zero
            // when a screenshot is asked for.
            ++m_framesRun;
            m_gameSeconds += static_cast<double>(dt);
            if (m_store)
                m_store->update(dt);
        },
        this, 0, false);

    if (!m_options.screenshotPath.empty())
    {
        // After the last frame is drawn and before it is presented.
        director->getEventDispatcher()->addCustomEventListener(
            engine::Director::EVENT_AFTER_DRAW,
            [this, view](engine::EventCustom*)
            {
                // Called on every draw; only the draw at which the count equals --frames is
                // written. For example, --frames 3 writes the third frame's draw.
                if (m_framesRun != m_options.frames)
                    return;
                const engine::Size& size = view->getFrameSize();
                // The size passed is the frame size in pixels, not the design size, truncated from
                // float.
                m_screenshotWritten = saveScreenshot(m_options.screenshotPath, static_cast<int>(size.width),
                                                     static_cast<int>(size.height));
            });
    }

    if (!m_options.exitAtScene.empty())
    {
        // Start-up timing: the first frame drawn with the screen running ends the run.
        director->getEventDispatcher()->addCustomEventListener(
            engine::Director::EVENT_AFTER_DRAW,
            [this, director](engine::EventCustom*)
            {
                std::string got;
                // The flag stops a second print and a second end() on draws that may still happen
                // after end() is requested.
                if (m_exitSceneDrawn || !runningSceneIs(m_options.exitAtScene, got))
                    return;
                m_exitSceneDrawn = true;
                std::printf("game: %s drawn at frame %llu\n", m_options.exitAtScene.c_str(),
                            static_cast<unsigned long long>(m_framesRun));
                // Flushed at once so the line reaches a pipe before the process ends.
                std::fflush(stdout);
                director->end();
            });
    }
}

void AppDelegate::preloadResources()
{
    // Until the resource tree is part of the build there is nothing to preload.
    if (engine::FileUtils::getInstance()->isFileExist("UI.plist"))
    {
        // The first two screens' pictures decode while the preload uploads the sheets.
        if (m_options.startScene.empty())
        {
            // Only the default start prefetches these two screens' pictures; a run with --scene
            // begins on another screen.
            ParseScene::prefetchImages();
            TitleScene::prefetchImages();
        }
        GSUtilScreens::getInstance()->preloadResources();
    }
    else
        engine::logInfo("AppDelegate: no resource tree, nothing preloaded");
}

void AppDelegate::startServices(bool windowed)
{
    // Given on the command line, else among the resources, else the shipped
    // one beside the executable.
    std::string path = m_options.servicesPath;
    // Searches the resource folders known so far, which include the bundle path applyOptions set.
    if (path.empty())
        path = engine::FileUtils::getInstance()->fullPathForFilename(ServicesSettings::kFileName);
    if (path.empty())
    {
        std::error_code error;
        const std::filesystem::path shipped =
            std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / ServicesSettings::kFileName;
        if (!error && std::filesystem::is_regular_file(shipped, error))
            path = shipped.string();
    }
    if (path.empty())
        engine::logWarning("AppDelegate: no %s beside the game or among its resources", ServicesSettings::kFileName);
    else
        m_servicesSettings.loadFile(path);

    ParseScene::setBackend({m_servicesSettings.getString("contentBaseUrl"),
                            m_servicesSettings.getString("backendApplicationId"),
                            m_servicesSettings.getString("backendRestKey"),
                            m_servicesSettings.getNumber("contentSyncDeadlineSeconds", 60.0)});
    // Pinning is applied only when the setting is present and the HTTP client instance exists.
    const std::string pin = m_servicesSettings.getString("contentCertificatePin");
    if (!pin.empty())
    {
        if (engine::network::HttpClient* client = engine::network::HttpClient::getInstance())
            client->setSSLVerification(pin);
    }

    const std::string opener = m_servicesSettings.getString("urlOpener");
    // An empty urlOpener gives an empty command vector, not a vector holding one empty string.
    engine::UrlOpener::setCommand(opener.empty() ? std::vector<std::string>{} : std::vector<std::string>{opener});
    m_services = std::make_unique<ServiceStandIns>(m_servicesSettings, windowed);
    // Handlers and the platform pointer are set before start, so events raised during start
    // already reach this delegate.
    m_services->setPopupClosedHandler([this](int closeType) { onPopupClosed(closeType); });
    m_services->setVideoFinishedHandler([this](const std::string& key, bool skipped)
                                        { onVideoFinished(key, skipped); });
    GSUtilIOS::setPlatform(m_services.get());
    m_services->start();
    // The store reads from the settings file's folder, with a trailing slash: settings at
    // /opt/game/x.json give "/opt/game/". With no settings file it gets an empty folder.
    const std::string folder = path.empty() ? std::string() : std::filesystem::path(path).parent_path().string() + "/";
    m_store = std::make_unique<StoreStandIn>(m_servicesSettings, folder);
    if (m_scriptPlayer)
        m_scriptPlayer->setPushHandler([this](const std::string& payload) { onRemoteNotification(payload); });
}

void AppDelegate::applicationDidEnterBackground()
{
    // Set first, so the quit handler, which calls this only while the flag is false, cannot start
    // the save again.
    m_inBackground = true;
    engine::Director::getInstance()->stopAnimation();
    GSUtil* util = GSUtil::getInstance();
    GSUtilSound* sound = GSUtilSound::getInstance();
    util->setFooterAdVisible(false);
    GSUtilScreens::getInstance()->saveAll();
    util->scheduleLocalNotifications();
    sound->pauseBGM();
    engine::logInfo("AppDelegate: entered the background");
}

void AppDelegate::applicationWillEnterForeground()
{
    m_inBackground = false;
    engine::Director::getInstance()->startAnimation();
    GameSettings* settings = GameSettings::getInstance();
    ShellScreens* screens = ShellScreens::get();
    GSUtil* util = GSUtil::getInstance();
    GSUtilSound* sound = GSUtilSound::getInstance();
    // The footer ad comes back only when the tutorial and title-shown flags are both set and
    // neither the title nor the story screen is on stage; otherwise it stays hidden.
    if (settings->getTutorialFlg() && !screens->isTitleOnStage() && !screens->isStoryOnStage() &&
        settings->getTitleShownFlg())
        util->setFooterAdVisible(true);
    sound->resumeBGM();
    engine::logInfo("AppDelegate: entering the foreground");
}

void AppDelegate::onPopupClosed(int closeType)
{
    if (closeType != 100 && closeType != 101)
        return;
    // m_services is null before startServices runs; the event then goes unrecorded, but the flag
    // below is still raised.
    if (m_services)
        m_services->record("interstitial", "\"event\":\"preload\"");
    GameSettings::getInstance()->setPopupClosedFlg(true);
}

void AppDelegate::onVideoFinished(const std::string& key, bool skipped)
{
    // Music resumes for every finished video, even when the aquarium is not on stage.
    GSUtilSound::getInstance()->resumeBGM();
    ShellScreens* screens = ShellScreens::get();
    if (!screens->isAquariumOnStage())
        return;
    // A reward needs both an unskipped video and the key "default"; a skipped video or any other
    // key counts as a close.
    if (!skipped && key == "default")
        screens->videoAdRewarded(0.0f);
    else
        screens->videoAdClosed();
}

// Examples: {"aps":{"alert":"Hi"}} gives "Hi" and {"aps":{"alert":{"body":"B"}}} gives "B".
// Invalid JSON, a non-object "aps", a missing alert or an alert of another type give "".
std::string AppDelegate::alertOf(const std::string& payload)
{
    engine::Json* root = engine::Json_parse(payload.c_str());
    std::string alert;
    engine::Json* aps = root ? engine::Json_getItem(root, "aps") : nullptr;
    engine::Json* entry = aps && aps->type == engine::Json_Object ? engine::Json_getItem(aps, "alert") : nullptr;
    if (entry && entry->type == engine::Json_String)
        alert = entry->valueString;
    else if (entry && entry->type == engine::Json_Object)
    {
        // The dictionary form: its message text is searched.
        const char* body = engine::Json_getString(entry, "body", nullptr);
        alert = body ? body : "";
    }
    // The text is already copied into the std::string, so the parsed tree can be disposed of here.
    engine::Json_dispose(root);
    return alert;
}

void AppDelegate::onRemoteNotification(const std::string& payload)
{
    const std::string alert = alertOf(payload);
    if (m_services)
        m_services->recordPush(alert);
    // Pending local reminders are cancelled on every push, whatever its text.
    GSUtil::getInstance()->cancelLocalNotifications();
    // The marker may appear anywhere in the alert text.
    if (alert.find("【Newリリース】") != std::string::npos)
        GSUtil::getInstance()->openRecommendApps();
}
