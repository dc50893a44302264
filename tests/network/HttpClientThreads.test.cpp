#include "engine/core/TeardownRegistry.h"
#include "engine/network/HttpClient.h"

#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "tests/network/HttpClientFixture.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;
using test::HttpResult;
using test::LocalHttpServer;

namespace
{

using HttpClientThreads = test::HttpClientFixture;

// Whether one of the process's mapped files names `part`.
bool mapsName(const char* part)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
    {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

TEST_F(HttpClientThreads, AHundredRequestsOfOneFrameAnswerOnTheEngineThreadInSendingOrder)
{
    constexpr int kRequests = 100;
    std::vector<HttpResult> results(kRequests);
    std::vector<int> order;
    for (int i = 0; i < kRequests; ++i)
    {
        auto request =
            makeRequest(HttpRequest::Type::GET, m_server.url(i % 10 == 3 ? "/missing" : "/echo"), &results[i]);
        request->setTag(std::to_string(i));
        auto record = request->getCallback();
        request->setResponseCallback(
            [record, &order, i](HttpClient* client, HttpResponse* response)
            {
                record(client, response);
                order.push_back(i);
            });
        client()->send(request.get());
    }
    ASSERT_TRUE(runFramesUntil([&] { return order.size() == kRequests; }));

    std::vector<int> expected(kRequests);
    for (int i = 0; i < kRequests; ++i)
        expected[i] = i;
    EXPECT_EQ(order, expected);
    for (int i = 0; i < kRequests; ++i)
    {
        EXPECT_EQ(results[i].thread, std::this_thread::get_id()) << i;
        EXPECT_EQ(results[i].tag, std::to_string(i));
        EXPECT_EQ(results[i].code, i % 10 == 3 ? 404 : 200) << i;
    }
}

TEST_F(HttpClientThreads, DestroyingWithRequestsPendingJoinsAndNoCallbackRunsAfter)
{
    m_server.route("/slow",
                   [](const LocalHttpServer::Request&)
                   {
                       LocalHttpServer::Reply reply;
                       reply.body = "slow";
                       reply.stallAfter = 2; // held until the server stops, unless the client gives up first
                       return reply;
                   });
    std::atomic<int> callbacks{0};
    std::vector<std::string> destroyed;
    struct Target : engine::Ref
    {
        explicit Target(std::vector<std::string>* log) : m_log(log) {}
        ~Target() override { m_log->push_back("target"); }
        void onResponse(HttpClient*, HttpResponse*) {}
        std::vector<std::string>* m_log;
    };
    auto target = engine::RefPtr<Target>::adopt(new Target(&destroyed));
    for (int i = 0; i < 20; ++i)
    {
        auto request = engine::RefPtr<HttpRequest>::adopt(new HttpRequest());
        request->setRequestType(HttpRequest::Type::GET);
        request->setUrl(m_server.url(i == 0 ? "/slow" : "/echo"));
        if (i == 1)
            request->setResponseCallback(target.get(),
                                         static_cast<engine::network::SEL_HttpResponse>(&Target::onResponse));
        else
            request->setResponseCallback([&callbacks](HttpClient*, HttpResponse*) { ++callbacks; });
        client()->send(request.get());
    }
    // Wait until the first transfer is under way, so one is cut and the rest are pending.
    ASSERT_TRUE(m_server.waitForRequests(1, test::kGenerousWait));

    HttpClient::destroyInstance();
    // The pending requests went with the client, on this thread.
    EXPECT_EQ(target->getReferenceCount(), 1u);
    target = nullptr;
    EXPECT_EQ(destroyed, (std::vector<std::string>{"target"}));

    for (int frame = 0; frame < 20; ++frame)
        m_scheduler->update(0.016f);
    EXPECT_EQ(callbacks.load(), 0);

    // A new client works as before.
    const HttpResult next = fetch(m_server.url("/echo"));
    EXPECT_TRUE(next.succeed);
    EXPECT_EQ(callbacks.load(), 0);
}

TEST_F(HttpClientThreads, ResponsesWaitForASchedulerAndKeepTheirOrder)
{
    HttpClient::setScheduler(nullptr);
    engine::resetLogOnce();
    test::LogCapture log;
    std::vector<int> order;
    auto first = engine::RefPtr<HttpRequest>::adopt(new HttpRequest());
    first->setRequestType(HttpRequest::Type::GET);
    first->setUrl(m_server.url("/echo"));
    first->setResponseCallback([&order](HttpClient*, HttpResponse*) { order.push_back(1); });
    client()->send(first.get());
    ASSERT_TRUE(log.waitFor("HttpClient: no scheduler", engine::LogLevel::Warning, test::kGenerousWait));

    HttpClient::setScheduler(m_scheduler.get());
    auto second = engine::RefPtr<HttpRequest>::adopt(new HttpRequest());
    second->setRequestType(HttpRequest::Type::GET);
    second->setUrl(m_server.url("/echo"));
    second->setResponseCallback([&order](HttpClient*, HttpResponse*) { order.push_back(2); });
    client()->send(second.get());
    EXPECT_TRUE(runFramesUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(HttpClientThreads, TheDirectorsResetEndsTheClientAndForgetsTheScheduler)
{
    const auto order = engine::TeardownRegistry::getOrder();
    EXPECT_NE(std::find(order.begin(), order.end(), "HTTP client"), order.end());

    bool called = false;
    auto request = engine::RefPtr<HttpRequest>::adopt(new HttpRequest());
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(m_server.url("/echo"));
    request->setResponseCallback([&called](HttpClient*, HttpResponse*) { called = true; });
    client()->send(request.get());
    ASSERT_TRUE(m_server.waitForRequests(1, test::kGenerousWait));

    engine::TeardownRegistry::run(engine::TeardownStage::NETWORK, engine::TeardownStage::NETWORK);
    for (int frame = 0; frame < 10; ++frame)
        m_scheduler->update(0.016f);
    EXPECT_FALSE(called);
    // The scheduler went with the reset: the scheduler's only reference left is ours.
    EXPECT_EQ(m_scheduler->getReferenceCount(), 1u);
}

// A scripted play waits for the worker before each frame: after the wait,
// one scheduler update runs every callback of what was sent.
TEST_F(HttpClientThreads, WaitUntilIdleLeavesEveryReplyForTheNextUpdate)
{
    EXPECT_TRUE(HttpClient::waitUntilIdle(0.0)) << "nothing sent: idle at once";
    constexpr int kRequests = 5;
    std::vector<HttpResult> results(kRequests);
    for (int i = 0; i < kRequests; ++i)
        client()->send(makeRequest(HttpRequest::Type::GET, m_server.url("/echo"), &results[i]).get());
    ASSERT_TRUE(HttpClient::waitUntilIdle(test::kGenerousWait.count()));
    m_scheduler->update(0.016f);
    for (int i = 0; i < kRequests; ++i)
        EXPECT_TRUE(results[i].called) << i;
}

// A page over the paused game takes its own answer while the scheduler stands still; the others wait for
// the scheduler and keep their order.
TEST_F(HttpClientThreads, OneResponseCanBeTakenAheadWhileTheSchedulerStandsStill)
{
    std::vector<HttpResult> results(3);
    std::vector<engine::RefPtr<HttpRequest>> requests;
    std::vector<int> order;
    for (int i = 0; i < 3; ++i)
    {
        requests.push_back(makeRequest(HttpRequest::Type::GET, m_server.url("/echo"), &results[i]));
        auto record = requests.back()->getCallback();
        requests.back()->setResponseCallback(
            [record, &order, i](HttpClient* client, HttpResponse* response)
            {
                order.push_back(i);
                record(client, response);
            });
        client()->send(requests.back().get());
    }
    ASSERT_TRUE(HttpClient::waitUntilIdle(test::kGenerousWait.count()));
    EXPECT_TRUE(client()->dispatchResponseOf(requests[1].get()));
    EXPECT_TRUE(results[1].called);
    EXPECT_FALSE(results[0].called);
    EXPECT_FALSE(client()->dispatchResponseOf(requests[1].get())) << "handed over once";
    EXPECT_FALSE(client()->dispatchResponseOf(nullptr));
    m_scheduler->update(0.016f);
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2}));
}

// A process that ends while the worker still answers a long queue: the worker keeps posting to the
// scheduler (held by the client alone here) while the exit handlers run, and the exit must stay clean.
TEST_F(HttpClientThreads, ExitWhileTheWorkerAnswersIsClean)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HttpClient::setScheduler(engine::RefPtr<engine::Scheduler>::adopt(new engine::Scheduler()).get());
            // Nothing listens on port 1: each request fails at once.
            for (int i = 0; i < 3000; ++i)
            {
                auto request = engine::RefPtr<HttpRequest>::adopt(new HttpRequest());
                request->setRequestType(HttpRequest::Type::GET);
                request->setUrl("http://127.0.0.1:1/" + std::to_string(i));
                client()->send(request.get());
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A process that ends while the network library is still being set up, right after launch asked for it: the exit
// comes at staggered moments from the library's first mapping on, and must be clean at each.
TEST(HttpClientSetUp, ExitWhileTheLibraryIsSetUpIsClean)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int looks = 0; looks < 48; looks += 2)
    {
        EXPECT_EXIT(
            {
                HttpClient::prepare();
                const auto bound = std::chrono::steady_clock::now() + test::kGenerousWait;
                while (!mapsName("libcurl") && std::chrono::steady_clock::now() < bound)
                {
                }
                for (int look = 0; look < looks; ++look)
                    mapsName("libcurl");
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << looks << " looks after the library's mapping";
    }
}
