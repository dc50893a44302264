/*
 * Tests RecommendManagement in three areas: how it parses the recommended-apps document, how it
 * downloads that document over HTTPS, and how it saves data under the writable folder. The fixture
 * makes a self-signed certificate and starts a local HTTPS server with it. It has HttpClient trust
 * that certificate and run on the director's scheduler, and it points the document address at the
 * server. fetch then starts one request and alternates waiting on the network with frames until
 * the callback answers, so the network tests read like synchronous calls.
 */
#include "game/screens/web/RecommendManagement.h"

#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/network/HttpClient.h"

#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/SelfSignedCertificate.h"
#include "tests/game/screens/DialogFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Maps each parsed entry to its appstoreId string, or "(none)" when the key is absent, so one
// vector comparison checks both which entries survive and their order.
std::vector<std::string> ids(const engine::ValueVector& apps)
{
    std::vector<std::string> out;
    for (const engine::Value& app : apps)
    {
        const engine::ValueMap& fields = app.asValueMap();
        auto id = fields.find("appstoreId");
        out.push_back(id == fields.end() ? "(none)" : id->second.asString());
    }
    return out;
}

TEST(RecommendManagementDocument, KeepsEntriesWithAStoreIdInOrder)
{
    struct Case
    {
        const char* document;
        bool parsed;
        std::vector<std::string> ids;
    };
    // In the first row the entry with an empty id is dropped, leaving "123" and "456". In the
    // third, 7 and "text" are dropped while the object without an id stays as "(none)". A numeric
    // id stays as an entry with no string id. A non-array appliInfo, a missing key, a top-level
    // array, non-JSON and an empty string all fail and leave apps empty.
    const Case cases[] = {
        {R"({"appliInfo":[{"appstoreId":""},{"appstoreId":"123"},{"appstoreId":"456"}]})", true, {"123", "456"}},
        {R"({"appliInfo":[]})", true, {}},
        {R"({"appliInfo":[{"appName":"no id"},7,"text",{"appstoreId":"9","img":"a.png"}]})", true, {"(none)", "9"}},
        {R"({"appliInfo":[{"appstoreId":12}]})", true, {"(none)"}},
        {R"({"appliInfo":{"appstoreId":"1"}})", false, {}},
        {R"({"other":[]})", false, {}},
        {R"([{"appstoreId":"1"}])", false, {}},
        {"not json", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.document);
        // A fresh capture per case makes problems() hold only what this parse logged.
        test::LogCapture log;
        engine::ValueVector apps;
        EXPECT_EQ(RecommendManagement::parseDocument(c.document, apps), c.parsed);
        EXPECT_EQ(ids(apps), c.ids);
        // Success logs no problem and every failure logs at least one.
        EXPECT_EQ(log.problems().empty(), c.parsed);
    }
    // Fields other than the id are kept on the entry with their values unchanged.
    engine::ValueVector apps;
    ASSERT_TRUE(RecommendManagement::parseDocument(
        R"({"appliInfo":[{"appstoreId":"5","appName":"Fish","Description":"Swim","img":"fish.png"}]})", apps));
    const engine::ValueMap& app = apps.at(0).asValueMap();
    EXPECT_EQ(app.at("appName").asString(), "Fish");
    EXPECT_EQ(app.at("Description").asString(), "Swim");
    EXPECT_EQ(app.at("img").asString(), "fish.png");
}

class RecommendManagementTest : public test::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Stops here if the base fixture failed, so no server or certificate is set up on a broken
        // dialog.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(certificate.make(dir.path())) << certificate.error();
        ASSERT_TRUE(server.start(certificate.certificatePem(), certificate.keyPem()));
        // Responses are delivered through the director's scheduler, which is why fetch must call
        // frame() to see an answer.
        engine::network::HttpClient::setScheduler(director->getScheduler());
        engine::network::HttpClient::getInstance()->setSSLVerification(certificate.derPath());
        // Sends the manager's document request to the local server rather than a real address.
        platform.addresses["recommendAppsDocumentUrl"] = server.url("/recomendApps/dv_service.json");
    }
    void TearDown() override
    {
        engine::network::HttpClient::destroyInstance();
        engine::network::HttpClient::setScheduler(nullptr);
        server.stop();
        DialogTest::TearDown();
    }

    void serve(int status, const std::string& body)
    {
        // The route is set again by every call, so each case in a loop gets its own status and
        // body.
        server.route("/recomendApps/dv_service.json",
                     [status, body](const test::LocalHttpServer::Request&)
                     {
                         test::LocalHttpServer::Reply reply;
                         reply.status = status;
                         reply.body = body;
                         return reply;
                     });
    }

    /// The list the manager answers with, or nullopt for null; fails when no answer comes.
    std::optional<engine::ValueVector> fetch()
    {
        bool answered = false;
        std::optional<engine::ValueVector> result;
        engine::RefPtr<RecommendManagement> management(RecommendManagement::create());
        management->recommendAppArr(
            [&](const engine::ValueVector* apps)
            {
                answered = true;
                if (apps)
                    result = *apps;
            });
        // The callback must not run inside recommendAppArr itself.
        EXPECT_FALSE(answered) << "answers only later";
        // Up to 600 rounds, each waiting up to 5 seconds for transfers and then running one frame
        // to deliver callbacks; the loop ends as soon as an answer arrives.
        for (int i = 0; i < 600 && !answered; ++i)
        {
            engine::network::HttpClient::waitUntilIdle(5.0);
            frame();
        }
        EXPECT_TRUE(answered);
        return result;
    }

    test::SelfSignedCertificate certificate;
    test::LocalHttpServer server;
};

TEST_F(RecommendManagementTest, DownloadsTheDocumentOverHttps)
{
    serve(200, R"({"appliInfo":[{"appstoreId":""},{"appstoreId":"123"},{"appstoreId":"456"}]})");
    const std::optional<engine::ValueVector> apps = fetch();
    ASSERT_TRUE(apps.has_value());
    EXPECT_EQ(ids(*apps), (std::vector<std::string>{"123", "456"}));
    // Exactly one GET reaches the server per fetch.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
}

TEST_F(RecommendManagementTest, AnyFailureAnswersNull)
{
    struct Case
    {
        const char* what;
        int status;
        const char* body;
        bool plainAddress;
        bool warns;
    };
    // A 404 answers null without a warning. An HTML body under 200 warns. A plain http address
    // warns and sends nothing to the server, so its request count stays the same.
    const Case cases[] = {
        {"not found", 404, "{}", false, false},
        {"bad document", 200, "<html>", false, true},
        {"plain http address", 200, R"({"appliInfo":[]})", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        serve(c.status, c.body);
        if (c.plainAddress)
            platform.addresses["recommendAppsDocumentUrl"] = "http://127.0.0.1:1/recomendApps/dv_service.json";
        const size_t before = server.requests().size();
        test::LogCapture log;
        EXPECT_FALSE(fetch().has_value());
        EXPECT_EQ(!log.problems().empty(), c.warns);
        EXPECT_EQ(server.requests().size(), before + (c.plainAddress ? 0 : 1));
    }
}

TEST_F(RecommendManagementTest, MakesItsFolderAndSavesAtomicallyInTheDataFolder)
{
    engine::RefPtr<RecommendManagement> management(RecommendManagement::create());
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Creating the manager is enough to make Library/App/ under the writable path.
    EXPECT_TRUE(files->isDirectoryExist(files->getWritablePath() + "Library/App/"));
    // filePath appends the name directly to the writable path.
    EXPECT_EQ(management->filePath("list.json"), files->getWritablePath() + "list.json");
    EXPECT_TRUE(management->getAppArr().empty());

    engine::Data data;
    const std::string bytes = "{\"appliInfo\":[]}";
    data.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<ssize_t>(bytes.size()));
    management->setFileName("Library/App/list.json");
    test::LogCapture log;
    // The saved file holds exactly the given bytes and nothing is logged.
    ASSERT_TRUE(management->saveData(data));
    std::ifstream in(management->filePath("Library/App/list.json"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    EXPECT_TRUE(log.problems().empty());
}

TEST_F(RecommendManagementTest, AFailedSaveIsLogged)
{
    engine::RefPtr<RecommendManagement> management(RecommendManagement::create());
    engine::Data data;
    const std::string bytes = "{}";
    data.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<ssize_t>(bytes.size()));
    struct Case
    {
        const char* fileName;
        const char* logged;
    };
    // Each failure logs a warning naming the bad file name, or "no file name" when it is empty,
    // and every such warning also mentions RecommendManagement.
    const Case cases[] = {
        {"", "no file name"},
        {"No/Such/Folder/list.json", "No/Such/Folder/list.json"},
        {"Library/App/", "Library/App/"}, // a folder, not a file
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fileName);
        management->setFileName(c.fileName);
        test::LogCapture log;
        EXPECT_FALSE(management->saveData(data));
        EXPECT_TRUE(log.contains(c.logged, engine::LogLevel::Warning));
        EXPECT_TRUE(log.contains("RecommendManagement", engine::LogLevel::Warning));
    }
}

} // namespace
