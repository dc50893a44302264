/*
 * Checks the alert shown when another application cannot be opened: its title, message, No and Yes
 * buttons, and No as cancel. Yes must ask the platform for the other application's store page and
 * No must ask for nothing. Platform calls are cleared before each case and compared after it.
 */
#include "game/screens/dialogs/AppExeDialogController.h"

#include "tests/game/screens/DialogFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using AppExeDialogTest = test::DialogTest;

TEST_F(AppExeDialogTest, YesOpensTheOtherApplicationsStorePageAndNoNothing)
{
    struct Case
    {
        int button;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {AppExeDialogController::kNoButton, {}},
        {AppExeDialogController::kYesButton, {std::string("store ") + AppExeDialogController::kOtherAppStoreId}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        platform.calls.clear();
        AppExeDialogController::sharedDialogHelper()->cannotOpenAlert();
        engine::DVLAlertController* alert = topAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getTitle(), "text of AppExeTitle");
        EXPECT_EQ(alert->getMessage(), "text of AppExeMessage");
        EXPECT_EQ(actionTitles(alert), (std::vector<std::string>{"text of NoTitle", "text of YesTitle"}));
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        // One frame passes between showing the alert and tapping it, and the alert is gone right
        // after the tap.
        frame();
        tapButton(alert, c.button);
        EXPECT_EQ(topAlert(), nullptr);
        EXPECT_EQ(platform.calls, c.calls);
    }
}

} // namespace
