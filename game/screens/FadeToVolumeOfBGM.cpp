#include "game/screens/FadeToVolumeOfBGM.h"

#include "engine/scene/actions/ActionCreate.h"

#include "game/data/GSUtil.h"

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
    m_startVolume = GSUtil::getInstance()->getBGMVolume();
}

void FadeToVolumeOfBGM::update(float t)
{
    GSUtil::getInstance()->setBGMVolume(m_startVolume + (m_targetVolume - m_startVolume) * t);
}

void FadeToVolumeOfBGM::stop()
{
    if (m_pauseAtEnd)
        GSUtil::getInstance()->pauseBGM();
    ActionInterval::stop();
}
