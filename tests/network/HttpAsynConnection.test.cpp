/*
 * Drives HttpAsynConnection directly, one request per connection, against local servers that
 * answer with routed or raw bytes. Each test fills a PlatformRequest, calls startRequest, and
 * reads the results right after it returns, so the tests expect the transfer to be over by then.
 * The tests cover the status-code helpers, an unreadable pin that ends the request at once, a
 * non-2xx status that still counts as a finished transfer with a ResponseError, how status lines
 * and fields are split in raw replies, and the body size cap.
 */
#include "engine/network/HttpAsynConnection.h"

#include "support/LocalHttpServer.h"
#include "tests/network/RawReplyServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::network::HttpAsynConnection;

TEST(HttpAsynConnection, OnlyCodes200To299AreSuccessful)
{
    // Both edges just outside the range (199 and 300) fail, and so do redirects, informational
    // codes, zero and negatives.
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
    // A pinError filled in before the start is reported unchanged as the connection error. The
    // response code stays 0, so no reply was read from the unreachable port.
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
    // An empty Reply answers 200. /missing has no route, so the server answers it with 404.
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
        // A 404 is still a transfer that worked: the connection error stays empty, and only the
        // ResponseError records the status.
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
        // The error page's body is kept alongside the error.
        EXPECT_FALSE(connection.getResponseData().empty());
    }
}

TEST(HttpAsynConnection, AStatusLineOnlyBeginsAHeaderBlock)
{
    struct Case
    {
        const char* name;
        std::string reply;
        long code;
        std::vector<std::string> fields;
        std::string body;
    };
    // Each reply is sent as raw bytes. A later line that merely begins with HTTP/ is a field, not
    // a new status. Only a status line after the blank line that ends an interim reply starts a
    // new header block, and the interim fields are dropped.
    const Case cases[] = {
        {"field named like a status line",
         "HTTP/1.1 500 Internal Server Error\r\nX-First: 1\r\nHTTP/x: 200\r\nContent-Length: 4\r\n\r\nfail",
         500,
         {"X-First", "HTTP/x", "Content-Length"},
         "fail"},
        {"long digit run in such a field",
         "HTTP/1.1 503 Service Unavailable\r\nHTTP/1.1: 99999999999999999999999999\r\nContent-Length: 0\r\n\r\n",
         503,
         {"HTTP/1.1", "Content-Length"},
         ""},
        {"interim reply before the final one",
         "HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\n"
         "HTTP/1.1 201 Created\r\nX-Final: 2\r\nContent-Length: 2\r\n\r\nok",
         201,
         {"X-Final", "Content-Length"},
         "ok"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::RawReplyServer server(c.reply);
        HttpAsynConnection::PlatformRequest request;
        request.url = server.url();
        HttpAsynConnection connection;
        connection.startRequest(request);
        ASSERT_TRUE(connection.getConnError().empty()) << connection.getConnError();
        EXPECT_EQ(connection.getResponseCode(), c.code);
        // Of the three final codes, only 201 is in 2xx, so it alone has no ResponseError.
        EXPECT_EQ(connection.getResponseError() != nullptr, c.code != 201);
        std::vector<std::string> names;
        for (const auto& header : connection.getResponseHeader())
            names.push_back(header.name);
        EXPECT_EQ(names, c.fields);
        // The body is compared byte for byte, and an empty body must stay empty.
        EXPECT_EQ(std::string(connection.getResponseData().begin(), connection.getResponseData().end()), c.body);
    }
}

TEST(HttpAsynConnection, AnAnnouncedLengthIsNotReservedBeforeTheBodyComes)
{
    // No cap: a few header bytes must not make the worker reserve 2^62 bytes.
    test::RawReplyServer server("HTTP/1.1 200 OK\r\nContent-Length: 4611686018427387904\r\n\r\nabc");
    HttpAsynConnection::PlatformRequest request;
    request.url = server.url();
    HttpAsynConnection connection;
    connection.startRequest(request);
    EXPECT_TRUE(connection.isFinished());
    // Only 3 of the announced bytes arrive before the server closes, so the transfer fails and
    // keeps no partial body.
    EXPECT_FALSE(connection.getConnError().empty()) << "the body ended early";
    EXPECT_TRUE(connection.getResponseData().empty());
}

TEST(HttpAsynConnection, TheCapEndsAnOversizedBodyWithAClearError)
{
    const std::string body(5000, 'x');
    // The 5000-byte body must hit the 1000-byte cap both when its length is announced in advance
    // and when it is read until the connection closes.
    for (const std::string& lengthField : {std::string("Content-Length: 5000\r\n"), std::string()})
    {
        SCOPED_TRACE(lengthField.empty() ? "until close" : "announced");
        test::RawReplyServer server("HTTP/1.1 200 OK\r\n" + lengthField + "\r\n" + body);
        HttpAsynConnection::PlatformRequest request;
        request.url = server.url();
        request.maxResponseSize = 1000;
        HttpAsynConnection connection;
        connection.startRequest(request);
        // The error names the cap in bytes, and whatever part of the body arrived is dropped.
        EXPECT_EQ(connection.getConnError(), "HTTP: response body larger than the limit of 1000 bytes");
        EXPECT_TRUE(connection.getResponseData().empty());
    }
}
