/*
 * Builds the alert that offers another application's store page and turns its answer into an
 * action. The shared instance is captured as `this` by both button callbacks, which pass their
 * constant index back to alertViewClickedButtonAtIndex.
 */
#include "game/screens/dialogs/AppExeDialogController.h"

#include "engine/ui/alerts/DVLAlertAction.h"
#include "engine/ui/alerts/DVLAlertController.h"

#include "game/data/GSUtilIOS.h"
#include "game/data/Localizable.h"

AppExeDialogController* AppExeDialogController::sharedDialogHelper()
{
    // A function-local static, so it is built on the first call and every caller gets the same
    // object.
    static AppExeDialogController instance;
    return &instance;
}

void AppExeDialogController::cannotOpenAlert()
{
    using engine::DVLAlertAction;
    engine::DVLAlertController* alert = engine::DVLAlertController::alertControllerWithTitle(
        localizedString("AppExeTitle"), localizedString("AppExeMessage"), engine::DVLAlertController::STYLE_ALERT);
    alert->addAction(DVLAlertAction::actionWithTitle(localizedString("NoTitle"), DVLAlertAction::STYLE_CANCEL,
                                                     [this](DVLAlertAction*)
                                                     { alertViewClickedButtonAtIndex(kNoButton); }));
    alert->addAction(DVLAlertAction::actionWithTitle(localizedString("YesTitle"), DVLAlertAction::STYLE_DEFAULT,
                                                     [this](DVLAlertAction*)
                                                     { alertViewClickedButtonAtIndex(kYesButton); }));
    alert->present();
}

void AppExeDialogController::alertViewClickedButtonAtIndex(int index)
{
    // Only kYesButton acts; kNoButton and any other index close the alert with no effect.
    if (index == kYesButton)
        GSUtilIOS::openStorePage(kOtherAppStoreId);
}
