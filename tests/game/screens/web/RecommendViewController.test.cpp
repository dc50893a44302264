/*
 * Tests the recommended-apps page end to end against a local HTTPS server. That server serves a
 * four-entry list and one 2×2 PNG at a.png. The page is presented through open(), and until()
 * alternates network waits and frames while the director stays paused. The tests check the row
 * count, images, progress indicator, row colours read from the framebuffer and taps that open
 * store pages. They also check the alerts shown when offline or when the list fails, and that
 * closing the page cancels the stalled picture transfer and keeps later pictures from being
 * requested.
 */
#include "game/screens/web/RecommendViewController.h"

#include "engine/network/HttpClient.h"
#include "engine/scene/LayerColor.h"

#include "support/ImageFixtures.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/SelfSignedCertificate.h"
#include "tests/game/screens/DialogFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using engine::Color4B;

namespace
{

class RecommendViewTest : public test::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(certificate.make(dir.path())) << certificate.error();
        ASSERT_TRUE(server.start(certificate.certificatePem(), certificate.keyPem()));
        engine::network::HttpClient::setScheduler(director->getScheduler());
        engine::network::HttpClient::getInstance()->setSSLVerification(certificate.derPath());
        platform.addresses["recommendAppsDocumentUrl"] = server.url("/recomendApps/dv_service.json");
        platform.addresses["recommendAppsImageUrl"] = server.url("/recomendApps/");
        // The entry with an empty id is dropped, leaving three rows: 123 with a.png (served), 456
        // with b.png (no route, so no image), and 45x whose image name climbs out of the folder.
        serveDocument(200, R"({"appliInfo":[{"appstoreId":"123","appName":"A","Description":"a","img":"a.png"},)"
                           R"({"appstoreId":"","appName":"gone"},)"
                           R"({"appstoreId":"456","appName":"B","Description":"b","img":"b.png"},)"
                           R"({"appstoreId":"45x","appName":"C","Description":"c","img":"../c.png"}]})");
        test::PngSpec spec;
        spec.width = 2;
        spec.height = 2;
        spec.rows = {0, 200, 0, 255, 0, 200, 0, 255, 0, 200, 0, 255, 0, 200, 0, 255};
        // Only a.png is routed, so row 0 is the only row that can get an image.
        const test::Bytes png = test::makePng(spec);
        server.route("/recomendApps/a.png",
                     [png](const test::LocalHttpServer::Request&)
                     {
                         test::LocalHttpServer::Reply reply;
                         reply.body.assign(png.begin(), png.end());
                         return reply;
                     });
    }
    void TearDown() override
    {
        engine::network::HttpClient::destroyInstance();
        engine::network::HttpClient::setScheduler(nullptr);
        server.stop();
        DialogTest::TearDown();
    }

    void serveDocument(int status, const std::string& body)
    {
        server.route("/recomendApps/dv_service.json",
                     [status, body](const test::LocalHttpServer::Request&)
                     {
                         test::LocalHttpServer::Reply reply;
                         reply.status = status;
                         reply.body = body;
                         return reply;
                     });
    }

    /// Frames until `done` holds (the Director is paused under the page all along).
    bool until(const std::function<bool()>& done)
    {
        // Checks the condition before each round, and once more after the 600th, so a condition
        // that already holds costs no frame.
        for (int i = 0; i < 600; ++i)
        {
            if (done())
                return true;
            engine::network::HttpClient::waitUntilIdle(5.0);
            frame();
        }
        return done();
    }

    RecommendViewController* open()
    {
        RecommendViewController* page = RecommendViewController::recommendViewController();
        // Presenting pauses the director, as the tests assert while the page is up.
        page->present();
        return page;
    }

    test::SelfSignedCertificate certificate;
    test::LocalHttpServer server;
};

TEST_F(RecommendViewTest, ListsTheAppsInRowsOfAlternatingColourWhileTheGameIsPaused)
{
    engine::RefPtr<RecommendViewController> page(open());
    // The progress indicator shows at once and is hidden once the rows arrive.
    EXPECT_TRUE(page->isProgressShown());
    test::LogCapture log;
    ASSERT_TRUE(until([&page] { return page->numberOfRows() == 3 && page->hasImage(0); }));
    EXPECT_TRUE(director->isPaused());
    EXPECT_FALSE(page->isProgressShown());
    EXPECT_FALSE(page->hasImage(1)) << "no such image on the server";
    EXPECT_FALSE(page->hasImage(2)) << "an image name leaving the folder is not asked for";
    EXPECT_EQ(topAlert(), nullptr);
    // One more frame draws the loaded state before pixels are read.
    frame();

    // 64 pixels wide: a bar of 8.8 pixels, then rows of 16 from the top.
    EXPECT_EQ(readPixel(62, kHeight - 2), Color4B(249, 214, 52, 255));
    // y counts up from the bottom: kHeight - 2 lies in the top bar, while 47, 31 and 15 fall in
    // rows 0, 1 and 2, 16 pixels apart, coloured white, near-white and white.
    EXPECT_EQ(readPixel(62, 47), Color4B(255, 255, 255, 255));
    EXPECT_EQ(readPixel(62, 31), Color4B(250, 250, 250, 255));
    EXPECT_EQ(readPixel(62, 15), Color4B(255, 255, 255, 255));
    // Row 0's image, blue and green, scaled into its left end.
    const Color4B image = readPixel(5, 47);
    EXPECT_EQ(image.r, 0);
    EXPECT_GT(image.g + image.b, 150);

    // A tap on a row opens its store page; an id with other than digits opens nothing.
    tap(40, 31);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"store 456"}));
    tap(40, 15);
    EXPECT_EQ(platform.calls.size(), 1u);
    EXPECT_TRUE(log.contains("45x", engine::LogLevel::Warning));
}

TEST_F(RecommendViewTest, OfflineOrWithoutAListShowsItsAlert)
{
    struct Case
    {
        const char* what;
        bool reachable;
        int status;
        const char* message;
    };
    // The offline case shows the offline alert even though the server would answer 200; a 500 for
    // the list shows the no-list alert.
    const Case cases[] = {
        {"offline", false, 200, RecommendViewController::kOfflineMessage},
        {"no list", true, 500, RecommendViewController::kNoListMessage},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        platform.reachable = c.reachable;
        serveDocument(c.status, "{}");
        engine::RefPtr<RecommendViewController> page(open());
        ASSERT_TRUE(until([] { return topAlert() != nullptr; }));
        EXPECT_EQ(topAlert()->getMessage(), c.message);
        EXPECT_FALSE(page->isProgressShown());
        EXPECT_EQ(page->numberOfRows(), 0);
        // Dismissing the alert and closing the page must leave the director running again.
        tapButton(topAlert(), 0);
        page->close();
        EXPECT_FALSE(director->isPaused());
    }
}

// A picture that never ends would hold every later request of the game behind it; closing the page ends it,
// and the pictures still queued never go out.
TEST_F(RecommendViewTest, ClosingThePageEndsItsPictureTransfers)
{
    server.route("/recomendApps/a.png",
                 [](const test::LocalHttpServer::Request&)
                 {
                     test::LocalHttpServer::Reply reply;
                     // A 1 MiB body that stops after 100 bytes, so the a.png transfer never
                     // completes by itself.
                     reply.body = std::string(1 << 20, 'p');
                     reply.stallAfter = 100;
                     return reply;
                 });
    engine::network::HttpClient::getInstance()->setConnectTimeout(60);
    engine::RefPtr<RecommendViewController> page(open());
    ASSERT_TRUE(until([&page] { return page->numberOfRows() == 3; }));
    // Two requests mean the list and then the stalled a.png; closing only after that puts the
    // cancel on a live transfer.
    ASSERT_TRUE(server.waitForRequests(2, std::chrono::seconds(20))); // the list, then the stalled picture
    page->close();
    // Far beyond the second a cancelled transfer takes to end, far below the idle limit.
    EXPECT_TRUE(engine::network::HttpClient::waitUntilIdle(20.0));
    // b.png, next in line after a.png, was never requested.
    EXPECT_EQ(server.requests().size(), 2u) << "the next picture was not asked for";
    // The cancelled transfer leaves row 0 without an image.
    EXPECT_FALSE(page->hasImage(0));
    EXPECT_FALSE(director->isPaused());
}

} // namespace
