/*
 * Checks GSUtil's text helpers and the calls it makes to the platform. The text tests feed fixed
 * inputs to formatNumber, truncateString, replaceAll and split. The platform tests install
 * FakePlatform through GSUtilIOS::setPlatform, then drive GSUtil and GameSettings. They compare
 * the strings the fake recorded against expected lists. Reminder scheduling reads a Push table
 * that the test writes into the resource folder.
 */
#include "game/data/GSUtil.h"
#include "game/data/GSUtilIOS.h"
#include "game/data/ItemStock.h"

#include "support/LogCapture.h"
#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace
{

using GSUtilTextTest = test::DataTest;

TEST_F(GSUtilTextTest, FormatNumberGroupsThreeDigits)
{
    const struct
    {
        int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {100000, "100,000"},
        {-1234567, "-1,234,567"},
        {-999, "-999"},
        {INT64_MAX, "9,223,372,036,854,775,807"},
        // The most negative value has no positive counterpart: formatted from the unsigned magnitude.
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases)
    {
        char out[GSUtil::kFormatNumberBytes];
        // Filling the buffer with 'x' first makes the string check fail unless formatNumber writes
        // its own terminator.
        std::memset(out, 'x', sizeof out);
        GSUtil::formatNumber(c.value, out);
        EXPECT_STREQ(out, c.text) << c.value;
    }
}

TEST_F(GSUtilTextTest, TruncateStringCutsOnACharacterBoundary)
{
    // Every expected result ends with this suffix, even when the text already fits within n, as
    // the "abc", 5 case shows.
    const char* ellipsis = "\xE2\x80\xA6";
    const struct
    {
        const char* text;
        int n;
        std::string expected;
    } cases[] = {
        {"abc", 5, std::string("abc") + ellipsis},
        {"abcdef", 3, std::string("abc") + ellipsis},
        {"", 3, ellipsis},
        {"abc", 0, ellipsis},
        // "名字" is two 3-byte characters: 4 bytes would split the second one.
        {"名字", 4, std::string("名") + ellipsis},
        {"名字", 6, std::string("名字") + ellipsis},
        {"a😀b", 3, std::string("a") + ellipsis},
        {"a😀b", 5, std::string("a😀") + ellipsis},
    };
    // n counts bytes. For "a😀b" with n 3, the 4-byte emoji would end at byte 5, so only "a" is
    // kept. With n 5 both characters fit.
    for (const auto& c : cases)
        EXPECT_EQ(GSUtil::truncateString(c.text, c.n), c.expected) << c.text << " " << c.n;
}

TEST_F(GSUtilTextTest, ReplaceAllResumesAfterTheInsertedText)
{
    // Turning "aaa" into six a's shows that the search resumes after each inserted "aa";
    // rescanning it would never end. An empty replacement removes every match.
    EXPECT_EQ(GSUtil::replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(GSUtil::replaceAll("no match", "xyz", "q"), "no match");
    EXPECT_EQ(GSUtil::replaceAll("%s and %s", "%s", "名"), "名 and 名");
    EXPECT_EQ(GSUtil::replaceAll("abab", "ab", ""), "");
}

TEST_F(GSUtilTextTest, SplitDropsEmptyTokensAndKeeps127)
{
    // Leading, doubled and trailing delimiters give no empty tokens, and the returned array ends
    // in a null pointer.
    char** tokens = GSUtil::split(",a,,b,", ",");
    ASSERT_NE(tokens, nullptr);
    EXPECT_STREQ(tokens[0], "a");
    EXPECT_STREQ(tokens[1], "b");
    EXPECT_EQ(tokens[2], nullptr);
    GSUtil::freeSplit(tokens);

    // Each character of the delimiter string separates tokens on its own, so commas, semicolons
    // and spaces all split here.
    tokens = GSUtil::split("120,240;360 480", ",; ");
    EXPECT_STREQ(tokens[3], "480");
    EXPECT_EQ(tokens[4], nullptr);
    GSUtil::freeSplit(tokens);

    // Input made only of delimiters still returns an array, holding just the null terminator,
    // which freeSplit must still release.
    tokens = GSUtil::split(",,,", ",");
    EXPECT_EQ(tokens[0], nullptr);
    GSUtil::freeSplit(tokens);

    std::string many;
    for (int i = 0; i < 130; ++i)
        many += std::to_string(i) + ",";
    test::LogCapture log;
    // The numbers 0 to 129 exceed the limit. Tokens 0 to 126 are kept, slot 127 holds the null,
    // and the warning counts the 3 that were dropped.
    tokens = GSUtil::split(many.c_str(), ",");
    EXPECT_STREQ(tokens[126], "126");
    EXPECT_EQ(tokens[127], nullptr);
    GSUtil::freeSplit(tokens);
    EXPECT_TRUE(log.contains("split keeps 127 tokens, 3 more dropped", engine::LogLevel::Warning));
}

/// Records what the platform functions were asked.
class FakePlatform : public GSUtilPlatform
{
public:
    // Calls the completion at once with shareSent, so a test decides whether the share counts as
    // sent before calling GSUtil::tweet.
    void tweet(const std::string& text, const std::string&, const std::function<void(bool)>& done) override
    {
        tweets.push_back(text);
        done(shareSent);
    }
    void sendScreenName(const std::string& name) override { calls.push_back("screen " + name); }
    void sendEvent(const std::string& c, const std::string& a, const std::string& l) override
    {
        calls.push_back("event " + c + "/" + a + "/" + l);
    }
    bool canShowVideoAd() override { return true; }
    void showVideoAd(const std::string& key, const std::string& value) override
    {
        calls.push_back("video " + key + "=" + value);
    }
    void showInterstitial(bool tablet) override { calls.push_back(tablet ? "tablet agent" : "popup"); }
    void setFooterAdVisible(bool visible) override { calls.push_back(visible ? "banner on" : "banner off"); }
    void showReviewDialog() override { calls.push_back("review"); }
    void openRecommendApps() override { calls.push_back("recommend"); }
    void openMakerHomepage() override { calls.push_back("maker"); }
    // Cancelling empties pending, so a scheduling run that cancels first leaves only its own
    // reminders.
    void cancelLocalNotifications() override { pending.clear(); }
    void scheduleLocalNotification(const std::string& text, const std::string& action, int seconds, int tag,
                                   bool silent) override
    {
        pending.push_back(text + "|" + action + "|" + std::to_string(seconds) + "|" + std::to_string(tag) + "|" +
                          (silent ? "silent" : "sound"));
    }
    // Returns "open" only for NotificationText, which is why every expected reminder carries open
    // as its action.
    std::string localizedString(const std::string& key) override { return key == "NotificationText" ? "open" : ""; }

    bool shareSent = true;
    std::vector<std::string> tweets;
    std::vector<std::string> calls;
    std::vector<std::string> pending;
};

class GSUtilPlatformTest : public test::DataTest
{
protected:
    void SetUp() override
    {
        test::DataTest::SetUp();
        GSUtilIOS::setPlatform(&m_platform);
    }
    void TearDown() override
    {
        // The platform is removed before the base TearDown resets the singletons, so GSUtil only
        // reaches m_platform while this fixture object exists.
        GSUtilIOS::setPlatform(nullptr);
        test::DataTest::TearDown();
    }

    // Writes five rows, w0 to w4, under status. The scheduling test expects reminders built from
    // only the first four.
    void writePushTable()
    {
        engine::ValueVector rows;
        for (const char* word : {"w0", "w1", "w2", "w3", "w4"})
            rows.push_back(engine::Value(engine::ValueMap{{"word", engine::Value(word)}}));
        writeResourceTable("Push", engine::ValueMap{{"status", engine::Value(rows)}});
    }

    FakePlatform m_platform;
};

// Leaving the app twice leaves four reminders, not eight.
TEST_F(GSUtilPlatformTest, TwoTripsToTheBackgroundLeaveFourReminders)
{
    writePushTable();
    GameSettings* settings = GameSettings::getInstance();
    settings->setNotification(true);
    settings->setTutorialFlg(true);
    GSUtil::getInstance()->scheduleLocalNotifications();
    // The second run must cancel what the first one scheduled; otherwise pending would hold eight
    // entries.
    GSUtil::getInstance()->scheduleLocalNotifications();
    // Each entry reads word|action|seconds|tag|sound. The delays of 129600, 432000, 864000 and
    // 1296000 seconds are 1.5, 5, 10 and 15 days, with tags 1 to 4.
    const std::vector<std::string> expected = {"w0|open|129600|1|sound", "w1|open|432000|2|sound",
                                               "w2|open|864000|3|sound", "w3|open|1296000|4|sound"};
    EXPECT_EQ(m_platform.pending, expected);
}

TEST_F(GSUtilPlatformTest, NoRemindersWithNotificationsOffOrBeforeTheTutorial)
{
    writePushTable();
    GameSettings* settings = GameSettings::getInstance();
    for (bool notification : {false, true})
    {
        for (bool tutorial : {false, true})
        {
            // The one combination that schedules is skipped. The other three must leave pending
            // empty.
            if (notification && tutorial)
                continue;
            settings->setNotification(notification);
            settings->setTutorialFlg(tutorial);
            GSUtil::getInstance()->scheduleLocalNotifications();
            EXPECT_TRUE(m_platform.pending.empty()) << notification << tutorial;
        }
    }
}

TEST_F(GSUtilPlatformTest, EveryTenthTabSwitchShowsAPopupAndEveryThirdOfThemTheReviewPrompt)
{
    GameSettings* settings = GameSettings::getInstance();
    // Over 30 calls, the tenth and twentieth show the popup, and the thirtieth shows the review
    // prompt in its place. After that the tab counter is back at 0.
    for (int i = 1; i <= 30; ++i)
        GSUtil::getInstance()->checkTabPopup();
    EXPECT_EQ(m_platform.calls, (std::vector<std::string>{"popup", "popup", "review"}));
    EXPECT_EQ(settings->getTabPopup(), 0);
    EXPECT_FALSE(settings->getPopupClosedFlg());

    m_platform.calls.clear();
    // Once the review is marked as given, the third slot shows a plain popup as well.
    settings->setReview(true);
    for (int i = 1; i <= 30; ++i)
        GSUtil::getInstance()->checkTabPopup();
    EXPECT_EQ(m_platform.calls, (std::vector<std::string>{"popup", "popup", "popup"}));

    m_platform.calls.clear();
    // On a pad, the tenth call shows the tablet agent instead of the popup.
    GSUtilIOS::setPadQuery([] { return true; });
    for (int i = 1; i <= 10; ++i)
        GSUtil::getInstance()->checkTabPopup();
    EXPECT_EQ(m_platform.calls, (std::vector<std::string>{"tablet agent"}));
}

TEST_F(GSUtilPlatformTest, ForwardersPassTheirArguments)
{
    GSUtil* util = GSUtil::getInstance();
    // Non-ASCII screen names and event labels are expected to reach the platform unchanged and in
    // call order.
    util->sendScreenName("标题画面");
    util->sendEvent("商店画面", "购入道具", "com.example.aquarium.Consumable000");
    util->setFooterAdVisible(false);
    util->setFooterAdVisible(true);
    util->openRecommendApps();
    util->openMakerHomepage();
    EXPECT_EQ(m_platform.calls,
              (std::vector<std::string>{"screen 标题画面", "event 商店画面/购入道具/com.example.aquarium.Consumable000",
                                        "banner off", "banner on", "recommend", "maker"}));
    EXPECT_TRUE(util->canShowVideoAd());
}

TEST_F(GSUtilPlatformTest, ACompletedShareGivesTheBonusOnce)
{
    engine::ValueVector items;
    items.push_back(engine::Value(engine::ValueMap{{"shop_id", engine::Value(150)}}));
    writeResourceTable("ItemList", engine::ValueMap{{"arr", engine::Value(items)}});
    // Reopening makes GameSettings load the one-row item table written just above.
    GameSettings::resetInstance();
    GameSettings* settings = GameSettings::getInstance();
    settings->setTweetBonusFlg(true);
    settings->setTweetBonusItemID(-1);

    // The fake reports the share as not sent, so no bonus may be given yet.
    m_platform.shareSent = false;
    GSUtil::getInstance()->tweet("text", "");
    EXPECT_TRUE(settings->getTweetBonusFlg()) << "a cancelled share leaves the bonus armed";

    m_platform.shareSent = true;
    GSUtil::getInstance()->tweet("text", "");
    EXPECT_FALSE(settings->getTweetBonusFlg());
    EXPECT_GE(settings->getTweetBonusItemID(), 101) << "the given item is recorded";
    // A marker id set here would change if the second share handed out another bonus.
    settings->setTweetBonusItemID(-7);
    GSUtil::getInstance()->tweet("again", "");
    EXPECT_EQ(settings->getTweetBonusItemID(), -7) << "the second share gives nothing";
}

} // namespace
