/*
 * Wraps the engine's AudioEngine for the game's effects and music. Effects and music are played
 * only after checking the player's switch in GameSettings, and the id of the current music is
 * stored there, so every music call acts on that one stored id. Effect ids go back to the caller,
 * who keeps one only to stop that effect later. A sound's name becomes its file by appending
 * ".caf".
 */
#include "game/screens/GSUtilSound.h"

#include "engine/audio/AudioEngine.h"

#include "game/data/GameSettings.h"
#include "game/screens/PlayedSounds.h"

using engine::experimental::AudioEngine;

namespace
{
std::string soundFile(const std::string& name)
{
    // The name "tap" becomes "tap.caf"; a name already ending in ".caf" would get the extension
    // twice.
    return name + ".caf";
}

int storedMusic()
{
    return GameSettings::getInstance()->getBgmAudioID();
}
} // namespace

GSUtilSound* GSUtilSound::getInstance()
{
    static GSUtilSound instance;
    return &instance;
}

int GSUtilSound::playSE(const std::string& name, bool loop, float volume)
{
    if (!GameSettings::getInstance()->getSESound())
        return AudioEngine::INVALID_AUDIO_ID;
    const int id = AudioEngine::play2d(soundFile(name), loop, volume);
    // Only a play the engine accepted is reported to PlayedSounds, with the bare name rather than
    // the file name.
    if (id != AudioEngine::INVALID_AUDIO_ID)
        PlayedSounds::notify(name, volume);
    return id;
}

int GSUtilSound::playVoice(const std::string& name)
{
    return playSE(name, false, 1.0f);
}

void GSUtilSound::stopSE(int audioID)
{
    AudioEngine::stop(audioID);
}

void GSUtilSound::playBGM(const std::string& name, bool loop, float volume)
{
    GameSettings* settings = GameSettings::getInstance();
    if (!settings->getBGMSound())
        return;
    // One music stream at a time: the old track would otherwise play on
    // unheard and hold its source and stream thread.
    AudioEngine::stop(settings->getBgmAudioID());
    // The returned id replaces the stopped one whatever play2d answers.
    settings->setBgmAudioID(AudioEngine::play2d(soundFile(name), loop, volume));
}

void GSUtilSound::playBGMDefaultVolume(const std::string& name, bool loop)
{
    playBGM(name, loop, 0.3f);
}

void GSUtilSound::stopBGM()
{
    AudioEngine::stop(storedMusic());
}

void GSUtilSound::pauseBGM()
{
    if (AudioEngine::getCurrentTime(storedMusic()) != 0.0f)
        AudioEngine::pause(storedMusic());
}

void GSUtilSound::resumeBGM()
{
    // With the switch off the music stays paused, so switching music off while paused keeps it
    // silent after a resume.
    if (GameSettings::getInstance()->getBGMSound())
        AudioEngine::resume(storedMusic());
}

bool GSUtilSound::isBGMPlaying()
{
    // Judged by playback position alone, not by the engine's state.
    return AudioEngine::getCurrentTime(storedMusic()) != 0.0f;
}

float GSUtilSound::getBGMVolume()
{
    // No music stored yet (or it has ended): nothing to ask the engine, which would log the unknown id.
    if (AudioEngine::getState(storedMusic()) == AudioEngine::AudioState::ERROR)
        return 0.0f;
    return AudioEngine::getVolume(storedMusic());
}

void GSUtilSound::setBGMVolume(float volume)
{
    AudioEngine::setVolume(storedMusic(), volume);
}

void GSUtilSound::preloadSE(const std::string& name)
{
    // Uses the same name-to-file mapping as playSE, so preloading "tap" loads the file that
    // playSE("tap", ...) later opens.
    AudioEngine::preload(soundFile(name));
}
