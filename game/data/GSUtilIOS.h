#pragma once

#include <functional>
#include <string>

/// The outside services the platform functions reach: analytics, sharing,
/// advertising, web pages and local notifications. The application shell
/// installs its stand-ins; tests install fakes. Main thread only.
class GSUtilPlatform
{
public:
    virtual ~GSUtilPlatform() = default;

    /// Shares `text` with the image file (empty: none); `done` gets whether
    /// the post was sent (false: cancelled).
    virtual void tweet(const std::string& text, const std::string& imagePath,
                       const std::function<void(bool sent)>& done) = 0;
    virtual void sendScreenName(const std::string& name) = 0;
    virtual void sendEvent(const std::string& category, const std::string& action, const std::string& label) = 0;
    /// The rewarded-video service can show and has an ad.
    virtual bool canShowVideoAd() = 0;
    virtual void showVideoAd(const std::string& optionKey, const std::string& optionValue) = 0;
    /// The phone pop-up, or the tablet agent's dialog on a tablet.
    virtual void showInterstitial(bool tablet) = 0;
    virtual void setFooterAdVisible(bool visible) = 0;
    virtual void showReviewDialog() = 0;
    virtual void openRecommendApps() = 0;
    virtual void openMakerHomepage() = 0;
    virtual void cancelLocalNotifications() = 0;
    /// One reminder `seconds` from now: body `text`, action text `action`,
    /// badge 1, the sound "910.caf" unless silent.
    virtual void scheduleLocalNotification(const std::string& text, const std::string& action, int seconds, int tag,
                                           bool silent) = 0;
    /// The application's text for a key ("NotificationText"); empty when none.
    virtual std::string localizedString(const std::string& key) = 0;
    /// Opens a store page: "" is this game's own, else the application with that store id (digits only).
    virtual void openStorePage(const std::string& /*appstoreId*/) {}
    /// What the network monitor reports.
    virtual bool isInternetReachable() { return true; }
    /// An address of the maker's services by its settings key; empty when unknown.
    virtual std::string serviceAddress(const std::string& /*key*/) { return std::string(); }
};

/// The platform functions the game reaches the operating system through. Free functions without state, apart
/// from the device seam and the installed services below, which the application shell fills at start-up.
/// Without installed services every call does nothing (queries answer false).
namespace GSUtilIOS
{

/// The application's bundle identifier (UTF-8).
std::string getBundleIdentifier();

/// True when the device is a tablet; false also when no device answer is installed.
bool isPad();

/// False: the back key never ends the app on this platform.
bool canExitByBackKey();

/// Installs the answer of `isPad` (null: no device, false).
void setPadQuery(std::function<bool()> query);

/// Installs the services (not owned; null removes them).
void setPlatform(GSUtilPlatform* platform);
GSUtilPlatform* getPlatform();

/// Opens the share sheet; a completed share while the share bonus is armed gives one random item and disarms
/// the bonus.
void tweet(const char* text, const char* imagePath);
void sendScreenName(const std::string& name);
void sendEvent(const std::string& category, const std::string& action, const std::string& label);
bool canShowVideoAd();
/// The video with the option "sid" = "動画チケット".
void showVideoAd();
void showInterstitial();
void setFooterAdVisible(bool visible);
void showReviewDialog();
void openRecommendApps();
void openMakerHomepage();
/// Does nothing: the back key has no platform meaning here.
void backKeyStub();
void cancelLocalNotifications();
/// Body `text`, the "NotificationText" action text, badge 1, sound unless silent.
void scheduleLocalNotification(const std::string& text, int seconds, int tag, bool silent);
/// Whether `appstoreId` is a store id: one or more ASCII digits.
bool isStoreId(const std::string& appstoreId);
/// Opens a store page ("" for this game's own); an id that is not all digits opens nothing.
void openStorePage(const std::string& appstoreId);
/// True without installed services, so nothing is held back for want of a monitor.
bool isInternetReachable();
std::string serviceAddress(const std::string& key);

} // namespace GSUtilIOS
