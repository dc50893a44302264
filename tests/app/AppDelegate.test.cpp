/*
 * Tests AppDelegate's reactions. A finished video either rewards or closes through a fake
 * ShellScreens that records each call as text. Only some popup close types raise the settings
 * flag. The alert text is pulled from push payloads.
 */
#include "app/AppDelegate.h"

#include "game/data/GameSettings.h"
#include "game/screens/ShellScreens.h"

#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>

namespace
{

// Records each screen call as a string, so a test can compare the whole sequence of calls at once.
class FakeAquarium : public ShellScreens
{
public:
    bool isAquariumOnStage() override { return onStage; }
    // std::to_string prints a float with six decimals, so a reward time of 0 records "rewarded
    // 0.000000".
    void videoAdRewarded(float time) override { calls.push_back("rewarded " + std::to_string(time)); }
    void videoAdClosed() override { calls.push_back("closed"); }

    bool onStage = true;
    std::vector<std::string> calls;
};

class AppDelegateTest : public test::DataTest
{
protected:
    void SetUp() override
    {
        test::DataTest::SetUp();
        // The fake is installed for each test and cleared in TearDown, so no later test keeps a
        // pointer to a destroyed fixture.
        ShellScreens::set(&m_screens);
    }
    void TearDown() override
    {
        ShellScreens::set(nullptr);
        test::DataTest::TearDown();
    }

    FakeAquarium m_screens;
};

TEST_F(AppDelegateTest, AFinishedVideoRewardsOnlyUnskippedWithTheDefaultKey)
{
    AppDelegate app(CommandLine{});
    // Only an unskipped video with the key "default" rewards. A skipped video, another key or an
    // empty key leads to "closed".
    const struct
    {
        const char* key;
        bool skipped;
        const char* call;
    } cases[] = {
        {"default", false, "rewarded 0.000000"},
        {"default", true, "closed"},
        {"other", false, "closed"},
        {"", true, "closed"},
    };
    for (const auto& c : cases)
    {
        m_screens.calls.clear();
        app.onVideoFinished(c.key, c.skipped);
        EXPECT_EQ(m_screens.calls, std::vector<std::string>{c.call}) << c.key << " " << c.skipped;
    }
    m_screens.calls.clear();
    // With no aquarium on stage, neither a reward nor a close is recorded.
    m_screens.onStage = false;
    app.onVideoFinished("default", false);
    EXPECT_TRUE(m_screens.calls.empty()) << "without an aquarium only the music resumes";
}

TEST_F(AppDelegateTest, OnlyCloseTypes100And101RaiseThePopupClosedFlag)
{
    AppDelegate app(CommandLine{});
    GameSettings* settings = GameSettings::getInstance();
    // 99 and 102 sit just outside 100 and 101, the only types expected to raise the flag.
    for (int type : {0, 1, 99, 102})
    {
        // The flag is reset on each pass, so a value raised by an earlier type cannot make a later
        // check pass.
        settings->setPopupClosedFlg(false);
        app.onPopupClosed(type);
        EXPECT_FALSE(settings->getPopupClosedFlg()) << type;
    }
    for (int type : {100, 101})
    {
        settings->setPopupClosedFlg(false);
        app.onPopupClosed(type);
        EXPECT_TRUE(settings->getPopupClosedFlg()) << type;
    }
}

TEST(AppDelegateAlert, ReadsTheAlertTextOrItsDictionarysBody)
{
    const struct
    {
        const char* payload;
        const char* alert;
    } cases[] = {
        {R"({"aps": {"alert": "【Newリリース】 out now"}})", "【Newリリース】 out now"},
        {R"({"aps": {"alert": {"title": "t", "body": "b"}}})", "b"},
        {R"({"aps": {"alert": {"title": "【Newリリース】"}}})", ""},
        {R"({"aps": {"badge": 1}})", ""},
        {R"({"other": 1})", ""},
        {R"({"aps": "text"})", ""},
        {"not json", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppDelegate::alertOf(c.payload), c.alert) << c.payload;
}

} // namespace
