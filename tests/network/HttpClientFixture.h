#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

#include "support/Eventually.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace test
{

/// What a callback saw, copied out of the response.
struct HttpResult
{
    bool called = false;
    bool succeed = false;
    int64_t code = 0;
    std::string header;
    std::string body;
    std::string error;
    std::string tag;
    std::thread::id thread;
};

/// A local server, a scheduler standing in for the engine thread's, and the
/// client, destroyed after each test.
class HttpClientFixture : public ::testing::Test
{
protected:
    using Request = engine::network::HttpRequest;
    using Client = engine::network::HttpClient;

    void SetUp() override
    {
        m_scheduler = engine::RefPtr<engine::Scheduler>::adopt(new engine::Scheduler());
        Client::setScheduler(m_scheduler.get());
        ASSERT_TRUE(m_server.start());
        m_server.route("/echo", &LocalHttpServer::echo);
        // The idle limit only ends transfers that are stuck, however busy the machine.
        client()->setConnectTimeout(static_cast<int>(test::kGenerousWait.count()));
    }

    void TearDown() override
    {
        Client::destroyInstance();
        Client::setScheduler(nullptr);
        m_server.stop();
    }

    Client* client() { return Client::getInstance(); }

    /// Runs frames until `done` holds or the generous bound passes; whether it held.
    bool runFramesUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + test::kGenerousWait;
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            m_scheduler->update(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    /// A request of `type` for `url` whose callback records into `result`.
    engine::RefPtr<Request> makeRequest(Request::Type type, const std::string& url, HttpResult* result)
    {
        auto request = engine::RefPtr<Request>::adopt(new Request());
        request->setRequestType(type);
        request->setUrl(url);
        request->setResponseCallback(
            [result](Client*, engine::network::HttpResponse* response)
            {
                result->called = true;
                result->succeed = response->isSucceed();
                result->code = response->getResponseCode();
                const auto& header = response->getResponseHeader();
                result->header.assign(header.data(), header.size());
                const auto& body = response->getResponseData();
                result->body.assign(body.data(), body.size());
                result->error = response->getErrorBuffer();
                result->tag = response->getHttpRequest()->getTag();
                result->thread = std::this_thread::get_id();
            });
        return request;
    }

    /// Sends `request` and runs frames until its callback ran.
    HttpResult perform(const engine::RefPtr<Request>& request, HttpResult* result)
    {
        client()->send(request.get());
        EXPECT_TRUE(runFramesUntil([result] { return result->called; })) << request->getUrl();
        return *result;
    }

    /// A GET (or `type`) of `url`, sent and waited for; `configure` edits the request first.
    HttpResult fetch(const std::string& url, Request::Type type = Request::Type::GET,
                     const std::function<void(Request&)>& configure = {})
    {
        HttpResult result;
        auto request = makeRequest(type, url, &result);
        if (configure)
            configure(*request);
        return perform(request, &result);
    }

    LocalHttpServer m_server;
    engine::RefPtr<engine::Scheduler> m_scheduler;
};

} // namespace test
