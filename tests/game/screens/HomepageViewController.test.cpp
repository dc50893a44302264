/*
 * Opens HomepageViewController pages over a red scene in the dialog fixture, with a listener
 * behind them that records any touch that gets through. The tests check the drawn bar, page and
 * loading box, that touches stay on the page, and the offline alert. They also check that
 * scheduled updates stop while a page is up, and that closing resumes the director only if the
 * pages paused it.
 */
#include "game/screens/HomepageViewController.h"

#include "engine/core/Scheduler.h"
#include "engine/scene/LayerColor.h"

#include "tests/game/screens/DialogFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Color4B;

namespace
{

class HomepageViewTest : public test::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (HasFatalFailure())
            return;
        scene->addChild(engine::LayerColor::create(Color4B(200, 0, 0, 255)));
        // heard collects what the listener behind the page receives; every test expects it to stay
        // empty.
        addListenerBehind(&heard);
    }
    HomepageViewController* open()
    {
        HomepageViewController* page = HomepageViewController::homepageViewController();
        // The site is set before present(), and one frame lets the page draw before callers read
        // pixels.
        page->site("https://maker.example/", "制作会社");
        page->present();
        frame();
        return page;
    }

    void tapNode(engine::Node* node)
    {
        const engine::Size& size = node->getContentSize();
        // Taps the node's centre in world space, then runs a frame so the tap's effects are drawn.
        const engine::Vec2 centre = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        tap(centre.x, centre.y);
        frame();
    }

    std::vector<std::string> heard;
};

TEST_F(HomepageViewTest, DrawsBarAndLoadingOverTheGameAndPausesIt)
{
    engine::RefPtr<HomepageViewController> page(open());
    EXPECT_TRUE(director->isPaused());
    EXPECT_TRUE(page->isProgressShown());
    EXPECT_TRUE(HomepageViewController::isNetworkActivityIndicatorVisible());
    EXPECT_EQ(page->getLoadCount(), 2) << "loaded with the view, again when it appears";

    // The bar across the top in the page colour, the page white, the loading box dark in the middle.
    EXPECT_EQ(readPixel(50, kHeight - 2), Color4B(249, 214, 52, 255));
    EXPECT_EQ(readPixel(50, 2), Color4B(255, 255, 255, 255));
    // Three pixels above the centre falls inside the loading box. Equal red and blue with red
    // under 100 means dark grey, not the red scene behind.
    const Color4B middle = readPixel(kWidth / 2, kHeight / 2 + 3);
    EXPECT_LT(middle.r, 100);
    EXPECT_EQ(middle.r, middle.b);

    // Every touch stays on the page.
    tap(50, 5);
    EXPECT_TRUE(heard.empty());

    tapNode(page->getLeftButton());
    EXPECT_FALSE(page->isPresented());
    EXPECT_FALSE(director->isPaused());
    EXPECT_FALSE(HomepageViewController::isNetworkActivityIndicatorVisible());
    EXPECT_TRUE(BaseViewController::presentedPages().empty());
    frame();
    // One frame after closing, the top row shows the red scene again.
    EXPECT_EQ(readPixel(50, kHeight - 2), Color4B(200, 0, 0, 255));
    EXPECT_TRUE(heard.empty());
}

TEST_F(HomepageViewTest, OfflineShowsTheNetworkAlertAndNoIndicator)
{
    // Unreachable means no progress box and an alert instead.
    platform.reachable = false;
    engine::RefPtr<HomepageViewController> page(open());
    EXPECT_FALSE(page->isProgressShown());
    engine::DVLAlertController* alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getTitle(), "");
    EXPECT_EQ(alert->getMessage(), "ネットワーク環境が悪いため\n表示出来ませんでした");
    EXPECT_EQ(actionTitles(alert), (std::vector<std::string>{"OK"}));

    // The alert is answered first; the page stays until closed.
    tapButton(alert, 0);
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_TRUE(page->isPresented());
    EXPECT_TRUE(director->isPaused());
    page->close();
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(heard.empty());
}

TEST_F(HomepageViewTest, TheGameStandsStillUnderThePage)
{
    int updates = 0;
    // Counts per-frame updates to show that none run while the page pauses the director, and
    // exactly one runs on the frame after it closes.
    director->getScheduler()->schedulePerFrame([&updates](float) { ++updates; }, this, 0, false);
    frame();
    const int before = updates;
    engine::RefPtr<HomepageViewController> page(open());
    frame();
    frame();
    EXPECT_EQ(updates, before);
    page->close();
    frame();
    EXPECT_EQ(updates, before + 1);
    director->getScheduler()->unscheduleUpdate(this);
}

TEST_F(HomepageViewTest, ClosingTheLastPageResumesOnlyWhatThePagesPaused)
{
    engine::RefPtr<HomepageViewController> first(open());
    engine::RefPtr<HomepageViewController> second(open());
    first->close();
    EXPECT_TRUE(director->isPaused()) << "a page is still up";
    second->close();
    EXPECT_FALSE(director->isPaused());

    // A pause made before any page opened stays in place when the page closes.
    director->pause();
    engine::RefPtr<HomepageViewController> page(open());
    page->close();
    EXPECT_TRUE(director->isPaused()) << "paused before the page came";
    director->resume();
}

} // namespace
