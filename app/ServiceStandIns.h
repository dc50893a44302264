#pragma once

#include "app/ServicesSettings.h"
#include "game/data/GSUtilIOS.h"

#include <functional>
#include <string>
#include <vector>

namespace engine
{
class EventListener;
}

/// Local stand-ins for the outside services: analytics, push, banner,
/// pop-up and tablet ads, rewarded video, sharing, local notifications and
/// web pages. Each records what the game asked of it as JSON lines in
/// "services/<name>.jsonl" in the caches folder (settings values are never
/// written). Notifications keep their schedule in
/// "services/notifications.json"; shares copy their text and image into
/// "shares/".
///
/// The banner is a 320 x 50 bar at the bottom centre; the pop-up ad and the
/// video dim the whole screen. All three are drawn in the Director's
/// notification node. The next tap closes the pop-up (close type 100) or
/// skips the video; an unskipped video finishes after `kVideoSeconds`. Web
/// pages open in the engine's page screen (HomepageViewController); the
/// review prompt is the game's own alert. Main thread only.
class ServiceStandIns : public GSUtilPlatform
{
public:
    static constexpr float kVideoSeconds = 3.0f;
    static constexpr const char* kFakeDeviceToken = "00000000000000000000000000000000000000000000000000000000000000aa";

    /// `windowed`: pages may open in the desktop's browser.
    ServiceStandIns(const ServicesSettings& settings, bool windowed);
    ~ServiceStandIns() override;

    /// The application's receivers of the pop-up close and the video's end.
    void setPopupClosedHandler(std::function<void(int closeType)> handler) { m_popupClosed = std::move(handler); }
    void setVideoFinishedHandler(std::function<void(const std::string& key, bool skipped)> handler)
    {
        m_videoFinished = std::move(handler);
    }

    /// Start-up: the tracker, the push client and the ad views are set up.
    void start();
    /// Registration for push: hands the (fake) device token to the backend client.
    void registerForPush();
    /// A remote notification reached the application.
    void recordPush(const std::string& alert);

    void tweet(const std::string& text, const std::string& imagePath,
               const std::function<void(bool sent)>& done) override;
    void sendScreenName(const std::string& name) override;
    void sendEvent(const std::string& category, const std::string& action, const std::string& label) override;
    bool canShowVideoAd() override;
    void showVideoAd(const std::string& optionKey, const std::string& optionValue) override;
    void showInterstitial(bool tablet) override;
    void setFooterAdVisible(bool visible) override;
    void showReviewDialog() override;
    void openRecommendApps() override;
    void openMakerHomepage() override;
    void cancelLocalNotifications() override;
    void scheduleLocalNotification(const std::string& text, const std::string& action, int seconds, int tag,
                                   bool silent) override;
    std::string localizedString(const std::string& key) override;
    /// Records the page asked for: the id of another application, "game"
    /// for this one (its id is a settings value, never written).
    void openStorePage(const std::string& appstoreId) override;
    /// False when the settings switch "networkOffline" is on.
    bool isInternetReachable() override;
    /// The recommended-apps document and image addresses; empty for other keys.
    std::string serviceAddress(const std::string& key) override;

    bool isFooterVisible() const { return m_footerVisible; }
    size_t getPendingNotificationCount() const { return m_notifications.size(); }

    /// Appends one JSON object (members already encoded) to services/<name>.jsonl.
    void record(const std::string& name, const std::string& members);
    /// `text` as a JSON string literal.
    static std::string quote(const std::string& text);

private:
    struct Notification
    {
        long long fireTime;
        std::string body;
        std::string action;
        int tag;
        bool silent;
    };

    /// The record folder, made on first use; empty when it cannot be written
    /// (said once: one warning, however many records are lost).
    std::string servicesFolder();
    void writeSchedule();
    void openPage(const char* which, const std::string& url, const char* title);
    /// A full-screen cover that swallows touches: `onTap` runs at the next tap.
    void catchNextTap(std::function<void()> onTap);
    void releaseCatcher();
    void finishVideo(bool skipped);

    const ServicesSettings& m_settings;
    bool m_windowed = false;
    bool m_footerVisible = false;
    bool m_videoShowing = false;
    float m_videoElapsed = 0.0f;
    int m_shareCount = 0;
    bool m_recordsOff = false;
    std::vector<Notification> m_notifications;
    engine::EventListener* m_catcher = nullptr;
    std::function<void(int)> m_popupClosed;
    std::function<void(const std::string&, bool)> m_videoFinished;
};
