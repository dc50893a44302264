// The plays of the three kinds of device the README lists, the small phone, the phone and the tablet, each
// screenshot layout-checked: a first launch through every tutorial (tests/play/tutorials.play), and a game in
// chapter 2 with two tanks (tests/play/saves/later) through the lab, the tanks, the new-creature popup, the missions
// and the encyclopedia (tests/play/later.play), and through the shop and the settings (tests/play/later-shop.play).
// Each play on each profile is a test of its own, so CTest runs them side by side.
#include "PlayRun.h"
#include "TunedContentServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string profilePlayFile(const std::string& name)
{
    return std::string(ENGINE_TEST_SOURCE_DIR) + "/tests/play/" + name;
}

class ProfilePlay : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_server.start(m_dir.path())); }

    /// Plays `script` on `profile` with the given further options; every screenshot it names is written.
    void play(const std::string& script, const std::string& profile, const std::string& options = "")
    {
        const std::string out = m_dir.file("out");
        std::string output;
        EXPECT_EQ(test::runPlay("--script " + profilePlayFile(script) + " --out " + out + " --services " +
                                    m_server.services() + " --seed 44 --local-time 2030-04-01T09:00 --profile " +
                                    profile + " " + options,
                                output),
                  0)
            << output;
        EXPECT_EQ(output.find("WARN"), std::string::npos) << output;
    }

    test::TempDir m_dir;
    test::TunedContentServer m_server;
};

TEST_F(ProfilePlay, TutorialsOnTheSmallPhone)
{
    play("tutorials.play", "phone-480");
}

TEST_F(ProfilePlay, TutorialsOnThePhone)
{
    play("tutorials.play", "phone");
}

TEST_F(ProfilePlay, TutorialsOnTheTablet)
{
    play("tutorials.play", "tablet");
}

// The later game: a quarter of an hour after the whole-game play's shop visit that left it.
const char* const kLater = "--saves " ENGINE_TEST_SOURCE_DIR "/tests/play/saves/later --local-time 2030-04-01T09:15";

TEST_F(ProfilePlay, LaterGameOnTheSmallPhone)
{
    play("later.play", "phone-480", kLater);
}

TEST_F(ProfilePlay, LaterGameOnThePhone)
{
    play("later.play", "phone", kLater);
}

TEST_F(ProfilePlay, LaterGameOnTheTablet)
{
    play("later.play", "tablet", kLater);
}

TEST_F(ProfilePlay, LaterShopAndSettingsOnTheSmallPhone)
{
    play("later-shop.play", "phone-480", kLater);
}

TEST_F(ProfilePlay, LaterShopAndSettingsOnThePhone)
{
    play("later-shop.play", "phone", kLater);
}

TEST_F(ProfilePlay, LaterShopAndSettingsOnTheTablet)
{
    play("later-shop.play", "tablet", kLater);
}

} // namespace
