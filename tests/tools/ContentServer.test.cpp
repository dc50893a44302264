/*
 * Runs the content server as a separate process over a temporary content folder and checks it with
 * real libcurl requests. The record route needs both application headers and returns record.json
 * wrapped in a results array, with relative file URLs made absolute. /files/ serves plain files
 * from the root only, and a faults file read on every request can change the status, headers and
 * body, or delay, trickle and cut the reply. Further tests cover HTTPS with a self-signed
 * certificate, the per-request log, option errors and an optional pages folder.
 */
#include "tools/content-server/ContentServer.h"

#include "engine/json/Json.h"

#include "support/ContentServerProcess.h"
#include "support/Eventually.h"
#include "support/SelfSignedCertificate.h"
#include "support/TempDir.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace
{

const std::string kIdHeader = "X-Parse-Application-Id: test-app-id";
const std::string kKeyHeader = "X-Parse-REST-API-Key: test-rest-key";
// Binary on purpose: a NUL and bytes past 0x7F must come through untouched.
const std::string kImage = std::string("\x89PNG\r\n\x1a\n\0\xff\x10", 11);

// code records how the transfer itself ended, so a cut connection can be told apart from an HTTP
// error status.
struct Fetched
{
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::string contentType;
    double seconds = 0.0;
};

// libcurl write callback. Returning anything other than size * count makes libcurl abort the
// transfer, so all bytes are appended and the full count is returned.
size_t collect(char* data, size_t size, size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

Fetched fetch(const std::string& url, const std::vector<std::string>& headers = {}, const std::string& caFile = "")
{
    Fetched fetched;
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    for (const std::string& header : headers)
        list = curl_slist_append(list, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetched.body);
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L); // send "/../" as it is
    // Requests go straight to the local server even when proxy environment variables are set.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    // Bounds each request, so a server that stops answering fails the test instead of hanging it.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(test::kGenerousWait.count()));
    if (!caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    fetched.code = curl_easy_perform(curl);
    // The status stays 0 if no response arrived, and the content type is copied only when the
    // server sent one.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetched.status);
    char* type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        fetched.contentType = type;
    curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME, &fetched.seconds);
    // The header list must outlive curl_easy_perform, so it is freed only after the transfer.
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return fetched;
}

void writeFile(const std::string& path, const std::string& content)
{
    // Binary mode keeps the bytes exact, including the NUL in kImage. Truncation lets a test
    // overwrite the faults file between requests.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

/// The "url" of member `key` of the first result, or "".
std::string urlOf(engine::Json* reply, const char* key)
{
    // Each lookup gives null when something is missing, so a reply without results, a record or
    // the member yields "" rather than a crash.
    engine::Json* results = engine::Json_getItem(reply, "results");
    engine::Json* record = results ? results->child : nullptr;
    engine::Json* file = record ? engine::Json_getItem(record, key) : nullptr;
    return file ? engine::Json_getString(file, "url", "") : "";
}

class ContentServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A subfolder holding a file the server must never return, to show that /files/ does not
        // reach into folders.
        mkdir(content.file("sub").c_str(), 0755);
        // The record mixes a relative URL, a root-relative URL, a URL with its own scheme, a plain
        // field whose value is "url", and an array whose url is a number, so every rewrite rule
        // shows up in one reply.
        writeFile(content.file("record.json"),
                  R"({"objectId": "abc", "version": "2.0", "yoyaku": 500, "note": "url",
  "plist": {"__type": "File", "name": "t.plist", "url": "files/TrevanidInfo.plist"},
  "itemicon_image_sd": {"url" : "/files/ItemIcon_ItemSheet.png"},
  "elsewhere": {"url": "http://example.invalid/a.plist"},
  "nested": [{"url": 5}, "files/untouched"]})");
        writeFile(content.file("TrevanidInfo.plist"), "<plist>creatures</plist>");
        writeFile(content.file("ItemIcon_ItemSheet.png"), kImage);
        writeFile(content.file("sub/secret.plist"), "not served");
        // The faults file sits in the work folder rather than the content root, and it is not
        // created here; the tests that start without writing it expect normal replies.
        options.root = content.path();
        options.workFolder = work.path();
        options.faultsFile = work.file("faults.json");
    }

    bool start() { return server.start(options); }

    test::TempDir content;
    test::TempDir work;
    test::ContentServerProcess::Options options;
    test::ContentServerProcess server;
};

TEST_F(ContentServerTest, RecordNeedsTheApplicationIdAndKey)
{
    ASSERT_TRUE(start()) << server.error();
    struct Case
    {
        std::vector<std::string> headers;
        long status;
    };
    // Both headers must be present and exact. A key off by one letter or another application id
    // gives 401, while an extra Content-Type header makes no difference.
    const Case cases[] = {
        {{}, 401},
        {{kIdHeader}, 401},
        {{kIdHeader, "X-Parse-REST-API-Key: test-rest-kez"}, 401},
        {{"X-Parse-Application-Id: other", kKeyHeader}, 401},
        {{kIdHeader, kKeyHeader, "Content-Type: application/json"}, 200},
    };
    for (const Case& c : cases)
    {
        const Fetched fetched = fetch(server.url("/1/classes/Trevanid"), c.headers);
        EXPECT_EQ(fetched.code, CURLE_OK);
        EXPECT_EQ(fetched.status, c.status) << c.headers.size() << " headers";
    }

    const Fetched fetched = fetch(server.url("/1/classes/Trevanid"), {kIdHeader, kKeyHeader});
    EXPECT_EQ(fetched.contentType, "application/json");
    engine::Json* reply = engine::Json_parse(fetched.body.c_str());
    ASSERT_NE(reply, nullptr) << fetched.body;
    // Exactly one record comes back, with values such as "2.0", 500 and the "url" string kept as
    // they were.
    EXPECT_EQ(engine::Json_getItem(reply, "results")->size, 1);
    engine::Json* record = engine::Json_getItem(reply, "results")->child;
    EXPECT_STREQ(engine::Json_getString(record, "version", ""), "2.0");
    EXPECT_EQ(engine::Json_getItem(record, "yoyaku")->valueInt, 500);
    EXPECT_STREQ(engine::Json_getString(record, "note", ""), "url");
    EXPECT_EQ(urlOf(reply, "plist"), server.url("/files/TrevanidInfo.plist"));
    EXPECT_EQ(urlOf(reply, "itemicon_image_sd"), server.url("/files/ItemIcon_ItemSheet.png"));
    EXPECT_EQ(urlOf(reply, "elsewhere"), "http://example.invalid/a.plist");
    // The nested array is searched for byte for byte in the body, so the server must keep the
    // record's original spacing.
    EXPECT_NE(fetched.body.find(R"([{"url": 5}, "files/untouched"])"), std::string::npos) << fetched.body;
    engine::Json_dispose(reply);
}

TEST_F(ContentServerTest, FilesServePlainNamesOnly)
{
    ASSERT_TRUE(start()) << server.error();
    Fetched image = fetch(server.url("/files/ItemIcon_ItemSheet.png"));
    EXPECT_EQ(image.status, 200);
    // The binary body must match byte for byte, and the content type follows the .png extension.
    EXPECT_EQ(image.body, kImage);
    EXPECT_EQ(image.contentType, "image/png");
    EXPECT_EQ(fetch(server.url("/files/TrevanidInfo.plist")).body, "<plist>creatures</plist>");

    // Every path here must give 404 without leaking the subfolder file. The list covers empty and
    // dot names, climbing out, subfolders written with a slash or %2F, encoded dots, a folder
    // itself, a missing file, the record outside /files/, and an unknown class even with valid
    // headers.
    for (const char* path : {"/files/", "/files/.", "/files/..", "/files/../record.json", "/files/sub/secret.plist",
                             "/files/sub%2Fsecret.plist", "/files/%2E%2E", "/files/sub", "/files/missing.plist",
                             "/record.json", "/1/classes/Other"})
    {
        const Fetched fetched = fetch(server.url(path), {kIdHeader, kKeyHeader});
        EXPECT_EQ(fetched.status, 404) << path;
        EXPECT_EQ(fetched.body.find("not served"), std::string::npos) << path;
    }
}

TEST_F(ContentServerTest, FaultsFileIsReadForEveryRequest)
{
    ASSERT_TRUE(start()) << server.error();
    const std::string file = server.url("/files/TrevanidInfo.plist");
    // The faults file is written after the server started, which shows it is read per request; a
    // fault's status, headers and body replace the real reply.
    writeFile(options.faultsFile, R"({"/files/TrevanidInfo.plist": {"status": 404,
        "headers": {"Content-Type": "text/html", "X-Extra": "1"}, "body": "<html>gone</html>"}})");
    Fetched fetched = fetch(file);
    EXPECT_EQ(fetched.status, 404);
    EXPECT_EQ(fetched.body, "<html>gone</html>");
    EXPECT_EQ(fetched.contentType, "text/html");

    // Another path's fault leaves this one alone; the record's body can be anything.
    writeFile(options.faultsFile, R"({"/1/classes/Trevanid": {"body": "{\"results\": []}"}})");
    EXPECT_EQ(fetch(file).status, 200);
    EXPECT_EQ(fetch(server.url("/1/classes/Trevanid"), {kIdHeader, kKeyHeader}).body, R"({"results": []})");

    // short_body 7 sends only the first seven bytes and then ends the transfer, so curl reports a
    // partial file and the body is "<plist>".
    writeFile(options.faultsFile, R"({"/files/TrevanidInfo.plist": {"short_body": 7}})");
    fetched = fetch(file);
    EXPECT_EQ(fetched.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(fetched.body, "<plist>");

    // delay_ms 300 holds the reply back, so the total time is at least 0.3 s while the status
    // stays 200.
    writeFile(options.faultsFile, R"({"/files/TrevanidInfo.plist": {"delay_ms": 300}})");
    fetched = fetch(file);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_GE(fetched.seconds, 0.3);

    // trickle_ms sends the body slowly, and the whole body still arrives.
    writeFile(options.faultsFile, R"({"/files/TrevanidInfo.plist": {"body": "<plist/>", "trickle_ms": 20}})");
    fetched = fetch(file);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, "<plist/>");

    // A broken faults file is reported and ignored.
    writeFile(options.faultsFile, "{not json");
    EXPECT_EQ(fetch(file).status, 200);
    // The log must contain a line saying the faults file is not a JSON object.
    const std::vector<std::string> lines = server.logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line)
                            { return line.find("not a JSON object") != std::string::npos; }));
}

TEST_F(ContentServerTest, HttpsWithItsOwnCertificate)
{
    test::SelfSignedCertificate certificate;
    ASSERT_TRUE(certificate.make(work.path())) << certificate.error();
    options.tlsCertificateFile = work.file("server.pem");
    options.tlsKeyFile = work.file("server.key");
    ASSERT_TRUE(start()) << server.error();
    ASSERT_EQ(server.url("").rfind("https://", 0), 0u);

    const Fetched fetched =
        fetch(server.url("/1/classes/Trevanid"), {kIdHeader, kKeyHeader}, options.tlsCertificateFile);
    ASSERT_EQ(fetched.code, CURLE_OK) << curl_easy_strerror(fetched.code);
    engine::Json* reply = engine::Json_parse(fetched.body.c_str());
    ASSERT_NE(reply, nullptr);
    const std::string plist = urlOf(reply, "plist");
    engine::Json_dispose(reply);
    EXPECT_EQ(plist, server.url("/files/TrevanidInfo.plist"));
    // The rewritten plist URL is fetched exactly as returned, which shows it points at the HTTPS
    // server.
    EXPECT_EQ(fetch(plist, {}, options.tlsCertificateFile).body, "<plist>creatures</plist>");
    // Without the certificate the client does not trust it.
    EXPECT_EQ(fetch(server.url("/files/TrevanidInfo.plist")).code, CURLE_PEER_FAILED_VERIFICATION);
}

TEST_F(ContentServerTest, LogsOneLinePerRequestWithoutTheKeys)
{
    ASSERT_TRUE(start()) << server.error();
    // Four requests: an authorised record, a record without headers, a file, and a path with an
    // encoded newline.
    fetch(server.url("/1/classes/Trevanid"), {kIdHeader, kKeyHeader});
    fetch(server.url("/1/classes/Trevanid"));
    fetch(server.url("/files/ItemIcon_ItemSheet.png"));
    fetch(server.url("/files/bad%0Aline"));
    // The server is stopped, with exit code 0 expected, before its log is read.
    EXPECT_EQ(server.stop(), 0);

    std::vector<std::string> requests;
    for (const std::string& line : server.logLines())
    {
        EXPECT_EQ(line.find("test-rest-key"), std::string::npos) << line;
        EXPECT_EQ(line.find("test-app-id"), std::string::npos) << line;
        // Only lines starting "content-server: GET " count as request lines, and no line of any
        // kind may contain either header value.
        if (line.rfind("content-server: GET ", 0) == 0)
            requests.push_back(line);
    }
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].rfind("content-server: GET /1/classes/Trevanid 200 ", 0), 0u) << requests[0];
    EXPECT_NE(requests[1].find(" 401 "), std::string::npos);
    // The logged size is the body length; kImage holds 11 bytes.
    EXPECT_EQ(requests[2], "content-server: GET /files/ItemIcon_ItemSheet.png 200 11 bytes");
    // The encoded newline must not split the log line, so each request stays on one line.
    EXPECT_EQ(requests[3].find('\n'), std::string::npos);
}

TEST_F(ContentServerTest, BadOptionsExitWithAReason)
{
    const std::string log = work.file("options.log");
    // Exit code 2 marks bad options: a root without the application id and key, port 70000 beyond
    // the 16-bit port range, an unknown option, and a certificate given without a key.
    EXPECT_EQ(test::ContentServerProcess::runToExit({"--root", content.path()}, log), 2);
    EXPECT_EQ(test::ContentServerProcess::runToExit(
                  {"--root", content.path(), "--app-id", "a", "--rest-key", "k", "--port", "70000"}, log),
              2);
    EXPECT_EQ(test::ContentServerProcess::runToExit({"--bogus", "1"}, log), 2);
    EXPECT_EQ(
        test::ContentServerProcess::runToExit(
            {"--root", content.path(), "--app-id", "a", "--rest-key", "k", "--tls-cert", work.file("server.pem")}, log),
        2);
    // A root folder that does not exist makes start() fail.
    options.root = content.file("missing/");
    EXPECT_FALSE(start());
}

} // namespace

TEST_F(ContentServerTest, PagesServeTheFilesOfThePagesFolderOnly)
{
    test::TempDir pages;
    mkdir(pages.file("apps").c_str(), 0755);
    mkdir(pages.file(".hidden").c_str(), 0755);
    writeFile(pages.file("index.html"), "<p>home</p>");
    writeFile(pages.file("apps/index.html"), "<p>apps</p>");
    writeFile(pages.file("apps/list.txt"), "a list");
    writeFile(pages.file(".hidden/index.html"), "not served");
    writeFile(pages.file(".secret"), "not served");
    // Pages come from their own folder, separate from the content root.
    options.pagesRoot = pages.path();
    ASSERT_TRUE(start()) << server.error();
    struct Case
    {
        const char* path;
        const char* body;
        const char* type;
    };
    // A folder path ending in a slash serves that folder's index.html, the query string is
    // ignored, and the content type follows the extension with a UTF-8 charset.
    for (const Case& c : {Case{"/", "<p>home</p>", "text/html; charset=utf-8"},
                          Case{"/apps/?appid=7", "<p>apps</p>", "text/html; charset=utf-8"},
                          Case{"/apps/index.html", "<p>apps</p>", "text/html; charset=utf-8"},
                          Case{"/apps/list.txt", "a list", "text/plain; charset=utf-8"}})
    {
        const Fetched fetched = fetch(server.url(c.path));
        EXPECT_EQ(fetched.status, 200) << c.path;
        EXPECT_EQ(fetched.body, c.body) << c.path;
        EXPECT_EQ(fetched.contentType, c.type) << c.path;
    }
    // The content folder's own files stay where they are served.
    EXPECT_EQ(fetch(server.url("/files/TrevanidInfo.plist")).body, "<plist>creatures</plist>");
    // 404 for a folder without its trailing slash, a missing page, any path containing .. whether
    // plain or encoded, a doubled slash, dot-named folders and files, and files of the content
    // root. None of these may return the hidden files or the record.
    for (const char* path : {"/apps", "/missing.html", "/../record.json", "/apps/../index.html", "/apps//index.html",
                             "/.hidden/", "/.secret", "/%2E%2E/record.json", "/record.json"})
    {
        const Fetched fetched = fetch(server.url(path));
        EXPECT_EQ(fetched.status, 404) << path;
        EXPECT_EQ(fetched.body.find("not served"), std::string::npos) << path;
        EXPECT_EQ(fetched.body.find("objectId"), std::string::npos) << path;
    }
}
