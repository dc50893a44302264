/*
 * Tests the script-line parser and the shared command table. ScriptLine::split breaks a line into
 * a name, argument words and the raw rest after the name, honouring double quotes and backslash
 * escapes. Its typed accessors (decimal, count, argumentCount) report errors that name the
 * argument. The command table is a process-wide singleton, so an entry added in one test stays for
 * later ones. ScriptPlayer::loadText looks each line's name up in that table and prefixes any
 * error with "file:line:".
 */
#include "app/ScriptCommand.h"

#include "app/ScriptPlayer.h"

#include <gtest/gtest.h>

// Runs of blanks and tabs separate words, and the command name is never in args. rest keeps the
// text after the name with its inner spacing but with outer blanks trimmed. In the push case the
// quotes stay glued to their words, while "x y" becomes one argument.
TEST(ScriptLine, SplitsBlanksAndKeepsQuotedBlanks)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> args;
        const char* rest;
    };
    const Case cases[] = {
        {"tap 10 20", {"10", "20"}, "10 20"},
        {"  tap\t10   20  ", {"10", "20"}, "10   20"},
        {"expect-log \"two words\" 5", {"two words", "5"}, "\"two words\" 5"},
        {"expect-log \"say \\\"hi\\\" \\\\ bye\"", {"say \"hi\" \\ bye"}, "\"say \\\"hi\\\" \\\\ bye\""},
        {"push {\"aps\": {\"alert\": \"x y\"}}",
         {"{\"aps\":", "{\"alert\":", "x y", "}}"},
         "{\"aps\": {\"alert\": \"x y\"}}"},
        {"background", {}, ""},
    };
    for (const Case& c : cases)
    {
        ScriptLine line;
        std::string error;
        // The number passed in, 4, is stored on line.number untouched.
        ASSERT_TRUE(ScriptLine::split(c.text, 4, line, error)) << c.text << ": " << error;
        EXPECT_EQ(line.number, 4);
        EXPECT_EQ(line.args, c.args) << c.text;
        EXPECT_EQ(line.rest, c.rest) << c.text;
    }
    ScriptLine line;
    std::string error;
    // A quote that is opened and never closed fails the whole split with a fixed message.
    EXPECT_FALSE(ScriptLine::split("expect-log \"open", 1, line, error));
    EXPECT_EQ(error, "unterminated quote");
}

// Argument indexes start after the command name, so index 2 is "x" and index 4 is "-1". count
// refuses -1, while decimal took "-2". An index past the end gives "missing NAME", and
// argumentCount reports the real count, 5.
TEST(ScriptLine, ArgumentChecksNameTheArgument)
{
    ScriptLine line;
    std::string error;
    ASSERT_TRUE(ScriptLine::split("drag 1.5 -2 x 4 -1", 1, line, error));
    float value = 0;
    int count = 0;
    EXPECT_TRUE(line.decimal(0, "X1", value, error));
    EXPECT_FLOAT_EQ(value, 1.5f);
    EXPECT_TRUE(line.decimal(1, "Y1", value, error));
    EXPECT_FALSE(line.decimal(2, "X2", value, error));
    EXPECT_EQ(error, "X2 is not a number: x");
    EXPECT_FALSE(line.count(4, "FRAMES", count, error));
    EXPECT_NE(error.find("FRAMES"), std::string::npos);
    EXPECT_FALSE(line.count(5, "WITHIN", count, error));
    EXPECT_EQ(error, "missing WITHIN");
    EXPECT_FALSE(line.argumentCount(2, 2, error));
    EXPECT_EQ(error, "takes 2 argument(s), got 5");
}

namespace
{

// A minimal command that finishes in one step; it is what the test's added "later" entry builds.
class CountingCommand : public ScriptCommand
{
public:
    Step run(ScriptPlayer&) override { return Step::DONE; }
};

} // namespace

// Later game code adds its own commands to the same table.
TEST(ScriptCommandTable, AcceptsCommandsAddedLater)
{
    // The singleton already holds the built-in commands listed here. Because the table outlives
    // this test, "later" stays registered for any test run afterwards in the same process.
    ScriptCommandTable& table = ScriptCommandTable::instance();
    for (const char* name : {"tap", "drag", "hold", "key", "wait", "screenshot", "expect-scene", "expect-log",
                             "background", "foreground", "push", "allow-warning", "dialog"})
        EXPECT_NE(table.find(name), nullptr) << name;

    ScriptPlayer player;
    std::vector<std::string> errors;
    EXPECT_FALSE(player.loadText("wait 1\nlater ok\n", "t.play", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "t.play:2: unknown command 'later'");

    // The usage text given here is appended in parentheses to errors the factory reports, as the
    // last check shows. The factory refuses a line by returning null with error set.
    table.add("later", {"later BUTTON",
                        [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                        {
                            if (!line.argumentCount(1, 1, error))
                                return nullptr;
                            return std::make_unique<CountingCommand>();
                        },
                        nullptr});
    errors.clear();
    EXPECT_TRUE(player.loadText("wait 1\nlater ok\n", "t.play", errors));
    EXPECT_TRUE(errors.empty());
    // The same player is reused. errors was empty after the successful load, so exactly one new
    // error is expected.
    EXPECT_FALSE(player.loadText("later\n", "t.play", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "t.play:1: takes 1 argument(s), got 0 (later BUTTON)");
}

// Each case loads one line on a fresh player. An empty expected error means the load must succeed;
// otherwise exactly one error containing the text is expected. A zero frame count and a zero third
// pinch argument are both refused.
TEST(ScriptCommandTable, PinchAndMusicLinesAreChecked)
{
    struct Case
    {
        const char* text;
        const char* error; // "" when the line is good
    };
    const Case cases[] = {
        {"pinch 160 300 40 300 6", ""},
        {"pinch 160 300 40 300", "takes 5 argument(s), got 4"},
        {"pinch 160 300 40 300 0", "FRAMES must be 1 or more"},
        {"pinch 160 300 0 300 6", "finger distances must be above 0"},
        {"expect-music none", ""},
        {"expect-music BGMRoom 0.3 5", ""},
        {"expect-music BGMRoom loud", "VOLUME is not a number: loud"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ScriptPlayer player;
        std::vector<std::string> errors;
        const bool loaded = player.loadText(std::string(c.text) + "\n", "t.play", errors);
        // *c.error == '\0' tests for the empty expected message.
        EXPECT_EQ(loaded, *c.error == '\0');
        if (*c.error)
        {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        }
    }
}
