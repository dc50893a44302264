#include "app/ServiceStandIns.h"

#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"

#include "game/data/Localizable.h"
#include "game/screens/dialogs/ReviewDialogController.h"
#include "game/screens/web/HomepageViewController.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace
{

// Whole seconds from the engine clock, with the fraction dropped; used both as each record's
// "time" and as the base of notification fire times.
long long nowSeconds()
{
    timeval now{};
    engine::Clock::now(&now);
    return static_cast<long long>(now.tv_sec);
}

bool isWebAddress(const std::string& url)
{
    // Comparing from position 0 never throws, and a string shorter than the prefix compares
    // unequal, so "http:" alone gives false.
    return url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
}

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

// The placeholders are drawn above every scene, where the real ad views would sit.
engine::Node* overlayHost()
{
    // Showing a placeholder may create the notification node.
    return engine::Director::getInstance()->getOrCreateNotificationNode();
}

void removeOverlay(const char* name)
{
    // Removing never creates the node: with no node there is nothing to remove.
    if (engine::Node* host = engine::Director::getInstance()->getNotificationNode())
        host->removeChildByName(name);
}

const char* const kBannerName = "ServiceBanner";
const engine::Color4B kBannerColour(236, 240, 248, 255);
const char* const kCoverName = "ServiceCover";

} // namespace

ServiceStandIns::ServiceStandIns(const ServicesSettings& settings, bool windowed)
    : m_settings(settings), m_windowed(windowed)
{
}

// Lives until after the Director's purge, which drops the catcher and the
// video's timer with the dispatcher and the scheduler.
ServiceStandIns::~ServiceStandIns() = default;

std::string ServiceStandIns::quote(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (c == '\n')
            out += "\\n";
        else if (byte < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        }
        else
            out += c;
    }
    return out + "\"";
}

std::string ServiceStandIns::servicesFolder()
{
    // Latched: after one failure every later call returns empty at once, so the warning below is
    // logged only once per object.
    if (m_recordsOff)
        return "";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = files->getCachesPath() + "services/";
    // The folder must exist after the create call and be writable by this process; either check
    // failing turns records off.
    if (!files->createDirectory(folder) || access(folder.c_str(), W_OK) != 0)
    {
        m_recordsOff = true;
        engine::logWarning("Services: cannot write %s; the stand-ins keep no records this run", folder.c_str());
        return "";
    }
    return folder;
}

void ServiceStandIns::record(const std::string& name, const std::string& members)
{
    const std::string folder = servicesFolder();
    if (folder.empty())
        return;
    const std::string path = folder + name + ".jsonl";
    FILE* file = std::fopen(path.c_str(), "a");
    if (!file)
    {
        engine::logWarning("Services: cannot write %s", path.c_str());
        return;
    }
    // The file is opened in append mode and closed on each record, so every call adds one whole
    // line. Example: name "banner" with members "\"visible\":true" appends
    // {"time":N,"visible":true} to banner.jsonl; empty members give {"time":N} with no comma.
    std::fprintf(file, "{\"time\":%lld%s%s}\n", nowSeconds(), members.empty() ? "" : ",", members.c_str());
    std::fclose(file);
}

void ServiceStandIns::start()
{
    record("analytics", "\"event\":\"tracker started\",\"dispatchInterval\":20,\"uncaughtExceptions\":true");
    record("banner", "\"event\":\"created\",\"width\":320,\"height\":50,\"visible\":false");
    record("interstitial", "\"event\":\"created\",\"type\":1,\"schedule\":1");
    // Of the start-up records only the video's reads a setting; the others are fixed values.
    record("video", std::string("\"event\":\"started\",\"ready\":") + boolText(m_settings.getBool("videoReady")));
}

void ServiceStandIns::registerForPush()
{
    record("push", std::string("\"event\":\"registered\",\"types\":6,\"token\":") + quote(kFakeDeviceToken));
}

void ServiceStandIns::recordPush(const std::string& alert)
{
    record("push", "\"event\":\"received\",\"alert\":" + quote(alert));
}

void ServiceStandIns::tweet(const std::string& text, const std::string& imagePath,
                            const std::function<void(bool sent)>& done)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = files->getCachesPath() + "shares/";
    files->createDirectory(folder);
    // Pre-increment, so the first share of this object is "share-1", the next "share-2".
    const std::string stem = "share-" + std::to_string(++m_shareCount);
    files->writeStringToFile(text, folder + stem + ".txt");
    std::string image;
    if (!imagePath.empty())
    {
        // The extension runs from the last dot: "/tmp/shot.png" gives ".png", a path without a dot
        // gives none.
        const size_t dot = imagePath.rfind('.');
        const std::string extension = dot == std::string::npos ? "" : imagePath.substr(dot);
        std::ifstream source(imagePath, std::ios::binary);
        // When the image cannot be opened nothing is copied and the record carries an empty
        // "image".
        if (source)
        {
            std::ofstream(folder + stem + extension, std::ios::binary) << source.rdbuf();
            image = stem + extension;
        }
    }
    // Any value but "cancelled", a missing key included, counts as sent.
    const bool sent = m_settings.getString("shareResult") != "cancelled";
    record("share", "\"text\":" + quote(stem + ".txt") + ",\"image\":" + quote(image) +
                        ",\"result\":" + quote(sent ? "done" : "cancelled"));
    // The callback runs before tweet returns, never later.
    if (done)
        done(sent);
}

void ServiceStandIns::sendScreenName(const std::string& name)
{
    record("analytics", "\"hit\":\"screen\",\"name\":" + quote(name));
}

void ServiceStandIns::sendEvent(const std::string& category, const std::string& action, const std::string& label)
{
    record("analytics", "\"hit\":\"event\",\"category\":" + quote(category) + ",\"action\":" + quote(action) +
                            ",\"label\":" + quote(label));
}

bool ServiceStandIns::canShowVideoAd()
{
    return m_settings.getBool("videoReady");
}

void ServiceStandIns::showVideoAd(const std::string& optionKey, const std::string& optionValue)
{
    // The request is recorded even while a video is already showing, and then ignored.
    record("video", "\"event\":\"show\",\"options\":{" + quote(optionKey) + ":" + quote(optionValue) + "}");
    if (m_videoShowing)
        return;
    m_videoShowing = true;
    m_videoElapsed = 0.0f;
    // A tap ends the video as skipped; the timer below ends it with the "videoSkipped" setting
    // once the summed frame time reaches kVideoSeconds (about 180 frames at 60 per second).
    catchNextTap([this] { finishVideo(true); });
    // Scheduled with this object as target, so finishVideo can unschedule it by the same target.
    engine::Director::getInstance()->getScheduler()->schedulePerFrame(
        [this](float dt)
        {
            m_videoElapsed += dt;
            if (m_videoElapsed >= kVideoSeconds)
                finishVideo(m_settings.getBool("videoSkipped"));
        },
        this, 0, false);
}

void ServiceStandIns::finishVideo(bool skipped)
{
    // The guard lets only the first of the tap and the timer finish the video.
    if (!m_videoShowing)
        return;
    m_videoShowing = false;
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    // The cover and listener go before the handler runs, so the game's handler sees the screen
    // without the cover.
    releaseCatcher();
    record("video", std::string("\"event\":\"finished\",\"skipped\":") + boolText(skipped));
    // The reward key is read from the settings at finish time.
    if (m_videoFinished)
        m_videoFinished(m_settings.getString("videoRewardKey"), skipped);
}

void ServiceStandIns::showInterstitial(bool tablet)
{
    record("interstitial", std::string("\"event\":\"show\",\"kind\":") + (tablet ? "\"tablet agent\"" : "\"popup\""));
    catchNextTap(
        [this, tablet]
        {
            // Both kinds record the close; only the pop-up tells the game, with close type 100.
            record("interstitial", "\"event\":\"closed\",\"closeType\":100");
            // The tablet agent reports no close.
            if (!tablet && m_popupClosed)
                m_popupClosed(100);
        });
}

void ServiceStandIns::setFooterAdVisible(bool visible)
{
    m_footerVisible = visible;
    engine::Node* host = overlayHost();
    // The banner is made on the first visible call and then reused by toggling visibility; hiding
    // before any show makes nothing but is still recorded.
    engine::Node* banner = host->getChildByName(kBannerName);
    if (!banner && visible)
    {
        // 320 x 50 at the bottom centre, like the ad view it stands for, marked as an ad so a player reads the
        // band as one and not as a hole in the screen.
        banner = engine::LayerColor::create(kBannerColour, 320.0f, 50.0f);
        const engine::Size screen = engine::Director::getInstance()->getWinSize();
        // Centred at the bottom: a 480-wide screen gives x = (480 - 320) / 2 = 80, y = 0.
        banner->setPosition(engine::Vec2((screen.width - 320.0f) / 2.0f, 0.0f));
        banner->setName(kBannerName);
        if (engine::Label* mark = engine::Label::createWithSystemFont("广告", "", 16.0f))
        {
            mark->setTextColor(engine::Color4B(96, 104, 120, 255));
            // The middle of the 320 x 50 band.
            mark->setPosition(engine::Vec2(160.0f, 25.0f));
            banner->addChild(mark);
        }
        host->addChild(banner);
    }
    if (banner)
        banner->setVisible(visible);
    record("banner", std::string("\"visible\":") + boolText(visible) +
                         ",\"action\":" + (visible ? "\"startShowAd\"" : "\"stopUpdating\""));
}

void ServiceStandIns::showReviewDialog()
{
    record("review", "\"event\":\"shown\"");
    ReviewDialogController::sharedDialogHelper()->showDialog();
}

void ServiceStandIns::openStorePage(const std::string& appstoreId)
{
    // An empty id is recorded as "game", so the settings' own store id never reaches the file.
    record("pages", "\"page\":\"store\",\"app\":" + quote(appstoreId.empty() ? "game" : appstoreId));
}

bool ServiceStandIns::isInternetReachable()
{
    return !m_settings.getBool("networkOffline");
}

std::string ServiceStandIns::serviceAddress(const std::string& key)
{
    // Only these three keys are passed on; any other key gives an empty string even when the
    // settings hold it.
    if (key == "recommendAppsDocumentUrl" || key == "recommendAppsImageUrl" || key == "shareSuffix")
        return m_settings.getString(key);
    return std::string();
}

void ServiceStandIns::openRecommendApps()
{
    openPage("recommended apps", m_settings.getString("recommendAppsUrl"), "オススメアプリ");
}

void ServiceStandIns::openMakerHomepage()
{
    openPage("maker home page", m_settings.getString("makerHomepageUrl"), "制作会社");
}

void ServiceStandIns::openPage(const char* which, const std::string& url, const char* title)
{
    // The address is not recorded, only the page kind and title.
    record("pages", "\"page\":" + quote(which) + ",\"title\":" + quote(title));
    engine::logInfo("Services: %s page requested", which);
    HomepageViewController* page = HomepageViewController::homepageViewController();
    page->site(url, title);
    page->present();
    // The page screen is presented for every address; only a windowed run with an http or https
    // address also hands it to the desktop browser.
    if (m_windowed && isWebAddress(url))
        engine::UrlOpener::open(url);
}

void ServiceStandIns::cancelLocalNotifications()
{
    // The file is then rewritten as an empty array.
    m_notifications.clear();
    record("notifications", "\"event\":\"cancel all\",\"badge\":0");
    writeSchedule();
}

void ServiceStandIns::scheduleLocalNotification(const std::string& text, const std::string& action, int seconds,
                                                int tag, bool silent)
{
    // The fire time is absolute: now plus `seconds`, with no check on its sign.
    m_notifications.push_back({nowSeconds() + seconds, text, action, tag, silent});
    record("notifications",
           "\"event\":\"schedule\",\"delay\":" + std::to_string(seconds) + ",\"tag\":" + std::to_string(tag));
    writeSchedule();
}

void ServiceStandIns::writeSchedule()
{
    // One entry gives "[\n {...}\n]\n"; each later entry is preceded by ",\n". Every entry has
    // badge 1, and silent ones have a null sound.
    std::string json = "[";
    for (size_t i = 0; i < m_notifications.size(); ++i)
    {
        const Notification& n = m_notifications[i];
        json += std::string(i ? ",\n" : "\n") + " {\"time\":" + std::to_string(n.fireTime) +
                ",\"body\":" + quote(n.body) + ",\"action\":" + quote(n.action) +
                ",\"badge\":1,\"sound\":" + (n.silent ? "null" : "\"910.caf\"") + ",\"tag\":" + std::to_string(n.tag) +
                "}";
    }
    json += "\n]\n";
    // The in-memory schedule is kept even when the folder cannot be written.
    const std::string folder = servicesFolder();
    if (!folder.empty())
        engine::FileUtils::getInstance()->writeStringToFile(json, folder + "notifications.json");
}

std::string ServiceStandIns::localizedString(const std::string& key)
{
    // The global function is named with :: because the unqualified name would call this member
    // again.
    return ::localizedString(key);
}

void ServiceStandIns::catchNextTap(std::function<void()> onTap)
{
    // Only one catcher at a time: a new one replaces the previous, whose callback then never runs.
    releaseCatcher();
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claiming the touch at its start is needed to receive its end; with swallowing on, listeners
    // below get nothing.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchEnded = [this, onTap](engine::Touch*, engine::Event*)
    {
        // Copied first: releasing the listener may free this closure.
        const std::function<void()> tap = onTap;
        releaseCatcher();
        tap();
    };
    // Above every screen's listener.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -100000);
    m_catcher = listener;
    // A full-screen cover, alpha 200 of 255, dims the game behind the placeholder.
    auto* cover = engine::LayerColor::create(engine::Color4B(0, 0, 0, 200));
    cover->setName(kCoverName);
    overlayHost()->addChild(cover);
}

void ServiceStandIns::releaseCatcher()
{
    // Without a catcher the call does nothing, so finishVideo and the tap handler may both call
    // it.
    if (!m_catcher)
        return;
    removeOverlay(kCoverName);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_catcher);
    m_catcher = nullptr;
}
