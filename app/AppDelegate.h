#pragma once

#include "engine/platform/Application.h"

#include "app/CommandLine.h"
#include "app/ServiceStandIns.h"
#include "app/ServicesSettings.h"
#include "app/StoreStandIn.h"

#include <memory>

class ScriptPlayer;

namespace engine
{
class GLViewImpl;
}

/// The game's application delegate: configures the Director and runs the
/// first scene.
class AppDelegate : public engine::Application
{
public:
    explicit AppDelegate(const CommandLine& options);
    ~AppDelegate() override;

    /// Registers every screen by name (the game's and the touch-logging
    /// placeholder), so names can be checked before the first frame. Safe to
    /// call again.
    static void registerScreens();

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    /// A play to run: sound goes to the loopback output and the player's
    /// pushes reach the remote-notification entry. Set before `run`.
    void setScriptPlayer(ScriptPlayer* player) { m_scriptPlayer = player; }

    /// The pop-up ad closed with `closeType`: 100 and 101 preload the next
    /// one and raise the popup-closed flag; other types are ignored.
    void onPopupClosed(int closeType);
    /// The rewarded video ended: the music resumes, then a live aquarium
    /// hears of a reward (not skipped, key "default") or of the close.
    void onVideoFinished(const std::string& key, bool skipped);
    /// A remote notification (its JSON payload): reminders cancelled; an
    /// alert text holding the new-release marker opens the recommended apps.
    void onRemoteNotification(const std::string& payload);
    /// The alert text of a payload: "aps" / "alert" as a text, or the
    /// "body" of an alert dictionary; empty when absent.
    static std::string alertOf(const std::string& payload);
    ServiceStandIns* getServices() const { return m_services.get(); }

    bool didLaunch() const { return m_launched; }
    /// Between going to the background and coming back.
    bool isInBackground() const { return m_inBackground; }
    /// Frames the scheduler ran and the game time they added up to.
    uint64_t getFramesRun() const { return m_framesRun; }
    double getGameSeconds() const { return m_gameSeconds; }
    /// Whether the requested screenshot was written.
    bool didWriteScreenshot() const { return m_screenshotWritten; }

private:
    /// The clock, frame limit, quit handler, resource folder and device the command line asks for.
    void applyOptions();
    /// Removes the temporary files that kills left mid-write in the save and caches folders (and their
    /// content staging and shares folders); nothing outside them.
    void clearLeftoverTemporaries();
    /// A window when the command line wants one: `view` null when none opened; false when one was
    /// required and none opened (logged).
    bool openWindow(engine::GLViewImpl*& view);
    void prepareAudio(bool windowed);
    void startServices(bool windowed);
    /// The design resolution, search folder and screen flags for the view's frame size.
    void applyResolution(engine::GLViewImpl* view, bool windowed);
    /// Frame counting, the requested screenshot and the exit-at-scene check.
    void watchFrames(engine::GLViewImpl* view);
    void preloadResources();

    CommandLine m_options;
    ServicesSettings m_servicesSettings;
    std::unique_ptr<ServiceStandIns> m_services;
    std::unique_ptr<StoreStandIn> m_store;
    bool m_launched = false;
    uint64_t m_framesRun = 0;
    double m_gameSeconds = 0.0;
    bool m_screenshotWritten = false;
    bool m_inBackground = false;
    bool m_exitSceneDrawn = false;
    ScriptPlayer* m_scriptPlayer = nullptr;
};
