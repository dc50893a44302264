/*
 * Shows a sign-in alert with two text fields and drives it through script lines (type, type-key,
 * dialog-field, dialog) one frame at a time, checking the text the OK action reads back, that the
 * keyboard is detached once the alert is gone, and the errors that bad lines give, both when run
 * and when a script is parsed.
 */
#include "engine/core/IMEDispatcher.h"
#include "engine/ui/alerts/AlertTextField.h"
#include "engine/ui/alerts/DVLAlertAction.h"
#include "engine/ui/alerts/DVLAlertController.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"

#include "ScriptLineRun.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

/// A login-and-password alert whose OK action reads both fields back.
class DialogScriptCommandsTest : public test::UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // Stops here if the base fixture failed, before any alert setup.
        if (HasFatalFailure())
            return;
        engine::DVLAlertController::setFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    }

    engine::DVLAlertController* showSignIn()
    {
        engine::DVLAlertController* alert = engine::DVLAlertController::alertControllerWithTitle("Sign in", "", 0);
        alert->setAlertViewStyle(3);
        // The OK action copies each field's text into `read`, in field order.
        alert->addAction(engine::DVLAlertAction::actionWithTitle("OK", 0,
                                                                 [this, alert](engine::DVLAlertAction*)
                                                                 {
                                                                     for (const auto& field : *alert->textFields())
                                                                         read.push_back(field->getText());
                                                                 }));
        alert->present();
        // One frame, so the alert is shown before any script line acts on it.
        frame();
        return alert;
    }

    /// Runs script lines in order; the first failure (empty when all passed).
    std::string play(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
        {
            // Lines run in order and the first failing one ends the play, prefixed with its text.
            const std::pair<int, std::string> run = test::runScriptLine(line, [this] { frame(); });
            if (!run.second.empty())
                return line + ": " + run.second;
        }
        return "";
    }

    std::vector<std::string> read;
};

} // namespace

TEST_F(DialogScriptCommandsTest, AScriptTypesIntoTheAlertsFieldsAndTheActionReadsThem)
{
    showSignIn();
    // As the expected result shows: field 0 gets "me", return moves to field 1, "p w" loses two
    // characters to "p" and then gains the accented text; dialog-field 0 goes back, one delete
    // leaves "m", and a three-byte character is added; "dialog 0" triggers OK.
    EXPECT_EQ(play({"type me", "type-key return", "type \"p w\"", "type-key delete 2", "type \"\xC3\xA9!\"",
                    "dialog-field 0", "type-key delete", "type \"\xE2\x82\xAC\"", "dialog 0"}),
              "");
    EXPECT_EQ(read, (std::vector<std::string>{"m\xE2\x82\xAC", "p\xC3\xA9!"}));
    // Once the action has run, no text field holds the keyboard.
    EXPECT_EQ(engine::IMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
}

TEST_F(DialogScriptCommandsTest, TypingWithoutAFieldOrTappingAMissingOneFails)
{
    // Before any alert exists, typing fails because nothing holds the keyboard.
    EXPECT_NE(play({"type lost"}).find("expected a text field with the keyboard, got none"), std::string::npos);
    showSignIn();
    // Field indices count from 0, so 2 is out of range for the two fields.
    EXPECT_NE(play({"dialog-field 2"}).find("expected text field 2 of the alert, got 2 text fields"),
              std::string::npos);
    // Closes the alert, so no other test sees it.
    EXPECT_EQ(play({"dialog 0"}), "");

    ScriptPlayer player;
    std::vector<std::string> errors;
    // loadText only parses; each of the four lines is refused, and every error names the file and
    // line.
    EXPECT_FALSE(player.loadText("type-key escape\ntype\ndialog-field\ntype-key delete x\n", "t.play", errors));
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NE(errors[0].find("t.play:1: KEY must be delete or return, got 'escape'"), std::string::npos) << errors[0];
}
