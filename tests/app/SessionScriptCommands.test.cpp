/*
 * Tests the session script commands away, dump-state, snapshot, quit and expect-music-streams. The
 * first test loads faulty scripts, checks that loadText refuses each with the expected message,
 * then loads one valid script that uses them all. The second runs expect-music-streams against the
 * audio engine's live count of music streams.
 */
#include "engine/audio/AudioEngine.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"

#include "ScriptLineRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(SessionScriptCommands, BadLinesAreRefusedBeforeAnythingRuns)
{
    // Only the first error is checked, and only for containing the text, so a message may carry
    // more after it.
    const struct
    {
        const char* script;
        const char* error; // the first error's text after "t.play:LINE: "
    } cases[] = {
        {"away\n", "takes 1 argument(s), got 0"},
        {"away -5\n", "SECONDS must be 0 or more"},
        {"away soon\n", "SECONDS is not a number: soon"},
        {"dump-state\n", "takes 1 argument(s), got 0"},
        {"dump-state ../state\n", "NAME must be a plain name"},
        {"dump-state documents\n", "NAME must be a plain name other than documents and caches"},
        {"snapshot caches\n", "NAME must be a plain name other than documents and caches"},
        // The play's own marker and lock.
        {"snapshot .game-play\n", "NAME must be a plain name other than documents and caches, not starting with '.'"},
        {"snapshot a b\n", "takes 1 argument(s), got 2"},
        {"quit now\n", "takes 0 argument(s), got 1"},
        {"quit\nwait 1\n", "nothing may follow quit (line 1)"},
        {"expect-music-streams\n", "takes 1 to 2 arguments, got 0"},
        {"expect-music-streams -1\n", "N is not a whole number"},
        {"expect-music-streams 1 2 3\n", "takes 1 to 2 arguments, got 3"},
    };
    for (const auto& c : cases)
    {
        ScriptPlayer player;
        std::vector<std::string> errors;
        EXPECT_FALSE(player.loadText(c.script, "t.play", errors)) << c.script;
        ASSERT_FALSE(errors.empty()) << c.script;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.script << ": " << errors[0];
    }

    ScriptPlayer player;
    std::vector<std::string> errors;
    // This covers the valid forms: fractional SECONDS, a dump name with an extension, the optional
    // second number of expect-music-streams, and allow-warning after quit, which is accepted where
    // wait was refused.
    EXPECT_TRUE(player.loadText("away 3600\naway 0.5\ndump-state end\ndump-state end.json\nsnapshot s1\n"
                                "expect-music-streams 1 30\nquit\nallow-warning late\n",
                                "t.play", errors))
        << errors.front();
}

TEST(SessionScriptCommands, MusicStreamsCountsTheBackEndsMusicPlayers)
{
    // The expected count is read from the engine first, so the test holds whatever number of
    // streams is already alive.
    const int alive = static_cast<int>(engine::experimental::AudioEngine::getMusicStreamCount());
    EXPECT_EQ(test::runScriptLine("expect-music-streams " + std::to_string(alive)).second, "");
    const auto failed = test::runScriptLine("expect-music-streams " + std::to_string(alive + 1) + " 3");
    EXPECT_EQ(failed.first, 3);
    EXPECT_EQ(failed.second, "t.play:0: expected " + std::to_string(alive + 1) + " music stream(s) alive, got " +
                                 std::to_string(alive));
}
