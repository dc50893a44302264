/*
 * Drives the Director's frames from one shared driver object. Each pass of runLoop waits on the
 * wall clock or moves the stepped clock, runs the before-step hook, turns a quit request or the
 * frame limit into a single Director end, and then steps the Director. The loop runs while the
 * driver exists and is linked, so destroy or stopMainLoop is what makes it return. The frame
 * limit, the quit flag and both hooks are file-level statics, not members of the driver.
 */
#include "engine/platform/DirectorCaller.h"

#include "engine/core/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/DisplayLinkDirector.h"
#include "engine/scene/GLView.h"

#include <chrono>
#include <csignal>
#include <thread>

namespace engine
{

namespace
{
// Created by the first sharedDirectorCaller call. destroy sets it back to null, and runLoop's
// condition checks that before every step.
DirectorCaller* s_caller = nullptr;
uint64_t s_frameLimit = 0;
// It is volatile sig_atomic_t so that requestQuit can set it from a signal handler. runLoop clears
// it on return, so the next run starts with no quit pending.
volatile std::sig_atomic_t s_quitRequested = 0;

std::function<void()>& beforeStep()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()>& quitHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

DirectorCaller* DirectorCaller::sharedDirectorCaller()
{
    if (!s_caller)
        s_caller = new DirectorCaller();
    return s_caller;
}

void DirectorCaller::destroy()
{
    if (!s_caller)
        return;
    s_caller->stopMainLoop();
    delete s_caller;
    s_caller = nullptr;
}

void DirectorCaller::startMainLoop()
{
    // Unlinking first and then bumping the generation makes every start count as a new link, even
    // when the driver was already linked.
    stopMainLoop();
    m_linked = true;
    m_linkGeneration++;
}

void DirectorCaller::stopMainLoop()
{
    m_linked = false;
}

void DirectorCaller::setAnimationInterval(double seconds)
{
    stopMainLoop();
    // The value is truncated. 0.25 s gives 15 refreshes, which runLoop turns back into 15 / 60 =
    // 0.25 s per frame. A result of 0 runs as 1 refresh.
    m_interval = static_cast<int>(seconds * kRefreshRate);
    m_linked = true;
    m_linkGeneration++;
}

void DirectorCaller::doCaller()
{
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (view)
        view->makeContextCurrent();
    // A stopped director draws nothing and so polls nothing; the window must
    // still hear its events (a restore brings the game back).
    auto* displayLink = dynamic_cast<DisplayLinkDirector*>(director);
    if (view && displayLink && displayLink->isInvalid() && !director->isPurgeScheduled())
        view->pollEvents();
    director->mainLoop();
}

void DirectorCaller::setFrameLimit(uint64_t frames)
{
    s_frameLimit = frames;
}

void DirectorCaller::setSteppedClock(bool stepped, int64_t startSeconds)
{
    Clock::setStepped(stepped, startSeconds);
}

void DirectorCaller::setBeforeStep(std::function<void()> hook)
{
    beforeStep() = std::move(hook);
}

void DirectorCaller::setQuitHandler(std::function<void()> handler)
{
    quitHandler() = std::move(handler);
}

void DirectorCaller::requestQuit()
{
    s_quitRequested = 1;
}

uint64_t DirectorCaller::runLoop()
{
    using SteadyClock = std::chrono::steady_clock;
    uint64_t steps = 0;
    bool endRequested = false;
    // Deadlines build up from this starting point, so oversleeping in one frame is taken out of
    // the next one instead of adding up.
    auto nextFire = SteadyClock::now();

    while (s_caller && s_caller->m_linked)
    {
        // An interval below one refresh still fires once per refresh.
        const int refreshes = s_caller->m_interval > 0 ? s_caller->m_interval : 1;
        const double frameSeconds = refreshes / kRefreshRate;

        if (Clock::isStepped())
        {
            Clock::advance(frameSeconds);
        }
        else
        {
            nextFire += std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(frameSeconds));
            const auto now = SteadyClock::now();
            if (nextFire > now)
                std::this_thread::sleep_until(nextFire);
            else if (now - nextFire > std::chrono::milliseconds(250))
                nextFire = now; // after a stall, do not race to catch up
        }

        if (!endRequested && beforeStep())
        {
            // A copy: the hook may replace itself.
            const std::function<void()> hook = beforeStep();
            hook();
        }

        // This is checked before the step. With a limit of 3, steps 0 to 2 run normally and the
        // fourth pass ends the Director. Passes after endRequested still step until the driver is
        // gone, and every pass counts in the returned total.
        if (!endRequested && (s_quitRequested || (s_frameLimit != 0 && steps >= s_frameLimit)))
        {
            endRequested = true;
            if (s_quitRequested && quitHandler())
            {
                const std::function<void()> handler = quitHandler();
                handler();
            }
            Director::getInstance()->end();
        }

        s_caller->doCaller();
        ++steps;
    }
    s_quitRequested = 0;
    return steps;
}

} // namespace engine
