/*
 * Drives GSUtilSound through the sound fixture, writing tone and music files first and checking
 * ids, volumes and states through AudioEngine. The cases cover the effect switch, the music switch
 * with a stored id, many music changes, calls made before any music exists, and effect preloading.
 */
#include "game/screens/GSUtilSound.h"

#include "engine/audio/AudioCache.h"
#include "engine/audio/AudioCounters.h"

#include "game/data/GameSettings.h"

#include "SoundFixture.h"
#include "support/LogCapture.h"

using GSUtilSoundTest = test::SoundTest;
using engine::experimental::AudioCounters;

TEST_F(GSUtilSoundTest, EffectsFollowTheEffectSwitch)
{
    writeTone("Sound_Tap.caf", 440.0, 0.5);
    writeTone("910.caf", 440.0, 0.5);

    // Effects play at the volume passed in; a voice plays at 1.0.
    const int tap = sound()->playSE("Sound_Tap", false, 0.2f);
    ASSERT_NE(tap, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(tap), 0.2f);
    const int voice = sound()->playVoice("910");
    ASSERT_NE(voice, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(voice), 1.0f);
    // stopSE also stops a voice id; the stopped id then reports the ERROR state.
    sound()->stopSE(voice);
    EXPECT_EQ(AudioEngine::getState(voice), AudioEngine::AudioState::ERROR);

    settings()->setSESound(false);
    // With effects off, neither a voice nor an effect starts, so the number of playing streams
    // must not change.
    const size_t live = AudioEngine::getPlayingAudioCount();
    EXPECT_EQ(sound()->playVoice("910"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(sound()->playSE("Sound_Tap", false, 0.2f), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), live);
    sound()->stopSE(AudioEngine::INVALID_AUDIO_ID); // what voice screens pass later
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), live);
}

TEST_F(GSUtilSoundTest, MusicSwitchOffLeavesTheStoredMusicAndDoesNotResume)
{
    writeMusic("BGMTitle");
    writeMusic("BGMLab");
    sound()->playBGM("BGMTitle", true, 0.5f);
    const int title = settings()->getBgmAudioID();
    ASSERT_NE(title, AudioEngine::INVALID_AUDIO_ID);
    // A step and a render pass let the stream start before the pause is checked.
    step();
    render(0.3);
    EXPECT_TRUE(sound()->isBGMPlaying());
    sound()->pauseBGM();
    EXPECT_EQ(AudioEngine::getState(title), AudioEngine::AudioState::PAUSED);

    // With music off, playBGM keeps the stored title id, and resumeBGM leaves it paused until
    // music is switched on again.
    settings()->setBGMSound(false);
    sound()->playBGM("BGMLab", true, 0.5f);
    EXPECT_EQ(settings()->getBgmAudioID(), title);
    sound()->resumeBGM();
    EXPECT_EQ(AudioEngine::getState(title), AudioEngine::AudioState::PAUSED);

    settings()->setBGMSound(true);
    sound()->resumeBGM();
    EXPECT_EQ(AudioEngine::getState(title), AudioEngine::AudioState::PLAYING);
}

TEST_F(GSUtilSoundTest, HundredMusicChangesLeaveOneStream)
{
    writeMusic("BGMTitle");
    writeMusic("BGMLab");
    int previous = AudioEngine::INVALID_AUDIO_ID;
    for (int i = 0; i < 100; ++i)
    {
        // Alternates the two tracks; every tenth change gets a step and render, so both started
        // and not-yet-started streams are replaced.
        sound()->playBGMDefaultVolume(i % 2 ? "BGMLab" : "BGMTitle", true);
        if (i % 10 == 0)
        {
            step();
            render(0.05);
        }
        // Each change must end the previous stream; on the first pass previous is
        // INVALID_AUDIO_ID, which also reads ERROR.
        EXPECT_EQ(AudioEngine::getState(previous), AudioEngine::AudioState::ERROR);
        previous = settings()->getBgmAudioID();
    }
    step();
    render(0.2);
    // After 100 changes, one stream, one player and one stream thread remain, buffers read 3, and
    // the default volume is 0.3.
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1u);
    EXPECT_EQ(AudioCounters::players.load(), 1);
    EXPECT_EQ(AudioCounters::streamThreads.load(), 1);
    EXPECT_EQ(AudioCounters::buffers.load(), 3);
    EXPECT_FLOAT_EQ(sound()->getBGMVolume(), 0.3f);
    EXPECT_TRUE(sound()->isBGMPlaying());
}

TEST_F(GSUtilSoundTest, WithoutMusicTheCallsReachNothing)
{
    EXPECT_EQ(settings()->getBgmAudioID(), AudioEngine::INVALID_AUDIO_ID);
    {
        // A fade before any music (a screen's entry) asks the volume: no complaint about a missing instance.
        test::LogCapture log;
        EXPECT_FLOAT_EQ(sound()->getBGMVolume(), 0.0f);
        EXPECT_FALSE(log.contains("non-existent")) << "the unknown id was handed to the engine";
    }
    // With no stored id, each of these calls returns without reaching the engine.
    sound()->setBGMVolume(0.5f);
    sound()->pauseBGM();
    sound()->resumeBGM();
    sound()->stopBGM();
    EXPECT_FALSE(sound()->isBGMPlaying());

    writeMusic("BGMTitle");
    sound()->playBGM("BGMTitle", true, 0.5f);
    // Not started yet: nothing to pause.
    sound()->pauseBGM();
    step();
    EXPECT_EQ(AudioEngine::getState(settings()->getBgmAudioID()), AudioEngine::AudioState::PLAYING);
    sound()->stopBGM();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0u);
}

TEST_F(GSUtilSoundTest, PreloadDecodesTheEffectAhead)
{
    writeTone("Sound_Tap.caf", 440.0, 0.5);
    sound()->preloadSE("Sound_Tap");
    step();
    // The cache is keyed by the file name with .caf, which preloadSE adds to the bare name it was
    // given.
    const auto* cache = impl()->getCache("Sound_Tap.caf");
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(cache->isReady());
}
