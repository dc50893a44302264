/*
 * Drives the homepage screen end to end against the fixture's local server. The tests cover
 * drawing over a paused game, showing fetched text and opening links, scrolling, fetch failures
 * and the offline alert, nesting of pauses, and the out-of-process page reader under hostile
 * pages, early closes and an unreadable path to the game. Each test opens a page through the
 * fixture and releases the held answer with until(). It then closes the page, which is what
 * resumes the director.
 */
#include "game/screens/web/HomepageViewController.h"

#include "engine/network/HttpClient.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"

#include "game/screens/web/PageReader.h"

#include "support/Eventually.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "tests/game/screens/web/HomepageFixture.h"
#include "tests/game/screens/web/HostilePages.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

using engine::Color4B;

namespace
{

using HomepageViewTest = test::HomepageViewTest;
using test::kPage;
using test::LinkRecordingApp;

TEST_F(HomepageViewTest, DrawsBarAndLoadingOverTheGameAndPausesIt)
{
    // The RefPtr keeps the page alive after its close, so later checks such as isLoaded() still
    // work.
    engine::RefPtr<HomepageViewController> page(open());
    EXPECT_TRUE(director->isPaused());
    EXPECT_TRUE(page->isProgressShown());
    EXPECT_TRUE(HomepageViewController::isNetworkActivityIndicatorVisible());
    EXPECT_EQ(page->getLoadCount(), 2) << "loaded with the view, again when it appears";
    // Waits only for the request to arrive: the gate still holds the answer, which is why the
    // loading box is shown.
    EXPECT_TRUE(server.waitForRequests(1, test::kGenerousWait));

    // The bar across the top in the page colour, the page white, the loading box dark in the middle.
    EXPECT_EQ(readPixel(50, kHeight - 2), Color4B(249, 214, 52, 255));
    // Rows count from the bottom: kHeight - 2 lies in the bar and row 2 at the foot of the white
    // page.
    EXPECT_EQ(readPixel(50, 2), Color4B(255, 255, 255, 255));
    // Its title and close cross dark: white would vanish into the yellow.
    std::vector<engine::Label*> titles;
    for (engine::Node* child : page->getBar()->getChildren())
    {
        if (auto* title = dynamic_cast<engine::Label*>(child))
            titles.push_back(title);
    }
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->getTextColor(), HomepageViewController::kPageTitleColor);
    ASSERT_EQ(page->getLeftButton()->getChildren().size(), 2u) << "the close cross's two bars";
    for (engine::Node* bar : page->getLeftButton()->getChildren())
        EXPECT_EQ(bar->getColor(), engine::Color3B(87, 87, 87));
    // A dark grey pixel (red below 100 and equal to blue) at the centre shows the loading box.
    const Color4B middle = readPixel(kWidth / 2, kHeight / 2 + 3);
    EXPECT_LT(middle.r, 100);
    EXPECT_EQ(middle.r, middle.b);

    // Every touch stays on the page.
    tap(50, 5);
    EXPECT_TRUE(heard.empty());

    // Closing through the cross undoes everything the page began: the pause, the activity
    // indicator and its entry among presented pages.
    tapNode(page->getLeftButton());
    EXPECT_FALSE(page->isPresented());
    EXPECT_FALSE(director->isPaused());
    EXPECT_FALSE(HomepageViewController::isNetworkActivityIndicatorVisible());
    EXPECT_TRUE(BaseViewController::presentedPages().empty());
    // One more frame, so the pixel read shows the scene without the page.
    frame();
    EXPECT_EQ(readPixel(50, kHeight - 2), Color4B(200, 0, 0, 255));
    EXPECT_TRUE(heard.empty());

    // The answer that comes after the close is let go.
    EXPECT_FALSE(until([&page] { return page->isLoaded(); }));
    // Only one request is made, although getLoadCount() reported two loads.
    EXPECT_EQ(server.requests().size(), 1u) << "the second load went on with the first";
}

TEST_F(HomepageViewTest, TheFetchedPageShowsItsTitleAndTextAndItsLinksOpenThroughTheApplication)
{
    engine::RefPtr<HomepageViewController> page(open());
    // Before the answer arrives, the top-left corner where the address stood is still white. The
    // scan further down looks for text there.
    EXPECT_EQ(readPixel(8, kHeight - 16), Color4B(255, 255, 255, 255));
    ASSERT_TRUE(until([&page] { return page->isLoaded(); }));
    EXPECT_TRUE(director->isPaused()) << "taken while the game stands still";
    EXPECT_FALSE(page->isProgressShown());
    EXPECT_FALSE(HomepageViewController::isNetworkActivityIndicatorVisible());
    EXPECT_FALSE(page->hasFailed());

    // The title's spaces and line break in the source collapse into one space, and its ends are
    // trimmed.
    EXPECT_EQ(page->getPageText().getTitle(), "Maker home");
    // Each block and each link ends with a newline. Bold text stays within its line, scripts and
    // style give nothing, and runs of spaces become one.
    EXPECT_EQ(page->getPageText().getText(), "Welcome\nWe make small games.\nOur games\nWrite to us\nText in bold "
                                             "and\na place on the page\n.\n");
    std::vector<std::string> texts;
    for (engine::Label* label : shownLabels(page.get()))
        texts.push_back(label->getString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Maker home", "Welcome", "We make small games.", "Our games",
                                               "Write to us", "Text in bold and", "a place on the page", "."}));
    // Index 3 is the "Our games" link and index 2 plain paragraph text, as the expected list above
    // shows.
    EXPECT_EQ(shownLabels(page.get())[3]->getTextColor(), HomepageViewController::kLinkColor);
    EXPECT_EQ(shownLabels(page.get())[2]->getTextColor(), HomepageViewController::kTextColor);
    frame();
    // Text stands where the address stood, at the page's top left.
    bool drawn = false;
    // Scans the left half of the screen, from 30 rows to 9 rows below the top, for any pixel that
    // is not white.
    for (int x = 1; x < kWidth / 2 && !drawn; ++x)
    {
        for (int y = kHeight - 30; y < kHeight - 9 && !drawn; ++y)
            drawn = readPixel(x, y) != Color4B(255, 255, 255, 255);
    }
    EXPECT_TRUE(drawn);

    // Only real links are tappable, each opening its absolute address.
    const auto& links = page->getLinkAreas();
    // "#top" is shown as text but gives no link area. "/games/" is resolved against the server's
    // address.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].url, server.url("/games/"));
    EXPECT_EQ(links[1].url, "mailto:info@maker.example");
    for (const auto& link : links)
    {
        // Link areas are in the view's space and are converted to world space for the tap.
        const engine::Vec2 centre = page->getView()->convertToWorldSpace(
            link.area.origin + engine::Vec2(link.area.size.width / 2, link.area.size.height / 2));
        tap(centre.x, centre.y);
        frame();
    }
    EXPECT_EQ(LinkRecordingApp::instance()->opened,
              (std::vector<std::string>{server.url("/games/"), "mailto:info@maker.example"}));
    // A tap below all the text opens nothing and leaves the page up.
    tap(kWidth / 2, 2); // below the text
    EXPECT_EQ(LinkRecordingApp::instance()->opened.size(), 2u);
    EXPECT_TRUE(page->isPresented());
    page->close();
}

TEST_F(HomepageViewTest, ALongPageScrollsUnderTheFingerAndADragOpensNoLink)
{
    // Thirty paragraphs and then a link, so the text is taller than the screen and the link starts
    // below it.
    std::string html = "<title>Long</title>";
    for (int i = 0; i < 30; ++i)
        html += "<p>Paragraph " + std::to_string(i) + "</p>";
    html += "<p><a href=\"/end\">The end</a></p>";
    server.route("/long",
                 [html](const test::LocalHttpServer::Request&)
                 {
                     test::LocalHttpServer::Reply reply;
                     reply.body = html;
                     return reply;
                 });
    engine::RefPtr<HomepageViewController> page(open(server.url("/long")));
    ASSERT_TRUE(until([&page] { return page->isLoaded(); }));
    ASSERT_GT(page->getScrollRange(), 0.0f);
    ASSERT_EQ(page->getLinkAreas().size(), 1u);
    const engine::Rect link = page->getLinkAreas()[0].area;
    // Link areas are in the view's space. A top edge below 0 puts the link under the visible area.
    EXPECT_LT(link.getMaxY(), 0.0f) << "below the screen at first";

    // Dragged up by the link's depth and a little more: the link stands where the finger can reach it.
    const float lift = -link.getMinY() + 10.0f;
    const float x = kWidth / 2.0f;
    down(x, 5.0f);
    move(x, 5.0f + lift / 2);
    move(x, 5.0f + lift);
    up(x, 5.0f + lift);
    frame();
    EXPECT_FLOAT_EQ(page->getScroll(), std::min(lift, page->getScrollRange()));
    EXPECT_TRUE(LinkRecordingApp::instance()->opened.empty()) << "a drag is no tap";
    // The link's middle moves up by exactly the scroll.
    const float linkY = link.getMidY() + page->getScroll();
    tap(x, linkY);
    frame();
    EXPECT_EQ(LinkRecordingApp::instance()->opened, (std::vector<std::string>{server.url("/end")}));

    // Never past the text's top or end.
    down(x, 30.0f);
    // A drag downward far past the top clamps the scroll at 0. The drag upward below clamps it at
    // the range.
    move(x, -1000.0f);
    up(x, -1000.0f);
    EXPECT_EQ(page->getScroll(), 0.0f);
    down(x, 5.0f);
    move(x, 5000.0f);
    up(x, 5000.0f);
    EXPECT_EQ(page->getScroll(), page->getScrollRange());
    page->close();
}

TEST_F(HomepageViewTest, APageThatCannotBeFetchedEndsTheIndicatorsAndShowsTheNetworkAlert)
{
    // Starting and then stopping a second server leaves an address on which nothing listens.
    test::LocalHttpServer closed;
    ASSERT_TRUE(closed.start());
    const std::string url = closed.url("/");
    closed.stop();
    // The failure must show the alert without logging any problem.
    test::LogCapture log;
    engine::RefPtr<HomepageViewController> page(open(url));
    ASSERT_TRUE(until([&page] { return page->hasFailed(); }));
    EXPECT_FALSE(page->isProgressShown());
    EXPECT_FALSE(HomepageViewController::isNetworkActivityIndicatorVisible());
    EXPECT_FALSE(page->isLoaded());
    engine::DVLAlertController* alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getMessage(), HomepageViewController::kOfflineMessage);
    EXPECT_TRUE(log.problems().empty());
    // Answering the alert leaves the page presented.
    tapButton(alert, 0);
    EXPECT_TRUE(page->isPresented());
    page->close();
}

TEST_F(HomepageViewTest, AnErrorPageIsShownLikeAnyPage)
{
    // A 404 with a body is read and shown like any page, with no alert.
    server.route("/missing",
                 [](const test::LocalHttpServer::Request&)
                 {
                     test::LocalHttpServer::Reply reply;
                     reply.status = 404;
                     reply.body = "<title>Not here</title><p>No such page.</p>";
                     return reply;
                 });
    engine::RefPtr<HomepageViewController> page(open(server.url("/missing")));
    ASSERT_TRUE(until([&page] { return page->isLoaded(); }));
    EXPECT_EQ(page->getPageText().getTitle(), "Not here");
    EXPECT_EQ(page->getPageText().getText(), "No such page.\n");
    EXPECT_EQ(topAlert(), nullptr);
    page->close();
}

TEST_F(HomepageViewTest, OfflineShowsTheNetworkAlertAndNoIndicator)
{
    // With the platform unreachable, the alert comes at once, before any fetch shows progress or
    // the indicator.
    platform.reachable = false;
    engine::RefPtr<HomepageViewController> page(open());
    EXPECT_FALSE(page->isProgressShown());
    EXPECT_FALSE(HomepageViewController::isNetworkActivityIndicatorVisible());
    engine::DVLAlertController* alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getTitle(), "");
    EXPECT_EQ(alert->getMessage(), "ネットワーク環境が悪いため\n表示出来ませんでした");
    EXPECT_EQ(actionTitles(alert), (std::vector<std::string>{"OK"}));

    // The alert is answered first; the page stays until closed, and the load begun with the view is dropped.
    tapButton(alert, 0);
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_TRUE(page->isPresented());
    EXPECT_TRUE(director->isPaused());
    // Even with the gate open, the load begun with the view never completes.
    EXPECT_FALSE(until([&page] { return page->isLoaded(); }));
    page->close();
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(heard.empty());
}

TEST_F(HomepageViewTest, TheGameStandsStillUnderThePage)
{
    int updates = 0;
    // Counts per-frame updates. While the page is up, the two frames add none; after the close,
    // one frame adds exactly one.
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
    // The callback captures the local `updates`, so it is unscheduled before the test returns.
    director->getScheduler()->unscheduleUpdate(this);
}

TEST_F(HomepageViewTest, ClosingTheLastPageResumesOnlyWhatThePagesPaused)
{
    engine::RefPtr<HomepageViewController> first(open());
    engine::RefPtr<HomepageViewController> second(open());
    // Pauses nest: with two pages up, closing one keeps the director paused.
    first->close();
    EXPECT_TRUE(director->isPaused()) << "a page is still up";
    second->close();
    EXPECT_FALSE(director->isPaused());

    // A pause made before any page opened survives that page's close.
    director->pause();
    engine::RefPtr<HomepageViewController> page(open());
    page->close();
    EXPECT_TRUE(director->isPaused()) << "paused before the page came";
    director->resume();
}

} // namespace

namespace
{

struct DeadlineRestorer
{
    // Resets the deadline on every exit from the test, early ASSERT returns included.
    ~DeadlineRestorer() { PageReader::setDeadline(PageReader::kDefaultDeadlineSeconds); }
};

} // namespace

// However the page treats the parser, the game draws its frames while the page is read, and the read ends by the
// deadline: shown, or the page's load-failure path with one line saying why.
TEST_F(HomepageViewTest, AHostilePageEndsByTheDeadlineWhileTheGameDraws)
{
    DeadlineRestorer restore;
    // A 2 s deadline keeps every hostile page well inside until()'s rounds.
    PageReader::setDeadline(2.0);
    // 400,000 nested "<div>" tags of 5 bytes each come to 2,000,000 bytes, within the 2 MiB the
    // fetch takes.
    for (const auto& [path, html] : test::hostilePages(400000))
    {
        serve(path, html);
        test::LogCapture log;
        engine::RefPtr<HomepageViewController> page(open(server.url(path)));
        // Waits until a reader process is running, unless the page has already ended.
        ASSERT_TRUE(until([] { return !PageReader::getRunningProcessIds().empty(); }) || page->isLoaded() ||
                    page->hasFailed())
            << path;
        const unsigned drawn = director->getTotalFrames();
        for (int i = 0; i < 3; ++i)
            frame();
        // Exactly three more frames drawn shows that the reading does not hold up the main loop.
        EXPECT_EQ(director->getTotalFrames(), drawn + 3) << path;
        ASSERT_TRUE(until([&page] { return page->isLoaded() || page->hasFailed(); })) << path;
        EXPECT_TRUE(PageReader::getRunningProcessIds().empty()) << path;
        EXPECT_FALSE(page->isProgressShown()) << path;
        EXPECT_FALSE(HomepageViewController::isNetworkActivityIndicatorVisible()) << path;
        if (page->hasFailed())
        {
            // A failed page logs exactly one line that begins "could not be read: ".
            EXPECT_EQ(log.count("could not be read: "), 1u) << path;
            engine::DVLAlertController* alert = topAlert();
            ASSERT_NE(alert, nullptr) << path;
            EXPECT_EQ(alert->getMessage(), HomepageViewController::kOfflineMessage);
            tapButton(alert, 0);
        }
        if (std::string(path) == test::kAssertionPath)
        {
            EXPECT_TRUE(log.contains("could not be read: the parser gave up")) << path;
        }
        EXPECT_TRUE(log.problems().empty()) << path;
        page->close();
    }
}

// Leaving the page while its reader reads ends the reader then and there.
TEST_F(HomepageViewTest, LeavingThePageEndsItsReaderAtOnce)
{
    DeadlineRestorer restore;
    // With a 600 s deadline, only the close can end the reader.
    PageReader::setDeadline(600.0);
    for (const auto& [path, html] : test::hostilePages(400000))
    {
        serve(path, html);
        engine::RefPtr<HomepageViewController> page(open(server.url(path)));
        // Up to 100 rounds, until a reader process is running or the page has failed. These paths
        // are not behind the gate.
        for (int i = 0; i < 100 && PageReader::getRunningProcessIds().empty() && !page->hasFailed(); ++i)
        {
            engine::network::HttpClient::waitUntilIdle(5.0);
            frame();
        }
        // The ids are copied before the close, which empties the running list.
        const std::vector<pid_t> readers = PageReader::getRunningProcessIds();
        page->close();
        EXPECT_TRUE(PageReader::getRunningProcessIds().empty()) << path;
        for (pid_t reader : readers)
            EXPECT_TRUE(kill(reader, 0) != 0 && errno == ESRCH) << path << ": the reader is still there";
        frame();
        EXPECT_FALSE(page->isLoaded()) << path;
    }
}

// With the game's own path unreadable (no /proc), every page takes the load-failure path, one line saying why.
TEST_F(HomepageViewTest, WithoutTheGamesOwnPathEveryPageTakesTheLoadFailurePath)
{
    struct LinkRestorer
    {
        // Setting "" restores the default link after the test.
        ~LinkRestorer() { PageReader::setExecutableLink(""); }
    } restore;
    PageReader::setExecutableLink("/nonexistent/proc/self/exe");
    // Two rounds show that one failed start leaves nothing that changes the next.
    for (int i = 0; i < 2; ++i)
    {
        test::LogCapture log;
        engine::RefPtr<HomepageViewController> page(open());
        ASSERT_TRUE(until([&page] { return page->isLoaded() || page->hasFailed(); })) << i;
        EXPECT_TRUE(page->hasFailed()) << i;
        EXPECT_EQ(log.count("could not be read: the reader cannot be found: the game's own path cannot be read "
                            "(/nonexistent/proc/self/exe: No such file or directory)"),
                  1u)
            << i;
        EXPECT_TRUE(PageReader::getRunningProcessIds().empty());
        engine::DVLAlertController* alert = topAlert();
        ASSERT_NE(alert, nullptr) << i;
        EXPECT_EQ(alert->getMessage(), HomepageViewController::kOfflineMessage);
        EXPECT_TRUE(log.problems().empty()) << i;
        tapButton(alert, 0);
        page->close();
    }
}
