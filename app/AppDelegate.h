#pragma once

#include "engine/platform/Application.h"

#include "app/CommandLine.h"

class ScriptPlayer;

/// The game's application delegate: configures the Director and runs the
/// first scene.
class AppDelegate : public engine::Application
{
public:
    explicit AppDelegate(const CommandLine& options);
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    /// A play to run: sound goes to the loopback output and the player's
    /// pushes reach the remote-notification entry. Set before `run`.
    void setScriptPlayer(ScriptPlayer* player) { m_scriptPlayer = player; }

    bool didLaunch() const { return m_launched; }
    /// Between going to the background and coming back.
    bool isInBackground() const { return m_inBackground; }
    /// Frames the scheduler ran and the game time they added up to.
    uint64_t getFramesRun() const { return m_framesRun; }
    double getGameSeconds() const { return m_gameSeconds; }
    /// Whether the requested screenshot was written.
    bool didWriteScreenshot() const { return m_screenshotWritten; }

private:
    CommandLine m_options;
    bool m_launched = false;
    uint64_t m_framesRun = 0;
    double m_gameSeconds = 0.0;
    bool m_screenshotWritten = false;
    bool m_inBackground = false;
    ScriptPlayer* m_scriptPlayer = nullptr;
};
