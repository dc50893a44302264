/*
 * Checks how CommandLine::parse turns arguments into options: the profile decides the frame size,
 * the window choice depends on the display and the flags, and --exit-at-scene must be followed by
 * a screen name. Each test builds its arguments through the local parse helper and reads the
 * parsed fields or the error text.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Puts "game" in front as the program name, so each case lists only its options.
CommandLine parse(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "game");
    return CommandLine::parse(static_cast<int>(arguments.size()), arguments.data());
}

} // namespace

TEST(CommandLine, ProfilePicksTheFrame)
{
    const CommandLine byDefault = parse({});
    EXPECT_EQ(byDefault.profile.frameWidth, 640);
    EXPECT_EQ(byDefault.profile.frameHeight, 1136);

    const CommandLine tablet = parse({"--profile", "tablet"});
    EXPECT_TRUE(tablet.error.empty());
    EXPECT_EQ(tablet.profile.frameWidth, 1536);
    EXPECT_TRUE(tablet.profile.tablet);

    // A width-x-height size is accepted as a profile; 750x1334 gets the name phone-1334.
    const CommandLine bySize = parse({"--profile", "750x1334"});
    EXPECT_EQ(bySize.profile.name, "phone-1334");

    // A missing value and an unknown profile name each set an error.
    for (auto bad : {std::vector<const char*>{"--profile"}, std::vector<const char*>{"--profile", "watch"}})
        EXPECT_FALSE(parse(bad).error.empty());
}

TEST(CommandLine, WindowOnlyWithADisplayUnlessForced)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool displayPresent;
        bool window;
    };
    // With no flag, the window follows the display; when both flags are given, the later one wins.
    const Case cases[] = {
        {{}, false, false},
        {{}, true, true},
        {{"--headless"}, true, false},
        {{"--window"}, false, true},
        {{"--window", "--headless"}, true, false}, // the last one counts
        {{"--headless", "--window"}, false, true},
    };
    for (const Case& c : cases)
    {
        const CommandLine options = parse(c.arguments);
        ASSERT_TRUE(options.error.empty());
        EXPECT_EQ(options.wantsWindow(c.displayPresent), c.window)
            << c.arguments.size() << " arguments, display " << c.displayPresent;
    }
}

TEST(CommandLine, ExitAtSceneNeedsAName)
{
    EXPECT_EQ(parse({"--exit-at-scene", "TitleScene"}).exitAtScene, "TitleScene");
    EXPECT_EQ(parse({"--exit-at-scene"}).error, "--exit-at-scene needs a screen name");
}
