/*
 * Checks that a page load ends when its page closes or its time limit passes, using a route whose
 * body stalls after its first bytes. The client's connect timeout is set to a minute, so in both
 * tests only the close or the page's limit can end the transfer within the waits used. After a
 * close, the next page still loads and the closed page shows no alert.
 */
#include "engine/network/HttpClient.h"

#include "game/screens/web/HomepageViewController.h"

#include "tests/game/screens/web/HomepageFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace
{

using HomepageViewTest = test::HomepageViewTest;

// A page whose body stops after its first bytes: only the client's idle limit, a minute here, would end it.
test::LocalHttpServer::Reply stalledPage(const test::LocalHttpServer::Request&)
{
    test::LocalHttpServer::Reply reply;
    reply.headers = {{"Content-Type", "text/html"}};
    // A megabyte of text after "<p>" means the body is far from done when it stalls after 100
    // bytes.
    reply.body = "<p>" + std::string(1 << 20, 'x');
    reply.stallAfter = 100;
    return reply;
}

TEST_F(HomepageViewTest, ClosingAPageThatNeverEndsEndsItsLoadAndTheNextPageComes)
{
    server.route("/stall", stalledPage);
    engine::network::HttpClient::getInstance()->setConnectTimeout(60);
    engine::RefPtr<HomepageViewController> stalled(open(server.url("/stall")));
    // Closing only once the request has arrived means a transfer is actually in progress to be
    // cancelled.
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(20)));
    stalled->close();
    // Far beyond the second a cancelled transfer takes to end, far below the idle limit.
    EXPECT_TRUE(engine::network::HttpClient::waitUntilIdle(20.0));

    // This page's "/" answer still waits on the gate until until() opens it.
    engine::RefPtr<HomepageViewController> page(open());
    ASSERT_TRUE(until([&page] { return page->isLoaded(); }));
    EXPECT_EQ(page->getPageText().getTitle(), "Maker home");
    EXPECT_FALSE(stalled->isLoaded());
    EXPECT_EQ(topAlert(), nullptr) << "a closed page's end shows nothing";
    page->close();
}

TEST_F(HomepageViewTest, APageLoadEndsAtItsTimeLimitWithTheNetworkAlert)
{
    struct LimitRestorer
    {
        // Saves the current limit and restores it on exit, even after a failed ASSERT.
        double saved = HomepageViewController::getLoadTimeLimit();
        ~LimitRestorer() { HomepageViewController::setLoadTimeLimit(saved); }
    } restorer;
    EXPECT_EQ(HomepageViewController::getLoadTimeLimit(), 60.0);
    HomepageViewController::setLoadTimeLimit(1.0);
    server.route("/stall", stalledPage);
    engine::network::HttpClient::getInstance()->setConnectTimeout(60);
    engine::RefPtr<HomepageViewController> page(open(server.url("/stall")));
    // The client becomes idle soon after the 1 s limit ends the transfer, well within 20 s.
    EXPECT_TRUE(engine::network::HttpClient::waitUntilIdle(20.0));
    ASSERT_TRUE(until([&page] { return page->hasFailed(); }));
    EXPECT_FALSE(page->isLoaded());
    EXPECT_FALSE(HomepageViewController::isNetworkActivityIndicatorVisible());
    engine::DVLAlertController* alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getMessage(), HomepageViewController::kOfflineMessage);
    tapButton(alert, 0);
    page->close();
}

} // namespace
