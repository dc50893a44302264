/*
 * Shows the review prompt and applies its answer. showDialog builds three buttons from a table
 * whose positions match kCancelButton, kYesButton and kNoButton. Each callback sends its index to
 * alertViewClickedButtonAtIndex through the scheduler, and that method updates GameSettings and,
 * on yes, pays the reward through one SaveStep.
 */
#include "game/screens/dialogs/ReviewDialogController.h"

#include "engine/core/Scheduler.h"
#include "engine/scene/Director.h"
#include "engine/ui/alerts/DVLAlertAction.h"
#include "engine/ui/alerts/DVLAlertController.h"

#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/data/ItemStock.h"
#include "game/data/Localizable.h"
#include "game/data/SaveStep.h"

ReviewDialogController* ReviewDialogController::sharedDialogHelper()
{
    // A function-local static: its creation is serialised.
    static ReviewDialogController instance;
    return &instance;
}

void ReviewDialogController::showDialog()
{
    using engine::DVLAlertAction;
    engine::DVLAlertController* alert = engine::DVLAlertController::alertControllerWithTitle(
        "", localizedString("ReviewText"), engine::DVLAlertController::STYLE_ALERT);
    // The button's position in this table is the index reported when it is tapped, so the order
    // must stay in step with the k*Button constants.
    const struct
    {
        const char* key;
        int style;
    } buttons[] = {{"ReviewCancel", DVLAlertAction::STYLE_CANCEL},
                   {"ReviewYes", DVLAlertAction::STYLE_DEFAULT},
                   {"ReviewNo", DVLAlertAction::STYLE_DEFAULT}};
    for (int index = 0; index < 3; ++index)
    {
        // `index` is captured by value, so each callback keeps its own button number after the
        // loop has moved on.
        alert->addAction(DVLAlertAction::actionWithTitle(
            localizedString(buttons[index].key), buttons[index].style,
            [this, index](DVLAlertAction*)
            {
                // Saves never happen inside a touch handler.
                engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread(
                    [this, index] { alertViewClickedButtonAtIndex(index); });
            }));
    }
    alert->present();
}

void ReviewDialogController::alertViewClickedButtonAtIndex(int index)
{
    GameSettings* settings = GameSettings::getInstance();
    if (index == kYesButton)
    {
        GSUtilIOS::openStorePage("");
        // The reward and the answer that stops the prompt are one step: a kill between them cannot pay twice.
        const engine::ValueMap before = settings->getSaveMap();
        settings->setReview(true);
        SaveStep reward;
        addItemStock(kRewardItem, reward);
        reward.addSettings(before);
        reward.run();
    }
    else if (index == kNoButton)
    {
        // The cancel button (index 0) falls through both branches, so the prompt can come back
        // later.
        settings->setReview(true);
    }
    settings->setPopupClosedFlg(true);
}
