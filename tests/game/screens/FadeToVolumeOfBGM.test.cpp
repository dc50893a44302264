/*
 * These tests cover FadeToVolumeOfBGM, an action that moves the music volume to a target over a
 * duration and optionally pauses the music when it ends. They drive the action by hand through
 * m_actions->update in 60-per-second steps. They check the volume at the midpoint and at the end,
 * the paused state, that the action releases its node, that a second fade starts from the volume
 * the first one reached, and that clone and reverse both give null.
 */
#include "game/screens/FadeToVolumeOfBGM.h"

#include "SoundFixture.h"

using FadeToVolumeOfBGMTest = test::SoundTest;

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
}

TEST_F(FadeToVolumeOfBGMTest, FadeToZeroWithPauseLeavesTheMusicPausedAtZeroUntilResumed)
{
    writeMusic("BGMTitle");
    sound()->playBGM("BGMTitle", true, 0.8f);
    const int music = settings()->getBgmAudioID();
    step();
    render(0.3);

    // The RefPtr keeps the fade alive after the manager drops it, so isDone and getTarget can
    // still be checked.
    engine::RefPtr<FadeToVolumeOfBGM> fade(FadeToVolumeOfBGM::create(1.0f, 0.0f, true));
    m_actions->addAction(fade.get(), m_node.get(), false);
    m_actions->update(kFrame); // the first step only starts the clock
    // Thirty frames are 0.5 s of the 1 s fade from 0.8 to 0, so the volume is 0.8 - 0.5 * 0.8 =
    // 0.4.
    for (int frame = 0; frame < 30; ++frame)
        m_actions->update(kFrame);
    EXPECT_NEAR(sound()->getBGMVolume(), 0.4f, 0.01f);
    EXPECT_EQ(AudioEngine::getState(music), AudioEngine::AudioState::PLAYING);
    render(0.2);
    // Thirty-one more frames reach past the 1 s end.
    for (int frame = 0; frame < 31; ++frame)
        m_actions->update(kFrame);

    EXPECT_FLOAT_EQ(sound()->getBGMVolume(), 0.0f);
    EXPECT_EQ(AudioEngine::getState(music), AudioEngine::AudioState::PAUSED);
    EXPECT_TRUE(fade->isDone());
    EXPECT_EQ(fade->getTarget(), nullptr); // let go of its node

    sound()->resumeBGM();
    EXPECT_EQ(AudioEngine::getState(music), AudioEngine::AudioState::PLAYING);
    EXPECT_FLOAT_EQ(sound()->getBGMVolume(), 0.0f);
    render(0.1);
    // After resuming at volume 0, the rendered output must stay at or below the small peak of 2.0.
    EXPECT_LE(peak(render(0.2)), 2.0);
}

TEST_F(FadeToVolumeOfBGMTest, AFadeStartedDuringAnotherGoesOnFromTheVolumeReached)
{
    writeMusic("BGMTitle");
    sound()->playBGM("BGMTitle", true, 1.0f);
    step();
    render(0.3);

    m_actions->addAction(FadeToVolumeOfBGM::create(1.0f, 0.0f, false), m_node.get(), false);
    m_actions->update(kFrame);
    for (int frame = 0; frame < 15; ++frame)
        m_actions->update(kFrame); // a quarter: 0.75
    // The first fade is dropped halfway. The new one goes from the current 0.75 up to 1.0 over 0.5
    // s, and its first step still reads 0.75.
    m_actions->removeAllActionsFromTarget(m_node.get());
    m_actions->addAction(FadeToVolumeOfBGM::create(0.5f, 1.0f, false), m_node.get(), false);
    m_actions->update(kFrame);
    EXPECT_NEAR(sound()->getBGMVolume(), 0.75f, 0.01f);
    // Thirty-one frames reach past the 0.5 s duration, so the volume ends exactly at the target.
    for (int frame = 0; frame < 31; ++frame)
        m_actions->update(kFrame);
    EXPECT_FLOAT_EQ(sound()->getBGMVolume(), 1.0f);
    EXPECT_EQ(AudioEngine::getState(settings()->getBgmAudioID()), AudioEngine::AudioState::PLAYING);
}

TEST_F(FadeToVolumeOfBGMTest, IsNeitherClonedNorReversed)
{
    FadeToVolumeOfBGM* fade = FadeToVolumeOfBGM::create(1.0f, 0.0f, false);
    // Both calls are expected to return null.
    EXPECT_EQ(fade->clone(), nullptr);
    EXPECT_EQ(fade->reverse(), nullptr);
}
