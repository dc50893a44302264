/*
 * An interval action that sets the background music's volume at each update. The volume moves
 * linearly from its value when the action starts to the target, and the action pauses the music
 * when it stops if asked.
 */
#include "game/screens/FadeToVolumeOfBGM.h"

#include "engine/scene/actions/ActionCreate.h"

#include "game/screens/GSUtilSound.h"

FadeToVolumeOfBGM* FadeToVolumeOfBGM::create(float duration, float volume, bool pauseAtEnd)
{
    return engine::detail::createAutoreleased<FadeToVolumeOfBGM>(
        [&](FadeToVolumeOfBGM* action) { return action->initWithDuration(duration, volume, pauseAtEnd); });
}

bool FadeToVolumeOfBGM::initWithDuration(float duration, float volume, bool pauseAtEnd)
{
    ActionInterval::initWithDuration(duration);
    m_targetVolume = volume;
    m_pauseAtEnd = pauseAtEnd;
    return true;
}

FadeToVolumeOfBGM* FadeToVolumeOfBGM::clone() const
{
    return nullptr;
}

FadeToVolumeOfBGM* FadeToVolumeOfBGM::reverse() const
{
    return nullptr;
}

void FadeToVolumeOfBGM::startWithTarget(engine::Node* target)
{
    ActionInterval::startWithTarget(target);
    // Read here, not at creation, so a delayed or chained fade starts from the volume playing at
    // that moment.
    m_startVolume = GSUtilSound::getInstance()->getBGMVolume();
}

void FadeToVolumeOfBGM::update(float t)
{
    // Example: from 0.8 to 0.2, t 0.5 gives 0.5.
    GSUtilSound::getInstance()->setBGMVolume(m_startVolume + (m_targetVolume - m_startVolume) * t);
}

void FadeToVolumeOfBGM::stop()
{
    if (m_pauseAtEnd)
        GSUtilSound::getInstance()->pauseBGM();
    ActionInterval::stop();
}
