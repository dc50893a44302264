/*
 * Checks that the played-sounds listener is told about exactly the effects and voices that
 * actually start, each as its name and volume, and about nothing once effects are switched off.
 * The listener is installed after the sound fixture is set up and removed before that fixture
 * tears down.
 */
#include "game/screens/PlayedSounds.h"

#include "SoundFixture.h"

#include <string>
#include <vector>

namespace
{

class PlayedSoundsTest : public test::SoundTest
{
protected:
    void SetUp() override
    {
        test::SoundTest::SetUp();
        PlayedSounds::setListener([this](const std::string& name, float volume)
                                  { heard.push_back(name + " " + std::to_string(volume)); });
    }
    void TearDown() override
    {
        // The listener captures this, so it is cleared before the fixture goes away; a later
        // test's sounds can then never write into a destroyed vector.
        PlayedSounds::setListener(nullptr);
        test::SoundTest::TearDown();
    }

    std::vector<std::string> heard;
};

} // namespace

// Only what is really started is reported: nothing while effects are off.
TEST_F(PlayedSoundsTest, EffectsAndVoicesThatStartAreReported)
{
    writeTone("Sound_Tap.caf", 440.0, 0.2);
    writeTone("910.caf", 440.0, 0.2);
    sound()->playSE("Sound_Tap", false, 0.2f);
    sound()->playVoice("910");
    // With the effect setting off, neither the next effect nor the next voice starts, so neither
    // is reported.
    settings()->setSESound(false);
    sound()->playSE("Sound_Tap", false, 0.2f);
    sound()->playVoice("910");
    // std::to_string prints six decimals: 0.2f reads as "0.200000". The voice was given no volume
    // and reports 1.000000.
    EXPECT_EQ(heard, (std::vector<std::string>{"Sound_Tap 0.200000", "910 1.000000"}));
}
