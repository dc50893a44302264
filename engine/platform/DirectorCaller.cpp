#include "engine/platform/DirectorCaller.h"

#include "engine/core/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"

#include <chrono>
#include <csignal>
#include <thread>

namespace engine
{

namespace
{
DirectorCaller* s_shared = nullptr;
uint64_t s_frameLimit = 0;
volatile std::sig_atomic_t s_quitRequested = 0;
} // namespace

DirectorCaller* DirectorCaller::sharedDirectorCaller()
{
    if (!s_shared)
        s_shared = new DirectorCaller();
    return s_shared;
}

void DirectorCaller::destroy()
{
    if (!s_shared)
        return;
    s_shared->stopMainLoop();
    delete s_shared;
    s_shared = nullptr;
}

void DirectorCaller::startMainLoop()
{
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
    m_interval = static_cast<int>(seconds * kRefreshRate);
    m_linked = true;
    m_linkGeneration++;
}

void DirectorCaller::doCaller()
{
    Director* director = Director::getInstance();
    if (GLView* view = director->getOpenGLView())
        view->makeContextCurrent();
    director->mainLoop();
}

void DirectorCaller::setFrameLimit(uint64_t frames)
{
    s_frameLimit = frames;
}

void DirectorCaller::setSteppedClock(bool stepped)
{
    Clock::setStepped(stepped);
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
    auto nextFire = SteadyClock::now();

    while (s_shared && s_shared->m_linked)
    {
        // An interval below one refresh still fires once per refresh.
        const int refreshes = s_shared->m_interval > 0 ? s_shared->m_interval : 1;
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

        if (!endRequested && (s_quitRequested || (s_frameLimit != 0 && steps >= s_frameLimit)))
        {
            endRequested = true;
            Director::getInstance()->end();
        }

        s_shared->doCaller();
        ++steps;
    }
    s_quitRequested = 0;
    return steps;
}

} // namespace engine
