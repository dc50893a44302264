#pragma once

/// Offers the store page of another application of the maker: an alert
/// titled by the localized "AppExeTitle" over "AppExeMessage", with the
/// cancel button "NoTitle" (index 0, does nothing) and "YesTitle" (index 1,
/// opens the page). No screen of the game opens it. Main thread only.
class AppExeDialogController
{
public:
    /// Store id of the application offered.
    static constexpr const char* kOtherAppStoreId = "958360010";
    static constexpr int kNoButton = 0;
    static constexpr int kYesButton = 1;

    /// Created on first use, never destroyed.
    static AppExeDialogController* sharedDialogHelper();

    void cannotOpenAlert();
    void alertViewClickedButtonAtIndex(int index);

private:
    AppExeDialogController() = default;
};
