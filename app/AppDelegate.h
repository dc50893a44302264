#pragma once

#include "engine/platform/Application.h"

#include "app/CommandLine.h"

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

    bool didLaunch() const { return m_launched; }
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
};
