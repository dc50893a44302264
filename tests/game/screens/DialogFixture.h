/*
 * A fake platform and a fixture for dialog tests. FakePlatform stubs the outside services.
 * Reachability and service addresses are set by the test, and calls records the interstitial,
 * review and store requests in order. Its review request opens the real ReviewDialogController
 * dialog. DialogTest writes an empty item list and the localized dialog texts, installs the fake
 * platform, and then drives alerts with a finger tap or the back key. On teardown it closes every
 * page and alert still up, then removes the platform before the fixture that owns it goes away.
 */
#pragma once

#include "engine/core/FileUtils.h"
#include "engine/core/PoolManager.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/ui/alerts/DVLAlertAction.h"
#include "engine/ui/alerts/DVLAlertController.h"
#include "engine/ui/alerts/DVLAlertManager.h"

#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/screens/dialogs/ReviewDialogController.h"
#include "game/screens/web/BaseViewController.h"

#include "tests/ui/UiFixture.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace test
{

/// Outside services as a dialog test sets them up; the review prompt is the real one.
class FakePlatform : public GSUtilPlatform
{
public:
    // Most services do nothing; only interstitial, review and store requests are recorded in
    // calls.
    void tweet(const std::string&, const std::string&, const std::function<void(bool)>&) override {}
    void sendScreenName(const std::string&) override {}
    void sendEvent(const std::string&, const std::string&, const std::string&) override {}
    bool canShowVideoAd() override { return false; }
    void showVideoAd(const std::string&, const std::string&) override {}
    // Records only that an interstitial was asked for, not the flag passed with it.
    void showInterstitial(bool) override { calls.push_back("interstitial"); }
    void setFooterAdVisible(bool) override {}
    void showReviewDialog() override
    {
        // The entry is logged before the dialog opens, so it comes first even if showing the
        // dialog leads to more calls.
        calls.push_back("review");
        ReviewDialogController::sharedDialogHelper()->showDialog();
    }
    void openRecommendApps() override {}
    void openMakerHomepage() override {}
    void cancelLocalNotifications() override {}
    void scheduleLocalNotification(const std::string&, const std::string&, int, int, bool) override {}
    std::string localizedString(const std::string&) override { return std::string(); }
    void openStorePage(const std::string& appstoreId) override
    {
        // An empty id is recorded as "store game"; "123" is recorded as "store 123".
        calls.push_back("store " + (appstoreId.empty() ? std::string("game") : appstoreId));
    }
    bool isInternetReachable() override { return reachable; }
    std::string serviceAddress(const std::string& key) override
    {
        auto found = addresses.find(key);
        // An unknown key gives an empty address.
        return found == addresses.end() ? std::string() : found->second;
    }

    // Starts as reachable; a test sets it to false to simulate being offline.
    bool reachable = true;
    std::map<std::string, std::string> addresses;
    std::vector<std::string> calls;
};

/// A drawn scene (UiFixture) with the game's settings on a fresh writable
/// folder, the localized texts of the dialogs and the fake services.
class DialogTest : public UiFixture
{
protected:
    void SetUp() override
    {
        // Both folders are set before the base set-up runs.
        setenv("ENGINE_WRITABLE_DIR", dir.file("documents").c_str(), 1);
        setenv("ENGINE_CACHES_DIR", dir.file("caches").c_str(), 1);
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        ASSERT_TRUE(
            files->writeValueMapToFile({{"arr", engine::Value(engine::ValueVector{})}}, dir.file("ItemList.plist")));
        engine::ValueMap texts;
        // Each key maps to "text of <key>", so a test can expect, for example, "text of ReviewYes"
        // on a button.
        for (const char* key : {"ReviewText", "ReviewYes", "ReviewNo", "ReviewCancel", "AppExeTitle", "AppExeMessage",
                                "NoTitle", "YesTitle", "loading"})
            texts[key] = engine::Value(std::string("text of ") + key);
        ASSERT_TRUE(files->writeValueMapToFile(texts, dir.file("Localizable.plist")));
        files->purgeCachedEntries();
        engine::DVLAlertController::setFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        // Installs the member platform; TearDown clears it again before the member is destroyed.
        GSUtilIOS::setPlatform(&platform);
    }

    void TearDown() override
    {
        // The lists of shown pages and alerts outlive the test: what is still up goes with it.
        while (!BaseViewController::presentedPages().empty())
            BaseViewController::presentedPages().back()->close();
        // Each pass clicks index -1 on the top alert. The loop ends only when that click takes the
        // alert off the manager.
        while (engine::DVLAlertController* alert = engine::DVLAlertManager::sharedManager()->top())
            alert->clickedButtonAtIndex(-1);
        GSUtilIOS::setPlatform(nullptr);
        UiFixture::TearDown();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        GameSettings::resetInstance();
        engine::UserDefault::destroyInstance();
        // FileUtils is destroyed too, so the next test starts from a fresh instance.
        engine::FileUtils::destroyInstance();
        unsetenv("ENGINE_WRITABLE_DIR");
        unsetenv("ENGINE_CACHES_DIR");
    }

    static engine::DVLAlertController* topAlert() { return engine::DVLAlertManager::sharedManager()->top(); }

    /// Taps an alert's button with a finger, then lets a frame run.
    void tapButton(engine::DVLAlertController* alert, int index)
    {
        engine::Node* button = alert->getButton(index);
        // A missing button ends this helper with a fatal failure before the tap.
        ASSERT_NE(button, nullptr);
        const engine::Size& size = button->getContentSize();
        // The centre in local coordinates, e.g. (50, 20) for a 100 x 40 button, is converted to
        // world space for the tap.
        const engine::Vec2 centre = button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        tap(centre.x, centre.y);
        frame();
    }

    void back()
    {
        // A press and a release are both dispatched; unlike tapButton, no frame runs afterwards.
        engine::EventKeyboard pressed(engine::EventKeyboard::KeyCode::KEY_BACK, true);
        engine::EventKeyboard released(engine::EventKeyboard::KeyCode::KEY_BACK, false);
        director->getEventDispatcher()->dispatchEvent(&pressed);
        director->getEventDispatcher()->dispatchEvent(&released);
    }

    static std::vector<std::string> actionTitles(engine::DVLAlertController* alert)
    {
        std::vector<std::string> titles;
        // Titles are listed in the order of the alert's actions.
        for (const auto& action : alert->actions())
            titles.push_back(action->getTitle());
        return titles;
    }

    FakePlatform platform;
};

} // namespace test
