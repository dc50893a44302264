// GSUtil's sound and music calls. They live with the screens rather than in
// GSUtil.cpp: the data layer does not link the audio engine.
#include "engine/audio/AudioEngine.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/screens/PlayedSounds.h"

using engine::experimental::AudioEngine;

namespace
{
std::string soundFile(const std::string& name)
{
    return name + ".caf";
}

int storedMusic()
{
    return GameSettings::getInstance()->getBgmAudioID();
}
} // namespace

int GSUtil::playSE(const std::string& name, bool loop, float volume)
{
    if (!GameSettings::getInstance()->getSESound())
        return AudioEngine::INVALID_AUDIO_ID;
    const int id = AudioEngine::play2d(soundFile(name), loop, volume);
    if (id != AudioEngine::INVALID_AUDIO_ID)
        PlayedSounds::notify(name, volume);
    return id;
}

int GSUtil::playVoice(const std::string& name)
{
    return playSE(name, false, 1.0f);
}

void GSUtil::stopSE(int audioID)
{
    AudioEngine::stop(audioID);
}

void GSUtil::playBGM(const std::string& name, bool loop, float volume)
{
    GameSettings* settings = GameSettings::getInstance();
    if (!settings->getBGMSound())
        return;
    // One music stream at a time: the old track would otherwise play on
    // unheard and hold its source and stream thread.
    AudioEngine::stop(settings->getBgmAudioID());
    settings->setBgmAudioID(AudioEngine::play2d(soundFile(name), loop, volume));
}

void GSUtil::playBGMDefaultVolume(const std::string& name, bool loop)
{
    playBGM(name, loop, 0.3f);
}

void GSUtil::stopBGM()
{
    AudioEngine::stop(storedMusic());
}

void GSUtil::pauseBGM()
{
    if (AudioEngine::getCurrentTime(storedMusic()) != 0.0f)
        AudioEngine::pause(storedMusic());
}

void GSUtil::resumeBGM()
{
    if (GameSettings::getInstance()->getBGMSound())
        AudioEngine::resume(storedMusic());
}

bool GSUtil::isBGMPlaying()
{
    return AudioEngine::getCurrentTime(storedMusic()) != 0.0f;
}

float GSUtil::getBGMVolume()
{
    return AudioEngine::getVolume(storedMusic());
}

void GSUtil::setBGMVolume(float volume)
{
    AudioEngine::setVolume(storedMusic(), volume);
}

void GSUtil::preloadSE(const std::string& name)
{
    AudioEngine::preload(soundFile(name));
}
