/*
 * Tests the script commands that check a play, namely expect-sound, expect-text and expect-save,
 * plus how the script player refuses malformed lines of those commands and of kill. runScriptLine
 * runs one line and returns a pair: the first is the frame count the tests compare against, and
 * the second is the failure text, empty when the line passes. Sound checks are fed by
 * PlayedSounds::notify. Save checks write records under a temporary writable folder. Text checks
 * build labels in the scene of a UI fixture.
 */
#include "engine/core/FileUtils.h"
#include "engine/core/UserDefault.h"
#include "engine/core/Value.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"
#include "game/data/DataFiles.h"
#include "game/screens/PlayedSounds.h"

#include "ScriptLineRun.h"
#include "support/TempDir.h"
#include "text/FontFixtures.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using test::runScriptLine;

TEST(PlayCheckScriptCommands, BadLinesAreRefusedBeforeAnythingRuns)
{
    ScriptPlayer player;
    std::vector<std::string> errors;
    // Eleven lines go in and loading fails. Only the first seven are malformed, and the four valid
    // ones after them add no errors.
    EXPECT_FALSE(player.loadText("expect-sound\n"
                                 "expect-sound Sound_Tap loud\n"
                                 "expect-sound Sound_Tap 0.2 -1\n"
                                 "expect-text\n"
                                 "expect-save GameData GoldKey\n"
                                 "expect-save ../GameData GoldKey 1\n"
                                 "kill now\n"
                                 "expect-sound Sound_Tap 0.2 3\n"
                                 "expect-text \"two words\" 5\n"
                                 "expect-save GameData GoldKey 10\n"
                                 "kill\n",
                                 "t.play", errors));
    ASSERT_EQ(errors.size(), 7u);
    // Error i must begin with "t.play:" and line i+1, so errors come out in line order, one per
    // bad line.
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i].rfind("t.play:" + std::to_string(i + 1) + ": ", 0), 0u) << errors[i];
    EXPECT_NE(errors[1].find("VOLUME is not a number: loud"), std::string::npos) << errors[1];
    EXPECT_NE(errors[5].find("plain record name"), std::string::npos) << errors[5];
}

// Sounds are matched in the order they were started; each match moves past
// the sound it matched, so two taps need two lines.
TEST(PlayCheckScriptCommands, ExpectSoundMatchesNameAndVolumeOnce)
{
    // Reading the line starts the record.
    test::scriptCommand("expect-sound Anything");
    PlayedSounds::notify("Sound_Tap", 0.2f);
    PlayedSounds::notify("910", 1.0f);

    EXPECT_EQ(runScriptLine("expect-sound Sound_Tap 0.2").second, "");
    EXPECT_EQ(runScriptLine("expect-sound 910").second, "");
    // Both earlier sounds were matched and nothing is left. The third operand bounds the wait, so
    // the line fails after 2 frames, which is the count in first.
    const auto again = runScriptLine("expect-sound Sound_Tap 0.2 2");
    EXPECT_EQ(again.first, 2);
    EXPECT_EQ(again.second, "t.play:0: expected sound 'Sound_Tap' at volume 0.2, got no sound since the last match");

    // The mismatch at 0.5 does not move past this tap, since the 0.5 line right after still
    // matches it.
    PlayedSounds::notify("Sound_Tap", 0.5f);
    EXPECT_EQ(runScriptLine("expect-sound Sound_Tap 0.2").second,
              "t.play:0: expected sound 'Sound_Tap' at volume 0.2, got Sound_Tap 0.50");
    EXPECT_EQ(runScriptLine("expect-sound Sound_Tap 0.5").second, "");

    // A sound started while the line waits is found on a later frame.
    const auto waited = runScriptLine("expect-sound Voice_3 1 5", [] { PlayedSounds::notify("Voice_3", 1.0f); });
    EXPECT_EQ(waited.first, 1);
    EXPECT_EQ(waited.second, "");
}

class ExpectSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The third argument overwrites any earlier value. Destroying FileUtils makes the next
        // getInstance build a fresh instance for this test's folder.
        setenv("ENGINE_WRITABLE_DIR", m_dir.path().c_str(), 1);
        engine::FileUtils::destroyInstance();
    }
    void TearDown() override
    {
        // UserDefault is destroyed as well, because the test used it and its store path lies in
        // the folder being removed.
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        unsetenv("ENGINE_WRITABLE_DIR");
    }
    test::TempDir m_dir;
};

TEST_F(ExpectSaveTest, ReadsTheRecordFromDisk)
{
    // Nothing has been written yet, so the failure names the record's full path.
    EXPECT_EQ(runScriptLine("expect-save GameData GoldKey 120").second,
              "t.play:0: expected GameData GoldKey = '120' on disk, got no file " + DataFiles::recordPath("GameData"));

    const engine::ValueMap saved{{"GoldKey", engine::Value(120)},
                                 {"Yoyaku10FlgKey", engine::Value(true)},
                                 {"RateKey", engine::Value(0.25f)},
                                 {"NameKey", engine::Value("two words")},
                                 {"ListKey", engine::Value(engine::ValueVector{engine::Value(1)})}};
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeToFile(saved, DataFiles::recordPath("GameData")));

    const struct
    {
        const char* line;
        // When not null, this is the text that must follow ", got " in the failure.
        const char* got; // null: passes
    } cases[] = {
        {"expect-save GameData GoldKey 120", nullptr},
        {"expect-save GameData GoldKey 120.0", nullptr},
        {"expect-save GameData GoldKey 121", "'120'"},
        {"expect-save GameData Yoyaku10FlgKey true", nullptr},
        {"expect-save GameData Yoyaku10FlgKey false", "'true'"},
        {"expect-save GameData RateKey 0.25", nullptr},
        {"expect-save GameData NameKey \"two words\"", nullptr},
        {"expect-save GameData ListKey 1", "a value that is no number, flag or text"},
        {"expect-save GameData MissingKey 1", "no key MissingKey"},
        {"expect-save UserDefault TabPopupKey 3", nullptr},
    };
    // The UserDefault record is written to its store path, so the last case reads it as a record
    // named UserDefault.
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeToFile(engine::ValueMap{{"TabPopupKey", engine::Value(3)}},
                                                              engine::UserDefault::getInstance()->getStorePath()));
    for (const auto& c : cases)
    {
        // The cases show that numbers compare by value (120.0 matches 120). Flags compare as true
        // or false, and text in quotes may hold spaces. A list value matches nothing.
        const std::string failure = runScriptLine(c.line).second;
        if (!c.got)
            EXPECT_EQ(failure, "") << c.line;
        else
            EXPECT_NE(failure.find(std::string(", got ") + c.got), std::string::npos) << c.line << "\n" << failure;
    }
}

// UiFixture supplies the scene and frame() used below.
class ExpectTextTest : public test::UiFixture
{
};

// Only a label that is drawn counts: itself and every parent visible, not
// faded out; a label typed on later frames is found when it shows the text.
TEST_F(ExpectTextTest, FindsOnlyVisibleLabels)
{
    engine::Label* shown = engine::Label::createWithTTF("Welcome to the lab", test::kDejaVuSans, 8.0f);
    ASSERT_NE(shown, nullptr);
    scene->addChild(shown);
    engine::Node* hiddenParent = engine::Node::create();
    hiddenParent->setVisible(false);
    scene->addChild(hiddenParent);
    hiddenParent->addChild(engine::Label::createWithTTF("Behind a hidden node", test::kDejaVuSans, 8.0f));
    engine::Label* faded = engine::Label::createWithTTF("Faded out", test::kDejaVuSans, 8.0f);
    faded->setOpacity(0);
    scene->addChild(faded);
    // One frame is drawn so the labels are in place before the checks.
    frame();

    EXPECT_EQ(runScriptLine("expect-text \"to the lab\"").second, "");
    // The failure lists what was visible, and only the shown label appears.
    EXPECT_NE(runScriptLine("expect-text \"Behind a hidden\"").second.find("got 'Welcome to the lab'"),
              std::string::npos);
    // A label at opacity 0 is not found even though its text matches.
    EXPECT_NE(runScriptLine("expect-text Faded").second, "");

    int frames = 0;
    const auto typed = runScriptLine("expect-text \"the shop\" 4",
                                     [&]
                                     {
                                         // On the second frame the label's text changes to the
                                         // expected one, so the match comes on frame 2.
                                         if (++frames == 2)
                                             shown->setString("Welcome to the shop");
                                     });
    EXPECT_EQ(typed.first, 2);
    EXPECT_EQ(typed.second, "");
}
