#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace engine
{

/// The frame driver: stands in for the display link of a 60 Hz screen.
///
/// While linked, `runLoop` calls the Director's main-loop step once every
/// `interval` refreshes (1/60 s each) on the calling thread. Two clocks:
/// real (paced by the wall clock, the default) and stepped, where each step
/// advances the engine clock by exactly one frame interval and nothing
/// sleeps, so a run is the same every time.
class DirectorCaller
{
public:
    static constexpr double kRefreshRate = 60.0;

    static DirectorCaller* sharedDirectorCaller();
    /// Unlinks and forgets the shared driver; the running loop then returns.
    static void destroy();

    /// (Re)creates the link with the current interval.
    void startMainLoop();
    void stopMainLoop();
    /// Refreshes per frame = seconds x 60, truncated (1/60 s gives 1, 0.25 s gives 15).
    void setAnimationInterval(double seconds);
    int getInterval() const { return m_interval; }
    void setInterval(int interval) { m_interval = interval; }
    bool isLinked() const { return m_linked; }
    /// Number of times a link has been created (so a test can see replacements).
    uint32_t getLinkGeneration() const { return m_linkGeneration; }

    /// One firing: make the view's context current, step the Director.
    void doCaller();

    /// Drives frames until the driver is destroyed (the Director purged).
    /// Returns the number of main-loop steps made.
    static uint64_t runLoop();

    /// After this many steps the Director is asked to end (0: no limit).
    static void setFrameLimit(uint64_t frames);
    /// The stepped clock starts at `startSeconds` since 1970.
    static void setSteppedClock(bool stepped, int64_t startSeconds = 0);
    /// Runs on the loop's thread before every main-loop step, after the
    /// stepped clock has moved (a scripted play feeds its input and waits
    /// for worker threads here). Empty removes it.
    static void setBeforeStep(std::function<void()> hook);
    /// Runs once on the loop's thread when a quit was requested (signal,
    /// window closed), before the Director is asked to end, so the game can
    /// save first. Not run for the frame limit. Empty removes it.
    static void setQuitHandler(std::function<void()> handler);
    /// Asks the Director to end at the next step. Safe from signal handlers.
    static void requestQuit();

private:
    DirectorCaller() = default;

    int m_interval = 1;
    bool m_linked = false;
    uint32_t m_linkGeneration = 0;
};

} // namespace engine
