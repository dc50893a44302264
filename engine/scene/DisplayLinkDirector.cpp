/*
 * Runs one frame per main-loop call unless animation is stopped or a purge is pending. A pending
 * purge runs in place of drawing. Otherwise the scene is drawn and the current pool is cleared.
 */
#include "engine/scene/DisplayLinkDirector.h"

#include "engine/core/ApplicationProtocol.h"
#include "engine/core/Clock.h"
#include "engine/core/PoolManager.h"

namespace engine
{

void DisplayLinkDirector::mainLoop()
{
    if (m_purgeDirectorInNextLoop)
    {
        m_purgeDirectorInNextLoop = false;
        // The flag is reset first, so the purge runs once.
        purgeDirector();
    }
    else if (!m_invalid)
    {
        drawScene();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

void DisplayLinkDirector::stopAnimation()
{
    m_invalid = true;
}

void DisplayLinkDirector::startAnimation()
{
    Clock::frameNow(&m_lastUpdate);
    m_invalid = false;
    m_engineThreadId = std::this_thread::get_id();
    if (ApplicationProtocol* app = ApplicationProtocol::getRegisteredInstance())
        app->setAnimationInterval(m_animationInterval);
    m_nextDeltaTimeZero = true;
}

void DisplayLinkDirector::setAnimationInterval(float interval)
{
    m_animationInterval = interval;
    // Only a running animation is restarted to apply the interval. A stopped one receives
    // m_animationInterval at its next startAnimation.
    if (!m_invalid)
    {
        stopAnimation();
        startAnimation();
    }
}

} // namespace engine
