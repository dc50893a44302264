/*
 * Drives the content sync against a local content server that the fixture starts. The server
 * serves a record and the content files, and the faults file makes chosen paths answer with other
 * statuses, bodies, headers or short bodies. The tests check which of the seven tables land at
 * ParseScene::filePath, whether GameSettings keeps the version and yoyaku point, and how many file
 * requests reach the server. The URL test checks that only https, or http to a loopback host, is
 * accepted. A refused file leaves the earlier file in place and the version unsaved.
 */
#include "game/screens/ParseScene.h"

#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/ItemInfoDM.h"

#include "ContentSyncFixture.h"
#include "support/LogCapture.h"
#include "support/SelfSignedCertificate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

// kTables and kExtensions are parallel arrays indexed by the file flag. Flags 3 and 4 share the
// ItemIcon_ItemSheet table and differ only in the plist and png extension.
const char* const kTables[] = {"TrevanidInfo",       "TrevanidLastInfo", "TrevanidItem", "ItemIcon_ItemSheet",
                               "ItemIcon_ItemSheet", "ItemList",         "AquariumInfo"};
const char* const kExtensions[] = {"plist", "plist", "plist", "plist", "png", "plist", "plist"};

} // namespace

class ParseSceneTest : public test::ContentSyncFixture
{
protected:
    // Builds the served name as bundle.table.extension. With hd, only flags 3 and 4 take the -hd
    // suffix; for example, flag 4 gives bundle.ItemIcon_ItemSheet-hd.png.
    std::string servedName(int flag, bool hd = false) const
    {
        const std::string table = std::string(kTables[flag]) + (hd && (flag == 3 || flag == 4) ? "-hd" : "");
        return GSUtil::getInstance()->getBundleIdentifier() + "." + table + "." + kExtensions[flag];
    }
    // An installed file must be non-empty and byte-identical to the file served for that flag.
    void expectInstalled(int flag, bool hd = false)
    {
        const std::string written = test::readBytes(ParseScene::filePath(flag));
        EXPECT_FALSE(written.empty()) << kTables[flag];
        EXPECT_EQ(written, test::readBytes(served(servedName(flag, hd)))) << kTables[flag];
    }
    /// Every content file as an earlier sync left it: "old" bytes that the data check would refuse.
    void writeEarlierFiles()
    {
        // Each flag gets its own text, "old 0" to "old 6", so a kept file cannot be mistaken for
        // another flag's file.
        for (int flag = 0; flag < ParseScene::kFileCount; ++flag)
            test::writeBytes(ParseScene::filePath(flag), "old " + std::to_string(flag));
    }
    // Replaces the record the server answers to the version query.
    void writeRecord(const std::string& record) { test::writeBytes(served("record.json"), record); }
};

TEST_F(ParseSceneTest, FirstStartDownloadsAllSevenFilesAndSavesTheVersion)
{
    std::string record = test::readBytes(served("record.json"));
    // 11 is the length of the matched text "yoyaku": 0, so the stock yoyaku 0 becomes 500. Seven
    // requests means one per flag, and version "1" is saved only after all seven are installed.
    record.replace(record.find("\"yoyaku\": 0"), 11, "\"yoyaku\": 500");
    writeRecord(record);
    ASSERT_TRUE(startServer()) << server.error();
    ASSERT_TRUE(runSync());
    for (int flag = 0; flag < ParseScene::kFileCount; ++flag)
        expectInstalled(flag);
    GameSettings* settings = GameSettings::getInstance();
    EXPECT_EQ(settings->getParseVersion(), "1");
    EXPECT_EQ(settings->getYoyakuPoint(), 500);
    EXPECT_EQ(fileRequests(), 7u);
}

TEST_F(ParseSceneTest, SameVersionInAnyCaseDownloadsNothing)
{
    std::string record = test::readBytes(served("record.json"));
    // 14 is the length of "version": "1". The record's Spring-B matches the saved spring-b
    // ignoring case, so nothing is requested or written.
    record.replace(record.find("\"version\": \"1\""), 14, "\"version\": \"Spring-B\"");
    writeRecord(record);
    GameSettings::getInstance()->setParseVersion("spring-b");
    ASSERT_TRUE(startServer()) << server.error();
    ASSERT_TRUE(runSync());
    EXPECT_EQ(fileRequests(), 0u);
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(ParseScene::filePath(0)));
}

TEST_F(ParseSceneTest, MissingKeysCountAsDone)
{
    const std::string bundle = GSUtil::getInstance()->getBundleIdentifier();
    // The record lists only the plist and itemList_plist keys. The absent keys are not requested
    // and do not stop version 2 from being saved, and the absent yoyaku leaves the point at 7.
    writeRecord("{\"version\": \"2\", \"plist\": {\"url\": \"files/" + bundle +
                ".TrevanidInfo.plist\"}, \"itemList_plist\": {\"url\": \"files/" + bundle + ".ItemList.plist\"}}");
    GameSettings::getInstance()->setYoyakuPoint(7);
    ASSERT_TRUE(startServer()) << server.error();
    ASSERT_TRUE(runSync());
    EXPECT_EQ(fileRequests(), 2u);
    expectInstalled(0);
    expectInstalled(5);
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(ParseScene::filePath(6)));
    EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), "2");
    EXPECT_EQ(GameSettings::getInstance()->getYoyakuPoint(), 7) << "no \"yoyaku\": unchanged";
}

TEST_F(ParseSceneTest, HighResolutionUsesTheHdKeysAndNames)
{
    // Content scale 2 selects the hd record keys and the -hd local names for the icon files. Back
    // at scale 1 the key reads sd again, and the non-hd path names a file that was never
    // downloaded.
    director->setContentScaleFactor(2.0f);
    ASSERT_TRUE(startServer()) << server.error();
    ASSERT_TRUE(runSync());
    EXPECT_NE(ParseScene::filePath(3).find(".ItemIcon_ItemSheet-hd.plist"), std::string::npos);
    EXPECT_EQ(ParseScene::recordKey(4), "itemicon_image_hd");
    expectInstalled(3, true);
    expectInstalled(4, true);
    director->setContentScaleFactor(1.0f);
    EXPECT_EQ(ParseScene::recordKey(4), "itemicon_image_sd");
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(ParseScene::filePath(3)));
}

// A download that is not a complete, usable 2xx body keeps the earlier file, and the version stays unsaved so
// the next start tries again; the other files are installed.
TEST_F(ParseSceneTest, BadDownloadsKeepTheEarlierFileAndTheVersion)
{
    const std::string bundle = GSUtil::getInstance()->getBundleIdentifier();
    const std::string itemList = "/files/" + bundle + ".ItemList.plist";
    // The padding is 20u << 20 = 20 971 520 spaces inside an otherwise well-formed plist, so the
    // file is just over 20 MiB.
    const std::string big = "big.plist";
    {
        std::ofstream out(served(big), std::ios::binary);
        out << "<?xml version=\"1.0\"?><plist><dict><key>arr</key><array>";
        out << std::string(20u << 20, ' ');
        out << "</array></dict></plist>";
    }
    struct Case
    {
        const char* name;
        std::string faults;
        std::string url; // empty: the served file
    };
    // Each case breaks only the ItemList download. It does this either through a fault on its
    // path, or by rewriting its record URL to a non-loopback http host or to the oversized file.
    const Case cases[] = {
        {"404 page", "{\"" + itemList + "\": {\"status\": 404, \"body\": \"<html>Not Found</html>\"}}", ""},
        {"HTML as a plist", "{\"" + itemList + "\": {\"body\": \"<html><body>sorry</body></html>\"}}", ""},
        {"short body", "{\"" + itemList + "\": {\"short_body\": 40}}", ""},
        {"http to another host", "{}", "http://example.invalid/ItemList.plist"},
        {"redirect to file",
         "{\"" + itemList + "\": {\"status\": 302, \"headers\": {\"Location\": \"file:///etc/passwd\"}}}", ""},
        {"20 MiB", "{}", "files/" + big},
        {"redirect to another host",
         "{\"" + itemList + "\": {\"status\": 302, \"headers\": {\"Location\": \"http://example.invalid/x\"}}}", ""},
    };
    const std::string original = test::readBytes(served("record.json"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        // Every case starts from the earlier files and version 0. ItemList keeping "old 5" and the
        // version staying "0" show the refusal, while the six other flags are replaced.
        writeEarlierFiles();
        GameSettings::getInstance()->setParseVersion("0");
        std::string record = original;
        if (!c.url.empty())
        {
            const std::string from = "files/" + bundle + ".ItemList.plist";
            record.replace(record.find(from), from.size(), c.url);
        }
        writeRecord(record);
        test::writeBytes(faultsFile(), c.faults);
        ASSERT_TRUE(startServer()) << server.error();
        ASSERT_TRUE(runSync());
        EXPECT_EQ(test::readBytes(ParseScene::filePath(5)), "old 5");
        for (int flag : {0, 1, 2, 3, 4, 6})
            expectInstalled(flag);
        EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), "0");
        EXPECT_TRUE(log.contains("ItemList")) << test::allLines(log);
        EXPECT_TRUE(log.contains("content version not saved")) << test::allLines(log);
        // Stopping the server lets the next case start it again with its own record and faults.
        server.stop();
    }
}

TEST_F(ParseSceneTest, RedirectToTheServerItselfIsFollowed)
{
    const std::string bundle = GSUtil::getInstance()->getBundleIdentifier();
    test::writeBytes(served("moved.plist"), test::readBytes(served(bundle + ".ItemList.plist")));
    ASSERT_TRUE(startServer()) << server.error();
    // The faults file is written after startServer because the Location must carry the server's
    // own URL, port included. The same-server redirect is followed, so version 1 is saved.
    test::writeBytes(faultsFile(), "{\"/files/" + bundle + ".ItemList.plist\": {\"status\": 302, \"headers\": " +
                                       "{\"Location\": \"" + server.url("/files/moved.plist") + "\"}}}");
    ASSERT_TRUE(runSync());
    expectInstalled(5);
    EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), "1");
}

TEST_F(ParseSceneTest, UnusableRepliesGoToTheTitleSavingNothing)
{
    // Each body fails a different shape check: invalid JSON, an empty results array, a numeric
    // version, a non-object entry, null, and results given as an object rather than an array.
    const char* const bodies[] = {"{not json",
                                  "{\"results\": []}",
                                  "{\"results\": [{\"version\": 3}]}",
                                  "{\"results\": [7]}",
                                  "null",
                                  "{\"results\": {\"version\": \"4\"}}"};
    for (const char* body : bodies)
    {
        SCOPED_TRACE(body);
        GameSettings::getInstance()->setParseVersion("0");
        GameSettings::getInstance()->setYoyakuPoint(1);
        std::string escaped;
        // Quotes are escaped so that the body fits inside the faults file's JSON string.
        for (const char* p = body; *p; ++p)
            escaped += *p == '"' ? std::string("\\\"") : std::string(1, *p);
        test::writeBytes(faultsFile(), "{\"/1/classes/Trevanid\": {\"body\": \"" + escaped + "\"}}");
        ASSERT_TRUE(startServer()) << server.error();
        ASSERT_TRUE(runSync());
        EXPECT_EQ(fileRequests(), 0u);
        EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), "0");
        EXPECT_EQ(GameSettings::getInstance()->getYoyakuPoint(), 1);
        server.stop();
    }
}

TEST_F(ParseSceneTest, WrongKeyOrServerErrorIsFailedAndTheTitle)
{
    for (const char* faults : {"{}", "{\"/1/classes/Trevanid\": {\"status\": 500}}"})
    {
        SCOPED_TRACE(faults);
        test::writeBytes(faultsFile(), faults);
        test::LogCapture log;
        // The empty faults case starts the server with "wrong-key". The other keeps the test key
        // but forces status 500. Both must log Failed, fetch no file and leave the version empty.
        ASSERT_TRUE(startServer(std::string(faults) == "{}" ? "wrong-key" : "test-rest-key")) << server.error();
        ASSERT_TRUE(runSync());
        EXPECT_TRUE(log.contains("Failed")) << test::allLines(log);
        EXPECT_EQ(fileRequests(), 0u);
        EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), "");
        // Neither the REST key nor the app id may appear in any line the server logs.
        for (const std::string& line : server.logLines())
        {
            EXPECT_EQ(line.find("test-rest-key"), std::string::npos) << line;
            EXPECT_EQ(line.find("test-app-id"), std::string::npos) << line;
        }
        server.stop();
    }
}

TEST_F(ParseSceneTest, DownloadedItemListIsUsedAtOnce)
{
    const std::string bundle = GSUtil::getInstance()->getBundleIdentifier();
    const std::string path = served(bundle + ".ItemList.plist");
    std::string table = test::readBytes(path);
    const size_t rows = table.find("<array>");
    ASSERT_NE(rows, std::string::npos);
    // The row with shop_id 9876 goes just after the first <array>, which is 7 characters long.
    // Before the sync the item table lacks it; afterwards the same GameSettings table returns it
    // without a restart.
    table.insert(rows + 7, "<dict><key>shop_id</key><integer>9876</integer><key>name</key><string>only here"
                           "</string></dict>");
    test::writeBytes(path, table);
    EXPECT_TRUE(GameSettings::getInstance()->getItemInfoDM()->getItemInfo(9876).empty());
    ASSERT_TRUE(startServer()) << server.error();
    ASSERT_TRUE(runSync());
    EXPECT_FALSE(GameSettings::getInstance()->getItemInfoDM()->getItemInfo(9876).empty());
}

TEST_F(ParseSceneTest, HttpsNeedsTheCertificate)
{
    test::SelfSignedCertificate certificate;
    engine::FileUtils::getInstance()->createDirectory(dir.file("tls"));
    ASSERT_TRUE(certificate.make(dir.file("tls") + "/")) << certificate.error();
    for (bool pinned : {false, true})
    {
        SCOPED_TRACE(pinned ? "pinned" : "unpinned");
        // With the generated certificate's DER file the client accepts the self-signed server and
        // fetches all seven files. With an empty path it must log Failed and fetch nothing.
        engine::network::HttpClient::getInstance()->setSSLVerification(pinned ? certificate.derPath() : "");
        test::ContentServerProcess::Options options;
        options.root = served("");
        options.workFolder = dir.file("server");
        options.tlsCertificateFile = dir.file("tls") + "/server.pem";
        options.tlsKeyFile = dir.file("tls") + "/server.key";
        engine::FileUtils::getInstance()->createDirectory(options.workFolder);
        ASSERT_TRUE(server.start(options)) << server.error();
        // Confirms the server really speaks https before the result depends on it.
        ASSERT_EQ(server.url("").compare(0, 8, "https://"), 0);
        // Points the sync at the https server with the server's own app id and REST key.
        ParseScene::setBackend({server.url(""), options.appId, options.restKey});
        test::LogCapture log;
        ASSERT_TRUE(runSync());
        EXPECT_EQ(log.contains("Failed"), !pinned) << test::allLines(log);
        EXPECT_EQ(fileRequests(), pinned ? 7u : 0u);
        server.stop();
    }
}

TEST(ParseSceneUrlTest, OnlyHttpsOrLoopbackHttp)
{
    const struct
    {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://example.com/a.plist", true},
        {"HTTPS://Example.com:8443/a", true},
        {"http://127.0.0.1:8080/files/a", true},
        {"http://127.1.2.3/a", true},
        {"http://localhost/a", true},
        {"http://[::1]:80/a", true},
        {"http://example.com/a", false},
        {"http://127.0.0.1.example.com/a", false},
        {"http://user@10.0.0.1/a", false},
        {"http://127.0.0.1@example.com/a", false},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1/a", false},
        {"", false},
        {"files/a.plist", false},
        {"https:///a", false},
    };
    // Allowed are https, or http to 127.x.x.x, localhost or [::1], with any case and port. Refused
    // are look-alike hosts, user info before the host, other schemes, relative paths, an empty
    // host and the empty string.
    for (const auto& c : cases)
        EXPECT_EQ(ParseScene::isAllowedUrl(c.url), c.allowed) << c.url;
}

TEST_F(ParseSceneTest, LoadingLettersHopOneAfterAnother)
{
    ASSERT_TRUE(startServer()) << server.error();
    // Without a scheduler to hand it to, the reply waits in the client while the letters are watched.
    test::LogCapture log;
    engine::network::HttpClient::setScheduler(nullptr);
    ParseScene* layer = ParseScene::create();
    ASSERT_NE(layer, nullptr);
    engine::Label* label = nullptr;
    for (engine::Node* child : layer->getChildren())
        if (auto* found = dynamic_cast<engine::Label*>(child))
            label = found;
    ASSERT_NE(label, nullptr);
    // The loading text has eight letters, and each letter's height can be read on its own.
    ASSERT_EQ(label->getStringLength(), 8);
    std::vector<float> base;
    for (int i = 0; i < 8; ++i)
        base.push_back(label->getLetter(i)->getPositionY());
    scene->addChild(layer);
    // Heights by frame, letter by letter.
    const int frames = 240;
    std::vector<std::vector<float>> heights(8);
    for (int f = 0; f < frames; ++f)
    {
        frame();
        for (int i = 0; i < 8; ++i)
            heights[static_cast<size_t>(i)].push_back(label->getLetter(i)->getPositionY() -
                                                      base[static_cast<size_t>(i)]);
    }
    // Frame index of the highest point within [from, to).
    auto peak = [&](int letter, int from, int to)
    {
        const std::vector<float>& h = heights[static_cast<size_t>(letter)];
        return static_cast<int>(std::max_element(h.begin() + from, h.begin() + to) - h.begin());
    };
    // The first letter's first peak falls within the first 30 frames, about 10 points above its
    // rest height.
    const int first = peak(0, 0, 30);
    EXPECT_NEAR(heights[0][static_cast<size_t>(first)], 10.0f, 0.8f);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        // i x 0.15 s apart (9 frames), and again 2.5 s (150 frames) later.
        const int at = first + 9 * i;
        EXPECT_NEAR(heights[static_cast<size_t>(i)][static_cast<size_t>(at)], 10.0f, 0.8f);
        EXPECT_NEAR(heights[static_cast<size_t>(i)][static_cast<size_t>(at + 150)], 10.0f, 0.8f);
        // Halfway between two hops, 75 frames after a peak, each letter is back at rest.
        EXPECT_NEAR(heights[static_cast<size_t>(i)][static_cast<size_t>(at + 75)], 0.0f, 0.01f);
    }
    // The reply never arrives, so the title is never shown while the letters hop.
    EXPECT_FALSE(titleOnStage());
}
