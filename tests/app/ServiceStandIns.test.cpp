#include "app/ServiceStandIns.h"

#include "engine/scene/LayerColor.h"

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
    void SetUp() override
    {
        ::setenv("ENGINE_CACHES_DIR", caches.path().c_str(), 1);
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        scene->addChild(engine::LayerColor::create(Color4B(255, 255, 255, 255)));
        ASSERT_TRUE(settings.loadText(R"({"videoReady": true, "videoRewardKey": "default"})", "test"));
    }
    void TearDown() override
    {
        UiFixture::TearDown();
        ::unsetenv("ENGINE_CACHES_DIR");
    }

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

TEST_F(ServiceStandInsTest, BannerIsABarAtTheBottomThatFollowsItsVisibility)
{
    ServiceStandIns services(settings, false);
    services.setFooterAdVisible(true);
    frame();
    // 50 points high from the bottom edge, across the middle.
    EXPECT_EQ(readPixel(32, 5), Color4B(52, 65, 87, 255));
    EXPECT_EQ(readPixel(32, 45), Color4B(52, 65, 87, 255));
    EXPECT_EQ(readPixel(32, 55), Color4B(255, 255, 255, 255));

    services.setFooterAdVisible(false);
    frame();
    EXPECT_EQ(readPixel(32, 5), Color4B(255, 255, 255, 255));
    EXPECT_NE(records("banner").find("\"visible\":false"), std::string::npos);
}

TEST_F(ServiceStandInsTest, PopupDimsTheScreenUntilATapClosesIt)
{
    ServiceStandIns services(settings, false);
    int closed = -1;
    services.setPopupClosedHandler([&closed](int type) { closed = type; });
    std::vector<std::string> heard;
    addListenerBehind(&heard);

    services.showInterstitial(false);
    frame();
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

} // namespace
