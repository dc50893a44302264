#include "app/ServiceStandIns.h"

#include "engine/platform/Device.h"
#include "engine/scene/LayerColor.h"

#include "game/screens/web/HomepageViewController.h"

#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using engine::Color4B;

namespace
{

// The stand-ins draw their placeholders over a white scene; their records go
// to a temporary caches folder.
class ServiceStandInsTest : public test::UiFixture
{
protected:
    // The variable is set before UiFixture::SetUp and unset only after its TearDown, so the
    // fixture's whole lifetime sees the temporary folder.
    void SetUp() override
    {
        ::setenv("ENGINE_CACHES_DIR", caches.path().c_str(), 1);
        UiFixture::SetUp();
        // A fatal failure in the base setup leaves no usable scene, so setup stops here instead of
        // adding to it.
        if (HasFatalFailure())
            return;
        // The white backdrop is what the tests compare against once a placeholder has gone.
        scene->addChild(engine::LayerColor::create(Color4B(255, 255, 255, 255)));
        ASSERT_TRUE(settings.loadText(R"({"videoReady": true, "videoRewardKey": "default"})", "test"));
    }
    void TearDown() override
    {
        UiFixture::TearDown();
        ::unsetenv("ENGINE_CACHES_DIR");
    }

    // Reads the whole records file of one kind, for example "banner" from
    // <caches>/services/banner.jsonl. A missing file gives an empty string, so the find checks
    // fail rather than crash.
    std::string records(const std::string& name) const
    {
        std::ifstream in(caches.path() + "/services/" + name + ".jsonl");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    test::TempDir caches;
    ServicesSettings settings;
};

// Pixel y counts up from the bottom edge here: y 5 and 45 lie inside the 50-point bar and y 55
// above it. The mark counts as present if any pixel in x 22..42 at y 25 has red under 180, darker
// than the bar's 236.
TEST_F(ServiceStandInsTest, BannerIsABarAtTheBottomThatFollowsItsVisibility)
{
    // The banner's mark is system-font text.
    engine::Device::registerWithEngine();
    ServiceStandIns services(settings, false);
    services.setFooterAdVisible(true);
    frame();
    // 50 points high from the bottom edge, across the middle, with its mark in the middle.
    const Color4B bar(236, 240, 248, 255);
    EXPECT_EQ(readPixel(32, 5), bar);
    EXPECT_EQ(readPixel(32, 45), bar);
    EXPECT_EQ(readPixel(32, 55), Color4B(255, 255, 255, 255));
    int marked = 0;
    for (int x = 22; x <= 42; ++x)
        marked += readPixel(x, 25).r < 180 ? 1 : 0;
    EXPECT_GT(marked, 0) << "no mark on the banner";

    // Hiding must both restore the white backdrop and write a record with visible false.
    services.setFooterAdVisible(false);
    frame();
    EXPECT_EQ(readPixel(32, 5), Color4B(255, 255, 255, 255));
    EXPECT_NE(records("banner").find("\"visible\":false"), std::string::npos);
}

// A listener placed behind the popup proves the tap is consumed. Closing reports type 100 both to
// the handler and in the record, and heard stays empty.
TEST_F(ServiceStandInsTest, PopupDimsTheScreenUntilATapClosesIt)
{
    ServiceStandIns services(settings, false);
    int closed = -1;
    services.setPopupClosedHandler([&closed](int type) { closed = type; });
    std::vector<std::string> heard;
    addListenerBehind(&heard);

    services.showInterstitial(false);
    frame();
    // The dim is a grey over white: red equals blue and is below 80.
    const Color4B dimmed = readPixel(32, 32);
    EXPECT_LT(dimmed.r, 80);
    EXPECT_EQ(dimmed.r, dimmed.b);

    tap(32, 32);
    frame();
    EXPECT_EQ(closed, 100);
    EXPECT_TRUE(heard.empty()); // the tap belonged to the pop-up
    EXPECT_EQ(readPixel(32, 32), Color4B(255, 255, 255, 255));
    EXPECT_NE(records("interstitial").find("\"closeType\":100"), std::string::npos);
}

// The loop runs 182 frames (60 * 3 + 2). The finished handler then receives the settings' reward
// key "default", not the "k" passed to showVideoAd, with skipped false, and the cover is gone.
TEST_F(ServiceStandInsTest, VideoCoverGoesWhenTheVideoEndsUnskipped)
{
    ServiceStandIns services(settings, false);
    std::string rewardKey;
    bool wasSkipped = true;
    services.setVideoFinishedHandler(
        [&](const std::string& key, bool skipped)
        {
            rewardKey = key;
            wasSkipped = skipped;
        });
    services.showVideoAd("k", "v");
    frame();
    EXPECT_LT(readPixel(32, 32).r, 80);

    for (int i = 0; i < 60 * 3 + 2; ++i)
        frame();
    EXPECT_EQ(rewardKey, "default");
    EXPECT_FALSE(wasSkipped);
    EXPECT_EQ(readPixel(32, 32), Color4B(255, 255, 255, 255));
}

// Web pages open in the engine's page screen; store pages are only recorded.
TEST_F(ServiceStandInsTest, PagesShowTheirTitleInThePageBarAndStorePagesAreRecorded)
{
    ASSERT_TRUE(settings.loadText(R"({"recommendAppsUrl": "http://127.0.0.1/recommendapps/game/iOS/?appid=7",
                                      "makerHomepageUrl": "https://maker.example/", "storeApplicationId": "777"})",
                                  "test"));
    ServiceStandIns services(settings, false);
    // Each case pairs a member-function pointer with the page-bar title and URL it must open, so
    // one loop covers both pages.
    struct Case
    {
        void (ServiceStandIns::*open)();
        const char* title;
        const char* url;
    };
    const Case cases[] = {
        {&ServiceStandIns::openRecommendApps, "オススメアプリ", "http://127.0.0.1/recommendapps/game/iOS/?appid=7"},
        {&ServiceStandIns::openMakerHomepage, "制作会社", "https://maker.example/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        (services.*c.open)();
        frame();
        // Exactly one presented page is expected each time, so the page->close() at the end of the
        // loop must remove it before the next case opens one.
        ASSERT_EQ(BaseViewController::presentedPages().size(), 1u);
        auto* page = dynamic_cast<HomepageViewController*>(BaseViewController::presentedPages()[0].get());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getTitleName(), c.title);
        EXPECT_EQ(page->getUrl(), c.url);
        // x 50, two points below the top edge, must show the page bar's colour.
        EXPECT_EQ(readPixel(50, kHeight - 2), Color4B(249, 214, 52, 255));
        page->close();
    }
    EXPECT_NE(records("pages").find("\"title\":\"オススメアプリ\""), std::string::npos);

    // Store pages open no screen and are only recorded: an empty id is written as app "game" and
    // "123" as given. The settings' store id 777 appears nowhere in the records.
    services.openStorePage("");
    services.openStorePage("123");
    const std::string pages = records("pages");
    EXPECT_NE(pages.find("\"page\":\"store\",\"app\":\"game\""), std::string::npos);
    EXPECT_NE(pages.find("\"page\":\"store\",\"app\":\"123\""), std::string::npos);
    EXPECT_EQ(pages.find("777"), std::string::npos) << "settings values are never written";
}

} // namespace
