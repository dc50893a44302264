/*
 * Tests that DirectorCaller turns an animation interval in seconds into frames of 1/60 s. It also
 * checks that repeated starts leave a single link, and that Application maps locale strings to a
 * language code and number.
 */
#include "engine/platform/DirectorCaller.h"

#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(DirectorCaller, IntervalIsSecondsTimesSixtyTruncated)
{
    struct Case
    {
        float seconds;
        int interval;
    };
    // Seconds times 60, truncated: 0.25 → 15, and 1/120 → 0.5 → 0.
    const Case cases[] = {{1.0f / 60.0f, 1}, {1.0f / 30.0f, 2}, {0.25f, 15}, {1.0f / 120.0f, 0}};
    auto* caller = engine::DirectorCaller::sharedDirectorCaller();
    for (const Case& c : cases)
    {
        caller->setAnimationInterval(static_cast<double>(c.seconds));
        EXPECT_EQ(caller->getInterval(), c.interval) << c.seconds;
    }
    engine::DirectorCaller::destroy();
}

TEST(DirectorCaller, StartingTwiceLeavesOneLink)
{
    auto* caller = engine::DirectorCaller::sharedDirectorCaller();
    // The generation counts starts, so it is read before any.
    const uint32_t before = caller->getLinkGeneration();
    caller->startMainLoop();
    caller->startMainLoop();
    EXPECT_TRUE(caller->isLinked());
    // Each start adds one to the generation, but only one link stays.
    EXPECT_EQ(caller->getLinkGeneration(), before + 2);
    caller->stopMainLoop();
    EXPECT_FALSE(caller->isLinked());
    engine::DirectorCaller::destroy();
    // A second destroy, with no instance left, must do nothing.
    engine::DirectorCaller::destroy(); // nothing left to destroy
}

TEST(Application, LanguageFromTheLocale)
{
    struct Case
    {
        const char* locale;
        int language;
        const char* code;
    };
    // A hyphenated locale (zh-Hant-TW) still gives zh. Swedish gives language 0, the same number
    // as English, while keeping its own code.
    const Case cases[] = {{"zh_CN.UTF-8", 1, "zh"}, {"zh-Hant-TW", 1, "zh"}, {"pt_BR", 11, "pt"},
                          {"sv_SE.UTF-8", 0, "sv"}, {"ja_JP", 9, "ja"},      {"en_US.UTF-8", 0, "en"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(engine::Application::languageOfCode(engine::Application::languageCodeOf(c.locale)), c.language)
            << c.locale;
        EXPECT_EQ(engine::Application::languageCodeOf(c.locale), c.code) << c.locale;
    }
}
