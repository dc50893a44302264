#include "engine/network/HttpAsynConnection.h"

#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <string>

using engine::network::HttpAsynConnection;

TEST(HttpAsynConnection, OnlyCodes200To299AreSuccessful)
{
    for (long code : {-1L, 0L, 100L, 199L, 300L, 304L, 404L, 500L})
        EXPECT_FALSE(HttpAsynConnection::isSuccessCode(code)) << code;
    for (long code : {200L, 204L, 299L})
        EXPECT_TRUE(HttpAsynConnection::isSuccessCode(code)) << code;
}

TEST(HttpAsynConnection, ReasonPhrasesAreTheStandardOnes)
{
    EXPECT_STREQ(HttpAsynConnection::reasonPhrase(200), "OK");
    EXPECT_STREQ(HttpAsynConnection::reasonPhrase(304), "Not Modified");
    EXPECT_STREQ(HttpAsynConnection::reasonPhrase(404), "Not Found");
    EXPECT_STREQ(HttpAsynConnection::reasonPhrase(503), "Service Unavailable");
    // Unregistered codes get the phrase of their class.
    EXPECT_STREQ(HttpAsynConnection::reasonPhrase(299), "Success");
    EXPECT_STREQ(HttpAsynConnection::reasonPhrase(499), "Client Error");
}

TEST(HttpAsynConnection, AnUnreadablePinFailsWithoutConnecting)
{
    HttpAsynConnection::PlatformRequest request;
    request.url = "http://127.0.0.1:1/";
    request.pinError = "HTTP: pinned certificate x.der cannot be read";
    HttpAsynConnection connection;
    connection.startRequest(request);
    EXPECT_TRUE(connection.isFinished());
    EXPECT_EQ(connection.getConnError(), request.pinError);
    EXPECT_EQ(connection.getResponseCode(), 0);
}

TEST(HttpAsynConnection, AStatusOutside2xxRecordsABackendErrorAndStillFinishes)
{
    test::LocalHttpServer server;
    ASSERT_TRUE(server.start());
    server.route("/ok", [](const test::LocalHttpServer::Request&) { return test::LocalHttpServer::Reply{}; });
    struct Case
    {
        const char* path;
        long code;
    };
    for (const Case& c : {Case{"/missing", 404}, Case{"/ok", 200}})
    {
        HttpAsynConnection::PlatformRequest request;
        request.url = server.url(c.path);
        HttpAsynConnection connection;
        connection.startRequest(request);
        EXPECT_TRUE(connection.isFinished());
        EXPECT_TRUE(connection.getConnError().empty()) << connection.getConnError();
        EXPECT_EQ(connection.getResponseCode(), c.code);
        const HttpAsynConnection::ResponseError* error = connection.getResponseError();
        if (c.code == 200)
        {
            EXPECT_EQ(error, nullptr);
            EXPECT_EQ(connection.getStatusString(), "OK");
            continue;
        }
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(error->domain.c_str(), "EngineBackendDomain");
        EXPECT_EQ(error->code, c.code);
        EXPECT_EQ(error->description, "Bad HTTP Response Code");
        EXPECT_FALSE(connection.getResponseData().empty());
    }
}
