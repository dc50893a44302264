/*
 * Implements the platform functions as guarded forwards to one installed GSUtilPlatform, held with
 * the device query in function-local statics that exist from first use. Each call checks for the
 * services first, so nothing happens without them. The few calls that return an answer fall back
 * to false, to an empty text or, for reachability, to true. Only tweet adds logic of its own, in
 * the completion it hands the platform.
 */
#include "game/data/GSUtilIOS.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

#include "game/data/GameSettings.h"
#include "game/data/ItemStock.h"

namespace GSUtilIOS
{
namespace
{

std::function<bool()>& padQuery()
{
    static std::function<bool()> query;
    return query;
}

GSUtilPlatform*& platform()
{
    static GSUtilPlatform* installed = nullptr;
    return installed;
}

} // namespace

std::string getBundleIdentifier()
{
    return engine::FileUtils::getBundleIdentifier();
}

bool isPad()
{
    const auto& query = padQuery();
    return query ? query() : false;
}

bool canExitByBackKey()
{
    return false;
}

void setPadQuery(std::function<bool()> query)
{
    padQuery() = std::move(query);
}

void setPlatform(GSUtilPlatform* services)
{
    platform() = services;
}

GSUtilPlatform* getPlatform()
{
    return platform();
}

void tweet(const char* text, const char* imagePath)
{
    if (!platform())
        return;
    // Null texts become empty strings, since a std::string cannot be built from a null pointer.
    platform()->tweet(text ? text : "", imagePath ? imagePath : "",
                      [](bool sent)
                      {
                          GameSettings* settings = GameSettings::getInstance();
                          // The bonus is disarmed before the item is given, and the returned id is
                          // stored as the tweet bonus item; a cancelled share changes nothing.
                          if (!sent || !settings->getTweetBonusFlg())
                              return;
                          settings->setTweetBonusFlg(false);
                          settings->setTweetBonusItemID(giveRandomItem());
                      });
}

void sendScreenName(const std::string& name)
{
    if (platform())
        platform()->sendScreenName(name);
}

void sendEvent(const std::string& category, const std::string& action, const std::string& label)
{
    if (platform())
        platform()->sendEvent(category, action, label);
}

bool canShowVideoAd()
{
    return platform() && platform()->canShowVideoAd();
}

void showVideoAd()
{
    if (platform())
        platform()->showVideoAd("sid", "動画チケット");
}

void showInterstitial()
{
    // The tablet answer comes through GameSettings, which asks isPad.
    if (platform())
        platform()->showInterstitial(GameSettings::getInstance()->getPadFlg());
}

void setFooterAdVisible(bool visible)
{
    if (platform())
        platform()->setFooterAdVisible(visible);
}

void showReviewDialog()
{
    if (platform())
        platform()->showReviewDialog();
}

void openRecommendApps()
{
    if (platform())
        platform()->openRecommendApps();
}

void openMakerHomepage()
{
    if (platform())
        platform()->openMakerHomepage();
}

void backKeyStub() {}

void cancelLocalNotifications()
{
    if (platform())
        platform()->cancelLocalNotifications();
}

void scheduleLocalNotification(const std::string& text, int seconds, int tag, bool silent)
{
    // The action text is looked up on every call, so it follows the application's current strings.
    if (platform())
        platform()->scheduleLocalNotification(text, platform()->localizedString("NotificationText"), seconds, tag,
                                              silent);
}

bool isStoreId(const std::string& appstoreId)
{
    // find_first_not_of gives npos only when every byte is an ASCII digit; the empty check keeps
    // "" from passing.
    return !appstoreId.empty() && appstoreId.find_first_not_of("0123456789") == std::string::npos;
}

void openStorePage(const std::string& appstoreId)
{
    // The id goes into an address: anything but digits could change where it leads.
    if (!appstoreId.empty() && !isStoreId(appstoreId))
    {
        engine::logWarning("GSUtilIOS: store id \"%s\" is not all digits, no store page opened", appstoreId.c_str());
        return;
    }
    // The empty id reaches the platform, which reads it as this game's own page.
    if (platform())
        platform()->openStorePage(appstoreId);
}

bool isInternetReachable()
{
    return !platform() || platform()->isInternetReachable();
}

std::string serviceAddress(const std::string& key)
{
    return platform() ? platform()->serviceAddress(key) : std::string();
}

} // namespace GSUtilIOS
