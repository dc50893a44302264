/*
 * Tests the review prompt, which GSUtil::checkTabPopup shows on its thirtieth call, with the
 * Cancel, Yes and No answers applied on the next update. Yes adds one of item 200, up to a limit
 * of 99, marks the review answered and opens the store. No marks it answered only, and Cancel or
 * the back key change nothing but the popup-closed flag. Other tests kill the Yes step at each
 * write, or after an unsaved grant, and check that nothing is paid twice.
 */
#include "game/screens/dialogs/ReviewDialogController.h"

#include "engine/core/FileUtils.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/ItemStock.h"

#include "tests/game/screens/DialogFixture.h"
#include "tests/game/screens/GrantBeforeStep.h"
#include "tests/game/screens/StepKill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class ReviewDialogTest : public test::DialogTest
{
protected:
    // Reads the item-stock file straight from disk under the writable path, so the count is what a
    // restart would see. An absent item id counts as 0.
    int held(int item) const
    {
        const std::string path = engine::FileUtils::getInstance()->getWritablePath() +
                                 engine::FileUtils::getBundleIdentifier() + ".ItemStockData.svd";
        const engine::ValueMap stock = engine::FileUtils::getInstance()->getValueMapFromFile(path);
        auto found = stock.find("ItemID_" + std::to_string(item));
        return found == stock.end() ? 0 : found->second.asInt();
    }
};

// Every tenth switch pops up something: two interstitials, then the prompt.
TEST_F(ReviewDialogTest, ThirtiethTabSwitchShowsThePromptAndYesGivesItem200)
{
    GameSettings* settings = GameSettings::getInstance();
    for (int tap = 1; tap <= 29; ++tap)
        GSUtil::getInstance()->checkTabPopup();
    EXPECT_EQ(topAlert(), nullptr);
    GSUtil::getInstance()->checkTabPopup();
    // Calls 10 and 20 show interstitials and call 30 shows the review prompt; the first 29 calls
    // open no alert.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"interstitial", "interstitial", "review"}));

    engine::DVLAlertController* prompt = topAlert();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getTitle(), "");
    EXPECT_EQ(prompt->getMessage(), "text of ReviewText");
    EXPECT_EQ(actionTitles(prompt),
              (std::vector<std::string>{"text of ReviewCancel", "text of ReviewYes", "text of ReviewNo"}));
    EXPECT_EQ(prompt->cancelButtonIndex(), 0);
    frame();

    const int before = held(200);
    tapButton(prompt, ReviewDialogController::kYesButton);
    EXPECT_EQ(topAlert(), nullptr);
    // Yes adds exactly one of item 200 to what was held, then asks for the game's own store page.
    EXPECT_EQ(held(200), before + 1);
    EXPECT_TRUE(settings->getReview());
    EXPECT_TRUE(settings->getPopupClosedFlg());
    EXPECT_EQ(platform.calls.back(), "store game");

    // Answered: the next rounds show only interstitials.
    platform.calls.clear();
    for (int tap = 0; tap < 30; ++tap)
        GSUtil::getInstance()->checkTabPopup();
    // Once the prompt is answered, thirty more calls give three interstitials and no prompt.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"interstitial", "interstitial", "interstitial"}));
}

TEST_F(ReviewDialogTest, EachButtonChangesOnlyWhatItShould)
{
    struct Case
    {
        int button;
        bool reviewed;
        int items;
        bool storeOpened;
    };
    // Cancel changes nothing, Yes marks the review, gives one item and opens the store, and No
    // marks the review only.
    const Case cases[] = {
        {ReviewDialogController::kCancelButton, false, 0, false},
        {ReviewDialogController::kYesButton, true, 1, true},
        {ReviewDialogController::kNoButton, true, 0, false},
    };
    GameSettings* settings = GameSettings::getInstance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        settings->setReview(false);
        settings->setPopupClosedFlg(false);
        platform.calls.clear();
        const int before = held(200);
        ReviewDialogController::sharedDialogHelper()->showDialog();
        // The answer is clicked on the alert directly, without the frame a tap would take first.
        topAlert()->clickedButtonAtIndex(c.button);
        // Applied in the next update, not inside the tap.
        EXPECT_FALSE(settings->getPopupClosedFlg());
        frame();
        EXPECT_EQ(settings->getReview(), c.reviewed);
        EXPECT_EQ(held(200), before + c.items);
        EXPECT_TRUE(settings->getPopupClosedFlg());
        EXPECT_EQ(!platform.calls.empty(), c.storeOpened);
    }
}

TEST_F(ReviewDialogTest, YesKeepsAFullStockAtItsLimit)
{
    // Ninety-nine single additions bring item 200 to 99, the count Yes must not go past. The
    // review is still marked.
    for (int i = 0; i < 99; ++i)
        addItemStock(200);
    ASSERT_EQ(held(200), 99);
    ReviewDialogController::sharedDialogHelper()->showDialog();
    topAlert()->clickedButtonAtIndex(ReviewDialogController::kYesButton);
    frame();
    EXPECT_EQ(held(200), 99);
    EXPECT_TRUE(GameSettings::getInstance()->getReview());
}

// Yes killed at each write boundary of its step: after the restart the reward is held and the prompt
// answered, or neither, so the reward is never given twice.
TEST_F(ReviewDialogTest, YesKilledAtAnyWriteRewardsOnceOrNotAtAll)
{
    ASSERT_TRUE(GameSettings::getInstance()->save());
    // StepKill holds the ItemStockData and GameData records so each case can start again from
    // them.
    const test::StepKill records({"ItemStockData", "GameData"});
    for (const char* at : {"start", "intent", "ItemStockData", "GameData", "done"})
    {
        SCOPED_TRACE(at);
        ASSERT_TRUE(
            test::StepKill::kill(at,
                                 [] {
                                     ReviewDialogController::sharedDialogHelper()->alertViewClickedButtonAtIndex(
                                         ReviewDialogController::kYesButton);
                                 }));
        // Only a kill at "start" leaves nothing done. A kill at "intent" or any later point must
        // end, after the restart, with the item held and ReviewKey true.
        const bool rewarded = std::string(at) != "start";
        const engine::ValueMap game =
            engine::FileUtils::getInstance()->getValueMapFromFile(DataFiles::recordPath("GameData"));
        auto answered = game.find("ReviewKey");
        EXPECT_EQ(answered != game.end() && answered->second.asBool(), rewarded);
        EXPECT_EQ(held(200), rewarded ? 1 : 0);
        // The two records are put back so the next kill point starts from the same saved state.
        records.restore();
    }
}

TEST_F(ReviewDialogTest, BackKeyIsTheCancelButton)
{
    ReviewDialogController::sharedDialogHelper()->showDialog();
    // The back key acts as Cancel: the alert closes, the review stays unmarked, and the popup is
    // still marked closed.
    back();
    frame();
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_FALSE(GameSettings::getInstance()->getReview());
    EXPECT_TRUE(GameSettings::getInstance()->getPopupClosedFlg());
}

// The pre-registration bonus or a gold pack whose save of GameData did not reach the disk, then the review's
// reward, killed after its intent or with GameData refused: the grant is paid once.
TEST_F(ReviewDialogTest, TheRewardAfterAnUnsavedGrantPaysTheGrantOnce)
{
    // A balance of 300 is saved to disk first, and the same 300 is passed to the check with the
    // Yes step as its middle action.
    GameSettings::getInstance()->setMoney(300);
    ASSERT_TRUE(GameSettings::getInstance()->save());
    test::GrantBeforeStep::check([] {},
                                 [] {
                                     ReviewDialogController::sharedDialogHelper()->alertViewClickedButtonAtIndex(
                                         ReviewDialogController::kYesButton);
                                 },
                                 [] {}, 300, dir.file("grant"));
}

} // namespace
