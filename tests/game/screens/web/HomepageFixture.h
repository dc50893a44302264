/*
 * Test support for the homepage screen. LinkRecordingApp is an application object whose openURL
 * only records addresses, and AnswerGate holds the local server's answer for "/" until the test
 * releases it. The fixture builds a scene with a red background, starts the server, routes "/"
 * through the gate and installs the recording application. Because the answer is held, a freshly
 * opened page can be checked in its loading state. until() then opens the gate and alternates
 * network waits, reader waits and frames. TearDown opens the gate before it destroys the HTTP
 * client and stops the server, so no handler is left blocked in wait().
 */
#pragma once

#include "engine/core/ApplicationProtocol.h"
#include "engine/core/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"

#include "game/screens/web/HomepageViewController.h"
#include "game/screens/web/PageReader.h"

#include "support/LocalHttpServer.h"
#include "tests/game/screens/DialogFixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test
{

// The application object whose openURL the page's links reach: it only records.
class LinkRecordingApp : public engine::ApplicationProtocol
{
public:
    // Created on the first call and shared by every test in the process. Links reach `opened` only
    // between install() and uninstall().
    static LinkRecordingApp* instance()
    {
        // Never destroyed: the base's destructor ends the autorelease pools of the whole process.
        static auto* app = new LinkRecordingApp();
        return app;
    }
    void install() { registerInstance(this); }
    void uninstall() { registerInstance(nullptr); }

    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void setAnimationInterval(float) override {}
    int getCurrentLanguage() override { return 0; }
    const char* getCurrentLanguageCode() override { return "en"; }
    Platform getTargetPlatform() override { return Platform::OS_IPHONE; }
    // Appends each address in call order and reports success, so a test can compare the whole
    // sequence of opened links.
    bool openURL(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }

    std::vector<std::string> opened;
};

// Holds the page's answer back until the test lets it go.
class AnswerGate
{
public:
    // Runs on the server's handler thread. The predicate covers spurious wakeups and also an
    // open() that happened before the wait began.
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    // The flag is set under the lock and the notify happens after the lock is released. Once open,
    // the gate stays open, so later requests pass straight through.
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// The tests expect this page to yield the title "Maker home" with its spaces and line break
// collapsed, no text from the style or scripts, the paragraph's runs of spaces collapsed, and only
// the two real addresses as tappable links.
inline constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><title>  Maker
  home </title><style>p { color: red }</style><script>document.write("never shown")</script></head>
<body><h1>Welcome</h1>
<p>We make   small
 games.</p>
<script>alert("never run")</script>
<ul><li><a href="/games/">Our games</a></li><li><a href="mailto:info@maker.example">Write to us</a></li></ul>
<p>Text <b>in bold</b> and <a href="#top">a place on the page</a>.</p>
</body></html>)";

/// The page screen over a scene, its pages fetched from a local server.
class HomepageViewTest : public test::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Stops here if the base setup failed fatally, so no server is started over a broken
        // scene.
        if (HasFatalFailure())
            return;
        // A red layer under the page: after a close, tests read 200,0,0 at the bar's place to see
        // the game again.
        scene->addChild(engine::LayerColor::create(engine::Color4B(200, 0, 0, 255)));
        // `heard` collects what reaches the listener behind the page. Tests expect it to stay
        // empty while the page is up.
        addListenerBehind(&heard);
        ASSERT_TRUE(server.start());
        engine::network::HttpClient::setScheduler(director->getScheduler());
        // The handler captures its own copy of the shared pointer, so the gate stays alive as long
        // as the route holds it.
        auto gate = m_gate;
        server.route("/",
                     [gate](const test::LocalHttpServer::Request&)
                     {
                         gate->wait();
                         test::LocalHttpServer::Reply reply;
                         reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
                         reply.body = kPage;
                         return reply;
                     });
        // The application object outlives each test, so links from earlier tests are cleared here.
        LinkRecordingApp::instance()->opened.clear();
        LinkRecordingApp::instance()->install();
    }
    void TearDown() override
    {
        // The gate is opened before the client is destroyed and the server stopped, so a request
        // for "/" still held in wait() can return.
        LinkRecordingApp::instance()->uninstall();
        m_gate->open();
        engine::network::HttpClient::destroyInstance();
        engine::network::HttpClient::setScheduler(nullptr);
        server.stop();
        DialogTest::TearDown();
    }

    // Draws one frame before returning, so the caller's pixel checks see the presented page.
    // Callers wrap the result in a RefPtr.
    HomepageViewController* open(const std::string& url)
    {
        HomepageViewController* page = HomepageViewController::homepageViewController();
        page->site(url, "制作会社");
        page->present();
        frame();
        return page;
    }
    // Opens "/", whose answer waits on the gate until until() or TearDown opens it.
    HomepageViewController* open() { return open(server.url("/")); }

    /// Serves `html` as a page at `path`.
    void serve(const std::string& path, const std::string& html)
    {
        // `html` is captured by value, so the route keeps its own copy of the page.
        server.route(path,
                     [html](const test::LocalHttpServer::Request&)
                     {
                         test::LocalHttpServer::Reply reply;
                         reply.headers = {{"Content-Type", "text/html"}};
                         reply.body = html;
                         return reply;
                     });
    }

    /// Lets the answers go and runs frames until `done` holds (the Director is paused under the page).
    bool until(const std::function<bool()>& done)
    {
        m_gate->open();
        for (int i = 0; i < 100; ++i)
        {
            if (done())
                return true;
            engine::network::HttpClient::waitUntilIdle(5.0);
            PageReader::waitUntilIdle(60.0); // as a scripted play waits for the page's reader
            frame();
        }
        return done();
    }

    void tapNode(engine::Node* node)
    {
        // Takes the centre in the node's own space and converts it to world space for the tap.
        const engine::Size& size = node->getContentSize();
        const engine::Vec2 centre = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        tap(centre.x, centre.y);
        frame();
    }

    /// The labels shown on the page, top to bottom.
    static std::vector<engine::Label*> shownLabels(const HomepageViewController* page)
    {
        // Walks depth first, parent before children, in the order the view's children are stored.
        // The bar's subtree is skipped. A hidden label is left out, but its children are still
        // visited.
        std::vector<engine::Label*> labels;
        std::function<void(engine::Node*)> walk = [&](engine::Node* node)
        {
            if (auto* label = dynamic_cast<engine::Label*>(node); label && node->isVisible())
                labels.push_back(label);
            for (engine::Node* child : node->getChildren())
                walk(child);
        };
        for (engine::Node* child : page->getView()->getChildren())
        {
            if (child != page->getBar())
                walk(child);
        }
        return labels;
    }

    std::vector<std::string> heard;
    test::LocalHttpServer server;

private:
    // Each fixture gets a new gate, closed, and shares it with the "/" handler.
    std::shared_ptr<AnswerGate> m_gate = std::make_shared<AnswerGate>();
};

} // namespace test
