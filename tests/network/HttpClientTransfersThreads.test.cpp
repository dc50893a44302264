/*
 * Runs HttpClient end to end against local servers through HttpClientFixture. fetch builds a
 * request whose callback copies the response into an HttpResult, sends it, and runs scheduler
 * frames until the callback has run. The server's record of each request shows what went out. The
 * tests cover how methods, headers and bodies are shaped, header text, redirects and schemes,
 * failures, idle limits and deadlines, large bodies in memory and in files, size caps, callbacks
 * against selectors, HTTPS pinning, the cookie jar, clean exits and cancelling. Pattern bodies are
 * produced and checked from one shared table, so any byte that is lost or moved is found.
 */
#include "engine/network/HttpClient.h"
#include "engine/network/HttpCookie.h"

#include "support/Eventually.h"
#include "support/HeldNameLookup.h"
#include "support/LogCapture.h"
#include "support/SelfSignedCertificate.h"
#include "support/TempDir.h"
#include "tests/network/HttpClientFixture.h"
#include "tests/network/LoopbackListener.h"
#include "tests/network/RawReplyServer.h"
#include "tests/network/TricklingServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using engine::network::HttpClient;
using engine::network::HttpCookie;
using engine::network::HttpRequest;
using engine::network::HttpResponse;
using test::HttpResult;
using test::LocalHttpServer;

namespace
{

using HttpClientTest = test::HttpClientFixture;

// The body of the test downloads repeats a table of a prime length, so any
// shift or loss shows; copied in runs, it stays quick under the sanitizers.
constexpr size_t kPatternLength = 65521;

// Built once, on first use, as a function-local static. Each byte is the top 8 bits of a linear
// congruential state seeded with 12345, so the server and the checker see the same table on every
// run.
const std::vector<char>& patternTable()
{
    static const std::vector<char> table = []
    {
        std::vector<char> bytes(kPatternLength);
        uint32_t state = 12345;
        for (char& byte : bytes)
        {
            state = state * 1103515245u + 12345u;
            byte = static_cast<char>(state >> 24);
        }
        return bytes;
    }();
    return table;
}

// Writes count bytes of the repeating table, starting at an absolute body offset. The offset
// modulo the table length picks the start, and each pass copies up to the table's end. Example:
// offset 65520 with count 3 copies table[65520], then wraps to table[0] and table[1].
void fillPattern(uint64_t offset, char* out, size_t count)
{
    const std::vector<char>& table = patternTable();
    while (count > 0)
    {
        const size_t at = static_cast<size_t>(offset % kPatternLength);
        const size_t run = std::min(count, kPatternLength - at);
        std::memcpy(out, table.data() + at, run);
        out += run;
        offset += run;
        count -= run;
    }
}

// Walks the table the same way as fillPattern but compares instead of copying. The offset lets a
// chunk read from the middle of a file be checked against its own place in the body.
bool matchesPattern(const char* data, size_t size, uint64_t offset = 0)
{
    const std::vector<char>& table = patternTable();
    while (size > 0)
    {
        const size_t at = static_cast<size_t>(offset % kPatternLength);
        const size_t run = std::min(size, kPatternLength - at);
        if (std::memcmp(data, table.data() + at, run) != 0)
            return false;
        data += run;
        offset += run;
        size -= run;
    }
    return true;
}

// Describes a body of size bytes whose content comes from fillPattern, so matchesPattern can check
// any part of it against its offset.
LocalHttpServer::Reply patternReply(uint64_t size)
{
    LocalHttpServer::Reply reply;
    reply.size = size;
    reply.fill = &fillPattern;
    return reply;
}

/// A 1 MiB body that stops after its first 1,000 bytes and never ends.
LocalHttpServer::Reply stallingReply(const LocalHttpServer::Request&)
{
    // 1 << 20 is 1,048,576 bytes, far more than the 1000 that are sent before the stall.
    LocalHttpServer::Reply reply = patternReply(1 << 20);
    reply.stallAfter = 1000;
    return reply;
}

// Reads the whole file as binary. A file that cannot be opened yields an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A port on 127.0.0.1 where nothing listens.
uint16_t closedPort()
{
    // Binding to port 0 lets the system pick a free loopback port. The port is read back, and the
    // socket is closed so nothing is listening there.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace

TEST_F(HttpClientTest, GetEchoesMethodAndHeaderLines)
{
    const HttpResult result =
        fetch(m_server.url("/echo"), HttpRequest::Type::GET,
              [](HttpRequest& request)
              {
                  request.setHeaders({"X-Parse-Application-Id: app", "Content-Type: application/json"});
                  request.setTag("content");
              });
    EXPECT_TRUE(result.succeed);
    EXPECT_EQ(result.code, 200);
    EXPECT_EQ(result.tag, "content");
    EXPECT_TRUE(result.error.empty());
    // rfind with position 0 only matches at the start, so this checks that the echo begins with
    // the method line.
    EXPECT_EQ(result.body.rfind("GET\n", 0), 0u) << result.body;
    // requests().back() is the server's record of the request just made, with the headers it
    // actually received.
    const auto seen = m_server.requests().back();
    EXPECT_EQ(seen.header("X-Parse-Application-Id"), "app");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    // A GET carries no body.
    EXPECT_TRUE(seen.body.empty());
}

TEST_F(HttpClientTest, PostSendsItsBody)
{
    // 3000 filler bytes, an embedded NUL and a tail: the body must be sent by its length, not up
    // to its first zero byte.
    const std::string body = std::string("name=a&data=") + std::string(3000, 'x') + '\0' + "tail";
    const HttpResult result = fetch(m_server.url("/echo"), HttpRequest::Type::POST,
                                    [&](HttpRequest& request) { request.setRequestData(body.data(), body.size()); });
    ASSERT_TRUE(result.succeed);
    EXPECT_EQ(result.body.rfind("POST\n", 0), 0u);
    const auto seen = m_server.requests().back();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, body);
    // The client must not ask for an Expect handshake, even for a body this large.
    EXPECT_FALSE(seen.hasHeader("Expect"));
}

TEST_F(HttpClientTest, MethodsHeadersAndBodiesFollowTheRequestRules)
{
    struct Case
    {
        const char* name;
        HttpRequest::Type type;
        std::vector<std::string> headers;
        std::string data;
        std::string method;
        std::vector<std::pair<std::string, std::string>> expectedFields;
        std::string expectedBody;
    };
    // A line without a colon becomes a field named and valued by the whole line. A later line with
    // the same name, in any case, replaces the earlier one. Only the first colon splits. PUT
    // always sends the form content type. GET, DELETE and NONE drop the data, and NONE goes out as
    // GET.
    const std::vector<Case> cases = {
        {"line without colon", HttpRequest::Type::GET, {"X-Flag"}, "", "GET", {{"X-Flag", "X-Flag"}}, ""},
        {"later line replaces", HttpRequest::Type::GET, {"X-A: 1", "x-a: 2"}, "", "GET", {{"X-A", "2"}}, ""},
        {"value after the first colon",
         HttpRequest::Type::GET,
         {"X-Time: 10:20"},
         "",
         "GET",
         {{"X-Time", "10:20"}},
         ""},
        {"PUT forces the form type",
         HttpRequest::Type::PUT,
         {"Content-Type: application/json"},
         "a=1",
         "PUT",
         {{"Content-Type", "application/x-www-form-urlencoded"}},
         "a=1"},
        {"GET sends no body", HttpRequest::Type::GET, {}, "ignored", "GET", {}, ""},
        {"DELETE sends no body", HttpRequest::Type::DELETE, {}, "ignored", "DELETE", {}, ""},
        {"NONE is a GET", HttpRequest::Type::NONE, {}, "ignored", "GET", {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const HttpResult result = fetch(m_server.url("/echo"), c.type,
                                        [&](HttpRequest& request)
                                        {
                                            request.setHeaders(c.headers);
                                            request.setRequestData(c.data.data(), c.data.size());
                                        });
        ASSERT_TRUE(result.succeed);
        const auto seen = m_server.requests().back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.body, c.expectedBody);
        for (const auto& [name, value] : c.expectedFields)
        {
            EXPECT_EQ(seen.header(name), value) << name;
            // Each expected field must appear exactly once, counted without regard to case, so a
            // replaced header is never sent twice.
            size_t count = 0;
            for (const auto& field : seen.headers)
                count += strcasecmp(field.first.c_str(), name.c_str()) == 0 ? 1 : 0;
            EXPECT_EQ(count, 1u) << name;
        }
    }
}

TEST_F(HttpClientTest, AnErrorStatusIsASuccessfulTransferWithItsCodeAndPage)
{
    const HttpResult result = fetch(m_server.url("/missing"));
    // A 404 is a completed transfer: succeed is true, and the code and error page come through
    // with no error text.
    EXPECT_TRUE(result.succeed);
    EXPECT_EQ(result.code, 404);
    EXPECT_EQ(result.body, "<html><body>not found</body></html>");
    EXPECT_TRUE(result.error.empty());
    // The header text starts with the status line, ended by a bare \n rather than \r\n.
    EXPECT_EQ(result.header.rfind("HTTP/1.1 404 Not Found\n", 0), 0u) << result.header;
}

TEST_F(HttpClientTest, HeaderTextIsTheStatusLineThenTheFieldsInReceivedOrder)
{
    m_server.route("/fields",
                   [](const LocalHttpServer::Request&)
                   {
                       LocalHttpServer::Reply reply;
                       reply.headers = {{"X-First", "1"}, {"X-Second", "two words"}};
                       reply.body = "ok";
                       return reply;
                   });
    const HttpResult result = fetch(m_server.url("/fields"));
    ASSERT_TRUE(result.succeed);
    EXPECT_EQ(result.header.rfind("HTTP/1.1 200 OK\n", 0), 0u) << result.header;
    const size_t first = result.header.find("\nX-First: 1\n");
    const size_t second = result.header.find("\nX-Second: two words");
    EXPECT_NE(first, std::string::npos) << result.header;
    EXPECT_NE(second, std::string::npos) << result.header;
    // Fields keep the order in which they were received.
    EXPECT_LT(first, second);
    // No newline follows the last field.
    EXPECT_NE(result.header.back(), '\n');
}

TEST_F(HttpClientTest, AReplyWithoutFieldsHasTheStatusLineAlone)
{
    test::RawReplyServer raw("HTTP/1.1 200 Whatever\r\n\r\nbody until close");
    const HttpResult result = fetch(raw.url());
    EXPECT_TRUE(result.succeed) << result.error;
    // The server's own reason phrase is replaced by the standard one for 200.
    EXPECT_EQ(result.header, "HTTP/1.1 200 OK");
    // Without a Content-Length, the body runs until the server closes the connection.
    EXPECT_EQ(result.body, "body until close");
}

TEST_F(HttpClientTest, ARedirectKeepsOnlyTheFinalResponse)
{
    m_server.route("/moved",
                   [](const LocalHttpServer::Request&)
                   {
                       LocalHttpServer::Reply reply;
                       reply.status = 302;
                       reply.headers = {{"Location", "/final"}, {"X-Hop", "first"}};
                       reply.body = "redirect page";
                       return reply;
                   });
    m_server.route("/final",
                   [](const LocalHttpServer::Request&)
                   {
                       LocalHttpServer::Reply reply;
                       reply.body = "final page";
                       return reply;
                   });
    const HttpResult result = fetch(m_server.url("/moved"));
    EXPECT_TRUE(result.succeed);
    EXPECT_EQ(result.code, 200);
    EXPECT_EQ(result.body, "final page");
    // Fields of the 302 hop are dropped, and only the final response's status and fields remain.
    EXPECT_EQ(result.header.find("X-Hop"), std::string::npos) << result.header;
    EXPECT_EQ(result.header.rfind("HTTP/1.1 200 OK", 0), 0u);
}

TEST_F(HttpClientTest, RedirectsLeaveHttpNeverAndStopAfterFive)
{
    m_server.route("/to-file",
                   [](const LocalHttpServer::Request&)
                   {
                       LocalHttpServer::Reply reply;
                       reply.status = 302;
                       reply.headers = {{"Location", "file:///etc/hostname"}};
                       return reply;
                   });
    // Each of /hop0 to /hop4 redirects to the next, and /hop5 redirects to /echo. Starting from
    // /hop1 that makes five redirects; starting from /hop0 it makes six.
    for (int hop = 0; hop < 6; ++hop)
    {
        m_server.route(
            "/hop" + std::to_string(hop),
            [hop](const LocalHttpServer::Request&)
            {
                LocalHttpServer::Reply reply;
                reply.status = 302;
                reply.headers = {{"Location", hop < 5 ? "/hop" + std::to_string(hop + 1) : std::string("/echo")}};
                return reply;
            });
    }
    m_server.route("/loop",
                   [](const LocalHttpServer::Request&)
                   {
                       LocalHttpServer::Reply reply;
                       reply.status = 302;
                       reply.headers = {{"Location", "/loop"}};
                       return reply;
                   });

    const HttpResult toFile = fetch(m_server.url("/to-file"));
    EXPECT_FALSE(toFile.succeed);
    // A failed transfer reports code -1 and an error text instead of any HTTP status, and keeps no
    // body.
    EXPECT_EQ(toFile.code, -1);
    EXPECT_FALSE(toFile.error.empty());
    EXPECT_TRUE(toFile.body.empty());

    // /loop redirects to itself, so only the redirect limit ends it.
    const HttpResult looping = fetch(m_server.url("/loop"));
    EXPECT_FALSE(looping.succeed);
    EXPECT_EQ(looping.code, -1);

    // Five redirects are followed: /hop1 ... /hop5, then /echo would be the sixth.
    const HttpResult fiveHops = fetch(m_server.url("/hop1"));
    EXPECT_TRUE(fiveHops.succeed) << fiveHops.error;
    const HttpResult sixHops = fetch(m_server.url("/hop0"));
    // Starting from /hop0, the sixth redirect is refused and the whole fetch fails.
    EXPECT_FALSE(sixHops.succeed);
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetched)
{
    // Each scheme other than http and https fails like a broken connection: code -1 and no body.
    for (const std::string url : {"file:///etc/hostname", "ftp://127.0.0.1/", "gopher://127.0.0.1/"})
    {
        const HttpResult result = fetch(url);
        EXPECT_FALSE(result.succeed) << url;
        EXPECT_EQ(result.code, -1) << url;
        EXPECT_TRUE(result.body.empty()) << url;
    }
}

TEST_F(HttpClientTest, ARefusedConnectionFailsWithATextAndTheCallbackStillRuns)
{
    // closedPort gives a loopback port with no listener, so the connection is refused.
    const HttpResult result = fetch("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    EXPECT_TRUE(result.called);
    // Even a failure is delivered on the thread that runs the scheduler frames.
    EXPECT_EQ(result.thread, std::this_thread::get_id());
    EXPECT_FALSE(result.succeed);
    EXPECT_EQ(result.code, -1);
    EXPECT_FALSE(result.error.empty());
    // The error text is held within HttpResponse::kMaxErrorLength.
    EXPECT_LE(result.error.size(), HttpResponse::kMaxErrorLength);
}

TEST_F(HttpClientTest, AStalledBodyFailsAtTheIdleLimitAndTheNextRequestWorks)
{
    m_server.route("/stall", stallingReply);
    // With an idle limit of one second, the stall after the first 1000 bytes ends the transfer.
    client()->setConnectTimeout(1);
    const auto start = std::chrono::steady_clock::now();
    const HttpResult stalled = fetch(m_server.url("/stall"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The time taken goes into the test report as a property.
    RecordProperty("stall_failure_seconds", std::to_string(seconds));
    EXPECT_FALSE(stalled.succeed);
    EXPECT_EQ(stalled.code, -1);
    EXPECT_FALSE(stalled.error.empty());
    // None of the 1000 bytes received before the stall reach the callback.
    EXPECT_TRUE(stalled.body.empty());

    // A limit of a second would also end a busy machine's slow answer.
    client()->setConnectTimeout(static_cast<int>(test::kGenerousWait.count()));
    const HttpResult next = fetch(m_server.url("/echo"));
    EXPECT_TRUE(next.succeed);
    EXPECT_EQ(next.code, 200);
}

// The deadline bounds the whole transfer, whatever the idle limit; one already past fails without connecting.
TEST_F(HttpClientTest, ADeadlineEndsTheTransferWithinTheIdleLimit)
{
    m_server.route("/slow", stallingReply);
    // With a 60 s idle limit in force, a failure after about a second can only come from the
    // deadline.
    client()->setConnectTimeout(60);
    const HttpResult slow = fetch(m_server.url("/slow"), HttpRequest::Type::GET,
                                  [](HttpRequest& request)
                                  { request.setDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(1)); });
    EXPECT_FALSE(slow.succeed);
    EXPECT_EQ(slow.code, -1);
    // The error text names the deadline as the cause.
    EXPECT_NE(slow.error.find("deadline"), std::string::npos) << slow.error;

    // The server's request count before the late fetch shows whether that fetch reached the server
    // at all.
    const size_t received = m_server.requests().size();
    const HttpResult late = fetch(m_server.url("/echo"), HttpRequest::Type::GET,
                                  [](HttpRequest& request)
                                  { request.setDeadline(std::chrono::steady_clock::now() - std::chrono::seconds(1)); });
    EXPECT_FALSE(late.succeed);
    EXPECT_NE(late.error.find("deadline"), std::string::npos) << late.error;
    EXPECT_EQ(m_server.requests().size(), received);
}

// A connect limit far below the deadline ends a hop whose connection is never made, redirected to or not: the
// reason given is the connection's, never the deadline (libcurl sums the connect times of all hops).
TEST_F(HttpClientTest, AConnectFailureAfterARedirectIsNotBlamedOnTheDeadline)
{
    // Takes the TCP connection into its backlog and never speaks TLS: the handshake never ends.
    test::LoopbackListener silent;
    ASSERT_TRUE(silent.isListening());
    std::string silentUrl = silent.url();
    // replace(0, 4, "https") swaps the leading "http" for "https", so the listener is reached over
    // TLS.
    silentUrl.replace(0, 4, "https");
    m_server.route("/moved",
                   [silentUrl](const LocalHttpServer::Request&)
                   {
                       LocalHttpServer::Reply reply;
                       reply.status = 302;
                       reply.headers = {{"Location", silentUrl}};
                       reply.body = "moved";
                       return reply;
                   });
    // A 2 s connect limit against a 30 s deadline: the endless handshake must end on the connect
    // limit.
    client()->setConnectTimeout(2);
    // The silent host is tried once through the redirect and once directly.
    for (const std::string& url : {m_server.url("/moved"), silentUrl})
    {
        const HttpResult result =
            fetch(url, HttpRequest::Type::GET,
                  [](HttpRequest& request)
                  { request.setDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(30)); });
        EXPECT_FALSE(result.succeed) << url;
        EXPECT_EQ(result.code, -1) << url;
        EXPECT_FALSE(result.error.empty()) << url;
        EXPECT_EQ(result.error.find("deadline"), std::string::npos) << url << ": " << result.error;
    }
    // Only /moved reached the local server; the silent listener is not counted there.
    EXPECT_EQ(m_server.requests().size(), 1u) << "the redirect was followed";
}

TEST_F(HttpClientTest, FiftyMegabytesArriveByteExactInMemory)
{
    constexpr uint64_t kSize = 50'000'000;
    m_server.route("/big", [](const LocalHttpServer::Request&) { return patternReply(kSize); });
    const HttpResult result = fetch(m_server.url("/big"));
    // 50,000,000 bytes is 763 whole table lengths plus 7,477 bytes, so a dropped, doubled or
    // shifted chunk anywhere fails matchesPattern.
    ASSERT_TRUE(result.succeed) << result.error;
    ASSERT_EQ(result.body.size(), kSize);
    EXPECT_TRUE(matchesPattern(result.body.data(), result.body.size()));
}

TEST_F(HttpClientTest, FiftyMegabytesStreamIntoTheTargetFile)
{
    constexpr uint64_t kSize = 50'000'000;
    m_server.route("/big", [](const LocalHttpServer::Request&) { return patternReply(kSize); });
    test::TempDir folder;
    const std::string target = folder.file("content.bin");
    const HttpResult result = fetch(m_server.url("/big"), HttpRequest::Type::GET,
                                    [&](HttpRequest& request) { request.setResponseFile(target); });
    ASSERT_TRUE(result.succeed) << result.error;
    // With a target file set, the body goes to disk and the callback gets an empty body.
    EXPECT_TRUE(result.body.empty());
    ASSERT_EQ(std::filesystem::file_size(target), kSize);
    std::ifstream in(target, std::ios::binary);
    std::vector<char> chunk(1 << 20);
    uint64_t offset = 0;
    // Reads 1 MiB at a time. The last read comes up short and fails, so gcount is checked as well
    // to cover its bytes.
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
    {
        const size_t got = static_cast<size_t>(in.gcount());
        ASSERT_TRUE(matchesPattern(chunk.data(), got, offset)) << "at " << offset;
        offset += got;
    }
    EXPECT_EQ(offset, kSize);
    // The folder holds only the target afterwards, so no other file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(HttpClientTest, ABodyOverTheCapFailsCleanly)
{
    m_server.route("/sized", [](const LocalHttpServer::Request&) { return patternReply(3 << 20); });
    m_server.route("/chunked",
                   [](const LocalHttpServer::Request&)
                   {
                       // Unknown length: the cap is found while the body arrives.
                       LocalHttpServer::Reply reply = patternReply(3 << 20);
                       reply.chunked = true;
                       return reply;
                   });
    // /sized announces 3 MiB up front, while /chunked reveals its size only as it arrives. Both
    // are over the 1 MiB cap.
    for (const char* path : {"/sized", "/chunked"})
    {
        const HttpResult result = fetch(m_server.url(path), HttpRequest::Type::GET,
                                        [](HttpRequest& request) { request.setMaxResponseSize(1 << 20); });
        EXPECT_FALSE(result.succeed) << path;
        EXPECT_EQ(result.code, -1) << path;
        EXPECT_TRUE(result.body.empty()) << path;
        // 1 << 20 is 1048576, the number that the error text must show.
        EXPECT_NE(result.error.find("limit of 1048576 bytes"), std::string::npos) << result.error;
    }
    // The client still works after a transfer that hit the cap.
    const HttpResult next = fetch(m_server.url("/echo"));
    EXPECT_TRUE(next.succeed);
}

TEST_F(HttpClientTest, AFailedDownloadLeavesTheTargetFileAsItWas)
{
    m_server.route("/cut",
                   [](const LocalHttpServer::Request&)
                   {
                       LocalHttpServer::Reply reply = patternReply(4 << 20);
                       reply.cutAfter = 1 << 20;
                       return reply;
                   });
    test::TempDir folder;
    struct Case
    {
        const char* path;
        bool oldFile;
    };
    // A cut transfer must leave no file where there was none and must leave an old file unchanged.
    // A 404 succeeds as a transfer but must not replace the old file either.
    for (const Case& c : {Case{"/cut", false}, Case{"/cut", true}, Case{"/missing", true}})
    {
        SCOPED_TRACE(std::string(c.path) + (c.oldFile ? " over an old file" : ""));
        const std::string target = folder.file("target.bin");
        std::filesystem::remove(target);
        if (c.oldFile)
            std::ofstream(target) << "old";
        const HttpResult result = fetch(m_server.url(c.path), HttpRequest::Type::GET,
                                        [&](HttpRequest& request) { request.setResponseFile(target); });
        EXPECT_EQ(std::filesystem::exists(target), c.oldFile);
        if (c.oldFile)
        {
            EXPECT_EQ(readFile(target), "old");
        }
        // Exactly the old file remains, or nothing at all: no partial download is left in the
        // folder.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), c.oldFile ? 1 : 0);
        // Only the 404 counts as a success, because the cut transfer fails.
        EXPECT_EQ(result.succeed, std::string(c.path) == "/missing");
    }
}

TEST_F(HttpClientTest, OnlyTheCallbackRunsWhenATargetIsAlsoSet)
{
    struct Target : engine::Ref
    {
        void onResponse(HttpClient*, HttpResponse* response) { codes.push_back(response->getResponseCode()); }
        std::vector<int64_t> codes;
    };
    auto target = engine::RefPtr<Target>::adopt(new Target());
    const auto selector = static_cast<engine::network::SEL_HttpResponse>(&Target::onResponse);

    HttpResult withBoth;
    auto both = makeRequest(HttpRequest::Type::GET, m_server.url("/echo"), &withBoth);
    // The request now has both makeRequest's callback and a target with a selector; only the
    // callback is invoked.
    both->setResponseCallback(target.get(), selector);
    perform(both, &withBoth);
    EXPECT_TRUE(withBoth.called);
    EXPECT_TRUE(target->codes.empty());

    auto selectorOnly = engine::RefPtr<HttpRequest>::adopt(new HttpRequest());
    selectorOnly->setRequestType(HttpRequest::Type::GET);
    selectorOnly->setUrl(m_server.url("/missing"));
    selectorOnly->setResponseCallback(target.get(), selector);
    EXPECT_EQ(target->getReferenceCount(), 3u); // ours, and one for each request
    client()->send(selectorOnly.get());
    // With only a selector set, the target's method gets the 404.
    EXPECT_TRUE(runFramesUntil([&] { return !target->codes.empty(); }));
    EXPECT_EQ(target->codes, (std::vector<int64_t>{404}));
}

/// An HTTPS echo server on 127.0.0.1 with a self-signed certificate of its own.
struct SecureEchoServer
{
    /// Whether it is up; a failure is reported to the test.
    bool start()
    {
        // make writes the certificate and key into the folder. A failure is reported with its
        // reason as a non-fatal test failure.
        if (!certificate.make(folder.path()))
        {
            ADD_FAILURE() << certificate.error();
            return false;
        }
        // A server started with a certificate and key serves HTTPS. If the start fails, the
        // caller's ASSERT reports it.
        if (!server.start(certificate.certificatePem(), certificate.keyPem()))
            return false;
        server.route("/echo", &LocalHttpServer::echo);
        return true;
    }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const
    {
        return server.url(path, host);
    }

    // Members are destroyed in reverse order: the server goes first, then the certificate, then
    // the folder that holds its files.
    test::TempDir folder;
    test::SelfSignedCertificate certificate;
    LocalHttpServer server;
};

TEST_F(HttpClientTest, HttpsChecksTheServerCertificate)
{
    SecureEchoServer secure;
    ASSERT_TRUE(secure.start());
    const test::SelfSignedCertificate& certificate = secure.certificate;
    const test::TempDir& folder = secure.folder;

    // Without a pin, the self-signed certificate is refused.
    const HttpResult unpinned = fetch(secure.url("/echo"));
    EXPECT_FALSE(unpinned.succeed);
    EXPECT_EQ(unpinned.code, -1);
    EXPECT_FALSE(unpinned.error.empty());

    // With the certificate's DER file set as the pin, the same server is accepted.
    client()->setSSLVerification(certificate.derPath());
    EXPECT_EQ(client()->getSSLVerification(), certificate.derPath());
    const HttpResult pinned = fetch(secure.url("/echo"));
    EXPECT_TRUE(pinned.succeed) << pinned.error;
    EXPECT_EQ(pinned.code, 200);

    // The same server reached as localhost still fails with the pin set, so the host name is
    // checked as well.
    const HttpResult otherName = fetch(secure.url("/echo", "localhost"));
    EXPECT_FALSE(otherName.succeed);
    EXPECT_EQ(otherName.code, -1);

    // The pin is the only anchor, and a pin that cannot be read fails every transfer.
    {
        test::LogCapture log;
        client()->setSSLVerification(folder.file("absent.der"));
        // A pin path that cannot be read is logged as an error, with its name, as soon as it is
        // set.
        EXPECT_TRUE(log.contains("absent.der", engine::LogLevel::Error));
    }
    const HttpResult missingPin = fetch(m_server.url("/echo"));
    EXPECT_FALSE(missingPin.succeed);
    EXPECT_NE(missingPin.error.find("absent.der"), std::string::npos) << missingPin.error;

    // An empty path removes the pin, and the self-signed server is refused again.
    client()->setSSLVerification("");
    const HttpResult unpinnedAgain = fetch(secure.url("/echo"));
    EXPECT_FALSE(unpinnedAgain.succeed);
}

TEST_F(HttpClientTest, CookiesComeBackAndSurviveANewClient)
{
    m_server.route("/login",
                   [](const LocalHttpServer::Request&)
                   {
                       LocalHttpServer::Reply reply;
                       reply.headers = {{"Set-Cookie", "sid=abc123; Path=/"}};
                       reply.body = "welcome";
                       return reply;
                   });
    test::TempDir folder;
    const std::string jar = folder.file("cookies.txt");
    // The client reads the cookie jar from this path and writes it back there.
    client()->setCookieFilename(jar);

    EXPECT_TRUE(fetch(m_server.url("/login")).succeed);
    // Written as soon as a reply sets a cookie, not only when the client goes.
    EXPECT_NE(readFile(jar).find("\tsid\tabc123"), std::string::npos);
    EXPECT_TRUE(fetch(m_server.url("/echo")).succeed);
    // The stored cookie goes back on the next request to the same host.
    EXPECT_EQ(m_server.requests().back().header("Cookie"), "sid=abc123");

    HttpClient::destroyInstance();
    const std::string saved = readFile(jar);
    EXPECT_EQ(saved.rfind("# Netscape HTTP Cookie File", 0), 0u) << saved;
    // A jar line is tab-separated: domain, subdomain flag, path, secure flag, expiry (0 here,
    // since the cookie is set without one), name and value.
    EXPECT_NE(saved.find("127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc123"), std::string::npos) << saved;

    // A new client loads the saved jar, so the cookie is sent again.
    client()->setCookieFilename(jar);
    EXPECT_TRUE(fetch(m_server.url("/echo")).succeed);
    EXPECT_EQ(m_server.requests().back().header("Cookie"), "sid=abc123");

    // Set by 127.0.0.1, so not sent to another host name.
    EXPECT_TRUE(fetch(m_server.url("/echo", "localhost")).succeed);
    EXPECT_FALSE(m_server.requests().back().hasHeader("Cookie"));
    HttpClient::destroyInstance(); // writes the jar while its folder is still there
}

TEST_F(HttpClientTest, TheJarKeepsOneCookiePerSiteAndRefusesOnesForOtherSites)
{
    m_server.route("/login",
                   [](const LocalHttpServer::Request&)
                   {
                       LocalHttpServer::Reply reply;
                       // One reply sets three cookies: one for another domain, then two for this
                       // host.
                       reply.headers = {{"Set-Cookie", "theirs=1; Domain=maker.example; Path=/"},
                                        {"Set-Cookie", "first=1; Path=/"},
                                        {"Set-Cookie", "sid=abc123; Path=/"}};
                       return reply;
                   });
    test::TempDir folder;
    const std::string jar = folder.file("cookies.txt");
    client()->setCookieFilename(jar);
    EXPECT_TRUE(fetch(m_server.url("/login")).succeed);
    // A page that names another site in its address still gets only its own cookie.
    EXPECT_TRUE(fetch(m_server.url("/echo?next=maker.example")).succeed);
    EXPECT_EQ(m_server.requests().back().header("Cookie"), "sid=abc123");
    HttpClient::destroyInstance();
    const std::string saved = readFile(jar);
    // The cookie for the other domain is never stored.
    EXPECT_EQ(saved.find("maker.example"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\tfirst\t"), std::string::npos) << "one cookie per domain, the last set\n" << saved;
    EXPECT_NE(saved.find("127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc123\n"), std::string::npos) << saved;
}

TEST_F(HttpClientTest, WithoutACookieFileNoCookieIsKept)
{
    m_server.route("/login",
                   [](const LocalHttpServer::Request&)
                   {
                       LocalHttpServer::Reply reply;
                       reply.headers = {{"Set-Cookie", "sid=abc123; Path=/"}};
                       return reply;
                   });
    // With no jar path set, the cookie from /login is not sent on the next request.
    EXPECT_TRUE(fetch(m_server.url("/login")).succeed);
    EXPECT_TRUE(fetch(m_server.url("/echo")).succeed);
    EXPECT_FALSE(m_server.requests().back().hasHeader("Cookie"));
}

// A process that ends while HTTPS transfers go on: OpenSSL frees its locks in an exit handler of its own,
// and the worker must not be in or start a transfer after that.
TEST_F(HttpClientTest, ExitDuringHttpsTransfersIsClean)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SecureEchoServer secure;
    ASSERT_TRUE(secure.start());
    client()->setSSLVerification(secure.certificate.derPath());
    // One HTTPS fetch must succeed with the pin before the exit is tried.
    ASSERT_TRUE(fetch(secure.url("/echo")).succeed);
    // In the child, 200 requests are queued. Exit comes once four have reached the server or 20 s
    // have passed, and it must return code 0.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 200; ++i)
            {
                auto request = engine::RefPtr<HttpRequest>::adopt(new HttpRequest());
                request->setRequestType(HttpRequest::Type::GET);
                request->setUrl(secure.url("/echo"));
                client()->send(request.get());
            }
            // Some are under way; most wait in the queue.
            secure.server.waitForRequests(4, std::chrono::seconds(20));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A cookie past what browsers keep, from the file or from a server, is refused with one line; the other
// cookies still go, and the requests to its site neither stall nor carry it.
TEST_F(HttpClientTest, OverLongCookiesAreRefusedAndTheJarKeepsWorking)
{
    const std::string huge(1 << 20, 'v');
    const std::string overLimit(HttpCookie::kMaxCookieBytes, 'w'); // with its name, just over
    m_server.route("/long",
                   [overLimit](const LocalHttpServer::Request&)
                   {
                       LocalHttpServer::Reply reply;
                       reply.headers = {{"Set-Cookie", "big=" + overLimit + "; Path=/"}};
                       return reply;
                   });
    test::TempDir folder;
    const std::string jar = folder.file("cookies.txt");
    {
        std::ofstream out(jar, std::ios::binary);
        out << "127.0.0.1\tFALSE\t/\tFALSE\t0\thuge\t" << huge << "\n"
            << "localhost\tFALSE\t/\tFALSE\t0\tsid\tkept\n";
    }
    client()->setConnectTimeout(60); // a stalled request would outlast the frames the fixture waits
    client()->setCookieFilename(jar);
    test::LogCapture log;

    const HttpResult plain = fetch(m_server.url("/echo"));
    EXPECT_TRUE(plain.succeed) << plain.error;
    EXPECT_FALSE(m_server.requests().back().hasHeader("Cookie"));
    EXPECT_EQ(log.count("HttpCookie: refused a cookie"), 1u);
    EXPECT_TRUE(fetch(m_server.url("/echo", "localhost")).succeed);
    // The localhost cookie from the same file is still sent.
    EXPECT_EQ(m_server.requests().back().header("Cookie"), "sid=kept");

    // libcurl may drop this one before the jar sees it (the jar's own check has a test of its own).
    const HttpResult setByServer = fetch(m_server.url("/long", "localhost"));
    EXPECT_TRUE(setByServer.succeed) << setByServer.error;
    EXPECT_TRUE(fetch(m_server.url("/echo", "localhost")).succeed);
    // Whether or not big was stored, only sid=kept goes to localhost.
    EXPECT_EQ(m_server.requests().back().header("Cookie"), "sid=kept");

    HttpClient::destroyInstance();
    const std::string saved = readFile(jar);
    // The written jar stays under 1 KiB, so neither long cookie was saved.
    EXPECT_LT(saved.size(), 1024u) << "the long cookies are not written back";
    EXPECT_NE(saved.find("localhost\tFALSE\t/\tFALSE\t0\tsid\tkept\n"), std::string::npos) << saved;
}

// A page that never ends holds the only worker until it is cancelled: then it ends within about a second,
// a request cancelled while queued never goes out, and the request after them is served.
TEST_F(HttpClientTest, CancelEndsATransferThatNeverEndsAndTheNextRequestGoes)
{
    test::TricklingServer trickling;
    // A 60 s idle limit leaves only the cancel to end the endless transfer within the test.
    client()->setConnectTimeout(60);
    HttpResult endless;
    HttpResult queued;
    HttpResult next;
    auto endlessRequest = makeRequest(HttpRequest::Type::GET, trickling.url(), &endless);
    auto queuedRequest = makeRequest(HttpRequest::Type::GET, m_server.url("/echo"), &queued);
    auto nextRequest = makeRequest(HttpRequest::Type::GET, m_server.url("/echo"), &next);
    client()->send(endlessRequest.get());
    client()->send(queuedRequest.get());
    client()->send(nextRequest.get());
    // Three bytes from the trickling server show that the endless transfer is under way on the
    // worker.
    ASSERT_TRUE(trickling.waitForBytes(3, std::chrono::seconds(20)));
    // The queued request is cancelled while it waits behind the running one.
    queuedRequest->cancel();
    endlessRequest->cancel();

    // Far beyond the second a cancel takes, far below the idle limit of 60 s.
    EXPECT_TRUE(HttpClient::waitUntilIdle(20.0));
    EXPECT_TRUE(trickling.waitForHangUp(std::chrono::seconds(20)));
    ASSERT_TRUE(runFramesUntil([&] { return endless.called && queued.called && next.called; }));
    EXPECT_FALSE(endless.succeed);
    // Both cancelled requests still get their callbacks, with the same error text and no body.
    EXPECT_EQ(endless.error, "HTTP: transfer cancelled");
    EXPECT_TRUE(endless.body.empty());
    EXPECT_FALSE(queued.succeed);
    EXPECT_EQ(queued.error, "HTTP: transfer cancelled");
    EXPECT_TRUE(next.succeed) << next.error;
    // Only the third request reached the local server.
    EXPECT_EQ(m_server.requests().size(), 1u) << "the cancelled request never went out";
}

// A host-name look-up that takes long (a name server that does not answer) holds the only worker: a cancel and
// the client's end must both end it at once, not when the look-up gives up, and the requests after it go.
TEST_F(HttpClientTest, CancelAndTheClientsEndDoNotWaitForAHostNameLookUp)
{
    using test::HeldNameLookup;
    ASSERT_TRUE(HeldNameLookup::isInstalled()) << "the look-up would reach the system's resolver";
    const std::string heldUrl = std::string("http://") + HeldNameLookup::host() + "/";
    // The guard below releases the held look-ups however the test ends.
    HeldNameLookup::hold();
    struct ReleaseAtEnd
    {
        ~ReleaseAtEnd() { HeldNameLookup::release(); }
    } releaseAtEnd;

    HttpResult held;
    HttpResult next;
    auto heldRequest = makeRequest(HttpRequest::Type::GET, heldUrl, &held);
    auto nextRequest = makeRequest(HttpRequest::Type::GET, m_server.url("/echo"), &next);
    client()->send(heldRequest.get());
    client()->send(nextRequest.get());
    // The first request now waits in its look-up on the worker, with the second queued behind it.
    ASSERT_TRUE(HeldNameLookup::waitForHeldLookups(1, test::kGenerousWait));
    heldRequest->cancel();
    const bool answered = runFramesUntil([&] { return held.called && next.called; });
    EXPECT_EQ(HeldNameLookup::heldLookups(), 1) << "answered while the look-up still waits";
    // The cancel freed the worker: both callbacks ran, and the request behind the held one was
    // served.
    EXPECT_TRUE(answered);
    EXPECT_FALSE(held.succeed);
    EXPECT_EQ(held.error, "HTTP: transfer cancelled");
    EXPECT_TRUE(next.succeed) << next.error;

    HttpResult ending;
    auto endingRequest = makeRequest(HttpRequest::Type::GET, heldUrl, &ending);
    client()->send(endingRequest.get());
    ASSERT_TRUE(HeldNameLookup::waitForHeldLookups(2, test::kGenerousWait));
    // Destroying the client must return while the second look-up is still held.
    HttpClient::destroyInstance();
    EXPECT_EQ(HeldNameLookup::heldLookups(), 2) << "the client ended while the look-up still waits";
    EXPECT_FALSE(ending.called) << "no callback of an ended client";
}
