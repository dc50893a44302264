#pragma once

/// The review prompt of the tab-switch counter: an alert without title over
/// the localized "ReviewText", with the buttons "ReviewCancel" (index 0),
/// "ReviewYes" (1) and "ReviewNo" (2).
///
/// "ReviewYes" opens the game's store page, adds one of item 200 to the
/// stock and marks the game reviewed; "ReviewNo" only marks it reviewed;
/// every button sets the popup-closed flag. The answer is applied in the
/// scheduler's next update, outside the touch that gave it, and saved as
/// each setter saves. Main thread only.
class ReviewDialogController
{
public:
    static constexpr int kCancelButton = 0;
    static constexpr int kYesButton = 1;
    static constexpr int kNoButton = 2;
    static constexpr int kRewardItem = 200;

    /// Created on first use, never destroyed.
    static ReviewDialogController* sharedDialogHelper();

    void showDialog();
    /// What tapping button `index` does; an unknown index does nothing but
    /// set the popup-closed flag.
    void alertViewClickedButtonAtIndex(int index);

private:
    ReviewDialogController() = default;
};
