// The plays of the three kinds of device the README lists, the small phone, the phone and the tablet, each
// screenshot layout-checked: a first launch through every tutorial (tests/play/tutorials.play), and a game in
// chapter 2 with two tanks (tests/play/saves/later) through the lab, the tanks, the new-creature popup, the missions,
// the encyclopedia and the heroine's album with its voice list (tests/play/later.play), and, with less gold
// (tests/play/saves/later-poor), through the shop and the settings (tests/play/later-shop.play), and the last chapter
// with every tank open and full collections (tests/play/saves/late) through the lab, the fourth tank, the story list
// scrolled to both ends, the missions, the encyclopedia, the voice list, the shop and the settings
// (tests/play/late.play). Each play on each profile is a test of its own, so CTest runs them side by side.
#include "PlayRun.h"
#include "TunedContentServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

std::string profilePlayFile(const std::string& name)
{
    return std::string(ENGINE_TEST_SOURCE_DIR) + "/tests/play/" + name;
}

/// A play, a profile, and the options beyond the fixed seed, time and content server.
struct ProfileRun
{
    const char* name;
    const char* script;
    const char* profile;
    const char* options;
};

void PrintTo(const ProfileRun& run, std::ostream* out)
{
    *out << run.script << " on " << run.profile;
}

// The later game: a quarter of an hour after the whole-game play's shop visit that left it.
const char* const kLaterSaves =
    "--saves " ENGINE_TEST_SOURCE_DIR "/tests/play/saves/later --local-time 2030-04-01T09:15";
// The same game with less gold than the dearest aquarium costs, so the shop's too-poor purchase can be reached.
const char* const kLaterPoorSaves =
    "--saves " ENGINE_TEST_SOURCE_DIR "/tests/play/saves/later-poor --local-time 2030-04-01T09:15";

// The last chapter with every tank open, every story unlocked, full collections and the gold cap.
const char* const kLateSaves = "--saves " ENGINE_TEST_SOURCE_DIR "/tests/play/saves/late --local-time 2030-04-01T09:15";

const ProfileRun kRuns[] = {
    {"TutorialsOnTheSmallPhone", "tutorials.play", "phone-480", ""},
    {"TutorialsOnThePhone", "tutorials.play", "phone", ""},
    {"TutorialsOnTheTablet", "tutorials.play", "tablet", ""},
    {"LaterGameOnTheSmallPhone", "later.play", "phone-480", kLaterSaves},
    {"LaterGameOnThePhone", "later.play", "phone", kLaterSaves},
    {"LaterGameOnTheTablet", "later.play", "tablet", kLaterSaves},
    {"LaterShopAndSettingsOnTheSmallPhone", "later-shop.play", "phone-480", kLaterPoorSaves},
    {"LaterShopAndSettingsOnThePhone", "later-shop.play", "phone", kLaterPoorSaves},
    {"LaterShopAndSettingsOnTheTablet", "later-shop.play", "tablet", kLaterPoorSaves},
    {"LateGameOnTheSmallPhone", "late.play", "phone-480", kLateSaves},
    {"LateGameOnThePhone", "late.play", "phone", kLateSaves},
    {"LateGameOnTheTablet", "late.play", "tablet", kLateSaves},
};

class ProfilePlay : public ::testing::TestWithParam<ProfileRun>
{
protected:
    void SetUp() override { ASSERT_TRUE(m_server.start(m_dir.path())); }

    test::TempDir m_dir;
    test::TunedContentServer m_server;
};

// Every screenshot the play names is written and layout-checked; nothing warns.
TEST_P(ProfilePlay, PassesWithACleanLayoutAtEveryScreenshot)
{
    const ProfileRun& run = GetParam();
    std::string output;
    EXPECT_EQ(test::runPlay("--script " + profilePlayFile(run.script) + " --out " + m_dir.file("out") + " --services " +
                                m_server.services() + " --seed 44 --local-time 2030-04-01T09:00 --profile " +
                                run.profile + " " + run.options,
                            output),
              0)
        << output;
    EXPECT_EQ(output.find("WARN"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfilePlay, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<ProfileRun>& run) { return run.param.name; });

} // namespace
