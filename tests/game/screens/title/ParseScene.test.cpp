#include "game/screens/title/ParseScene.h"

#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"

#include "game/data/ContentInstall.h"
#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/ItemInfoDM.h"
#include "game/screens/ContentSyncFixture.h"

#include "support/LogCapture.h"
#include "support/SelfSignedCertificate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>

namespace
{

const char* const kTables[] = {"TrevanidInfo",       "TrevanidLastInfo", "TrevanidItem", "ItemIcon_ItemSheet",
                               "ItemIcon_ItemSheet", "ItemList",         "AquariumInfo"};
const char* const kExtensions[] = {"plist", "plist", "plist", "plist", "png", "plist", "plist"};

} // namespace

class ParseSceneTest : public test::ContentSyncFixture
{
protected:
    std::string servedName(int flag, bool hd = false) const
    {
        const std::string table = std::string(kTables[flag]) + (hd && (flag == 3 || flag == 4) ? "-hd" : "");
        return GSUtil::getInstance()->getBundleIdentifier() + "." + table + "." + kExtensions[flag];
    }
    void expectInstalled(int flag, bool hd = false)
    {
        const std::string written = test::readBytes(ParseScene::filePath(flag));
        EXPECT_FALSE(written.empty()) << kTables[flag];
        EXPECT_EQ(written, test::readBytes(served(servedName(flag, hd)))) << kTables[flag];
    }
    /// Every content file as an earlier sync left it: "old" bytes that the data check would refuse.
    void writeEarlierFiles()
    {
        for (int flag = 0; flag < ParseScene::kFileCount; ++flag)
            test::writeBytes(ParseScene::filePath(flag), "old " + std::to_string(flag));
    }
    void writeRecord(const std::string& record) { test::writeBytes(served("record.json"), record); }
    /// Nothing of the new version went in: every earlier file is as it was and the version is unsaved.
    void expectEarlierContentKept()
    {
        for (int flag = 0; flag < ParseScene::kFileCount; ++flag)
            EXPECT_EQ(test::readBytes(ParseScene::filePath(flag)), "old " + std::to_string(flag)) << kTables[flag];
        EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), "0");
        EXPECT_FALSE(engine::FileUtils::getInstance()->isDirectoryExist(ParseScene::stagingFolder()));
    }
    /// Syncs the served version over earlier content: it is refused whole, with one warning naming `named`.
    void expectVersionRefused(const std::string& named)
    {
        writeEarlierFiles();
        GameSettings::getInstance()->setParseVersion("0");
        test::LogCapture log;
        ASSERT_TRUE(startServer()) << server.error();
        ASSERT_TRUE(runSync());
        expectEarlierContentKept();
        EXPECT_EQ(log.problems().size(), 1u) << test::allLines(log);
        EXPECT_TRUE(log.contains(named, engine::LogLevel::Warning)) << test::allLines(log);
        server.stop();
    }
};

TEST_F(ParseSceneTest, FirstStartDownloadsAllSevenFilesAndSavesTheVersion)
{
    std::string record = test::readBytes(served("record.json"));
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

// A download that is not a complete, usable 2xx body keeps every earlier file, and the version stays unsaved so
// the next start tries again.
TEST_F(ParseSceneTest, BadDownloadsKeepTheEarlierFileAndTheVersion)
{
    const std::string bundle = GSUtil::getInstance()->getBundleIdentifier();
    const std::string itemList = "/files/" + bundle + ".ItemList.plist";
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
        expectEarlierContentKept();
        EXPECT_TRUE(log.contains("ItemList")) << test::allLines(log);
        EXPECT_TRUE(log.contains("content version not saved")) << test::allLines(log);
        server.stop();
    }
}

TEST_F(ParseSceneTest, RedirectToTheServerItselfIsFollowed)
{
    const std::string bundle = GSUtil::getInstance()->getBundleIdentifier();
    test::writeBytes(served("moved.plist"), test::readBytes(served(bundle + ".ItemList.plist")));
    ASSERT_TRUE(startServer()) << server.error();
    test::writeBytes(faultsFile(), "{\"/files/" + bundle + ".ItemList.plist\": {\"status\": 302, \"headers\": " +
                                       "{\"Location\": \"" + server.url("/files/moved.plist") + "\"}}}");
    ASSERT_TRUE(runSync());
    expectInstalled(5);
    EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), "1");
}

TEST_F(ParseSceneTest, UnusableRepliesGoToTheTitleSavingNothing)
{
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
        ASSERT_TRUE(startServer(std::string(faults) == "{}" ? "wrong-key" : "test-rest-key")) << server.error();
        ASSERT_TRUE(runSync());
        EXPECT_TRUE(log.contains("ParseScene: the content server http://127.0.0.1:") && log.contains("answered status"))
            << test::allLines(log);
        EXPECT_EQ(fileRequests(), 0u);
        EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), "");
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
    const std::string price = "<key>money</key>\n\t\t\t<integer>100</integer>";
    const size_t at = table.find(price);
    ASSERT_NE(at, std::string::npos);
    table.replace(at, price.size(), "<key>money</key><integer>123</integer>");
    test::writeBytes(path, table);
    auto priceOf101 = [] { return GameSettings::getInstance()->getItemInfoDM()->getItemInfo(101)["money"].asInt(); };
    EXPECT_EQ(priceOf101(), 100);
    ASSERT_TRUE(startServer()) << server.error();
    ASSERT_TRUE(runSync());
    EXPECT_EQ(priceOf101(), 123);
}

TEST_F(ParseSceneTest, HttpsNeedsTheCertificate)
{
    test::SelfSignedCertificate certificate;
    engine::FileUtils::getInstance()->createDirectory(dir.file("tls"));
    ASSERT_TRUE(certificate.make(dir.file("tls") + "/")) << certificate.error();
    for (bool pinned : {false, true})
    {
        SCOPED_TRACE(pinned ? "pinned" : "unpinned");
        engine::network::HttpClient::getInstance()->setSSLVerification(pinned ? certificate.derPath() : "");
        test::ContentServerProcess::Options options;
        options.root = served("");
        options.workFolder = dir.file("server");
        options.tlsCertificateFile = dir.file("tls") + "/server.pem";
        options.tlsKeyFile = dir.file("tls") + "/server.key";
        engine::FileUtils::getInstance()->createDirectory(options.workFolder);
        ASSERT_TRUE(server.start(options)) << server.error();
        ASSERT_EQ(server.url("").compare(0, 8, "https://"), 0);
        ParseScene::setBackend({server.url(""), options.appId, options.restKey});
        test::LogCapture log;
        ASSERT_TRUE(runSync());
        EXPECT_EQ(log.contains("ParseScene: cannot reach the content server https://"), !pinned) << test::allLines(log);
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
    const int first = peak(0, 0, 30);
    EXPECT_NEAR(heights[0][static_cast<size_t>(first)], 10.0f, 0.8f);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        // i x 0.15 s apart (9 frames), and again 2.5 s (150 frames) later.
        const int at = first + 9 * i;
        EXPECT_NEAR(heights[static_cast<size_t>(i)][static_cast<size_t>(at)], 10.0f, 0.8f);
        EXPECT_NEAR(heights[static_cast<size_t>(i)][static_cast<size_t>(at + 150)], 10.0f, 0.8f);
        EXPECT_NEAR(heights[static_cast<size_t>(i)][static_cast<size_t>(at + 75)], 0.0f, 0.01f);
    }
    EXPECT_FALSE(titleOnStage());
}

// The sheet and its image go in together or not at all: a sheet cut over another image shows garbage icons.
TEST_F(ParseSceneTest, SheetWithoutItsImageInstallsNothing)
{
    const std::string image = "/files/" + GSUtil::getInstance()->getBundleIdentifier() + ".ItemIcon_ItemSheet.png";
    const std::string original = test::readBytes(served("record.json"));
    const struct
    {
        const char* name;
        std::string faults;
        bool imageInRecord;
    } cases[] = {
        {"image 404", "{\"" + image + "\": {\"status\": 404, \"body\": \"<html>Not Found</html>\"}}", true},
        {"image is HTML", "{\"" + image + "\": {\"body\": \"<html><body>sorry</body></html>\"}}", true},
        {"image not in the record", "{}", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeEarlierFiles();
        GameSettings::getInstance()->setParseVersion("0");
        test::LogCapture log;
        std::string record = original;
        if (!c.imageInRecord)
            record = std::regex_replace(record, std::regex("\"itemicon_image_sd\"[^\n]*\n"), "");
        writeRecord(record);
        test::writeBytes(faultsFile(), c.faults);
        ASSERT_TRUE(startServer()) << server.error();
        ASSERT_TRUE(runSync());
        expectEarlierContentKept();
        EXPECT_EQ(log.problems().size(), 1u) << test::allLines(log);
        EXPECT_TRUE(log.contains("ItemIcon_ItemSheet", engine::LogLevel::Warning) ||
                    log.contains("item icon", engine::LogLevel::Warning))
            << test::allLines(log);
        server.stop();
    }
}

// Downloaded tables get the check the build gives the shipped ones, the fonts' coverage included: one bad
// value refuses the whole version, with one warning naming it.
TEST_F(ParseSceneTest, TablesOfTheWrongTypesRefuseTheWholeVersion)
{
    const std::string bundle = GSUtil::getInstance()->getBundleIdentifier();
    const struct
    {
        const char* table;
        const char* key;
        const char* value; // the value replaced; empty: the key's first one
        const char* replacement;
        const char* named = nullptr; // what the warning names; null: the table
    } cases[] = {
        {"ItemList", "money", "", "<string>NaN</string>"},
        {"ItemList", "money", "", "<integer>-5</integer>"},
        {"AquariumInfo", "point", "", "<dict><key>v</key><integer>200</integer></dict>"},
        {"TrevanidLastInfo", "type", "", "<integer>999</integer>"},
        {"ItemList", "shop_id", "101", "<integer>150</integer>"}, // no icon frame for 150
        // A character the game's subset faces lack: its labels would show a gap.
        {"ItemList", "name", "", "<string>\u9F98\u7684\u86CB</string>", "no glyph for U+9F98"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.table) + " " + c.key + " " + c.replacement);
        const std::string path = served(bundle + "." + c.table + ".plist");
        const std::string good = test::readBytes(path);
        const std::string value = *c.value ? c.value : "[^<]*";
        const std::string bad = std::regex_replace(
            good, std::regex("(<key>" + std::string(c.key) + "</key>\\s*)<(\\w+)>" + value + "</\\2>"),
            std::string("$1") + c.replacement, std::regex_constants::format_first_only);
        ASSERT_NE(bad, good);
        test::writeBytes(path, bad);
        expectVersionRefused(c.named ? c.named : c.table);
        test::writeBytes(path, good);
    }
}

// A server that keeps sending a byte now and then never trips the idle limit: the sync's deadline ends it and
// the game goes on with what it has.
TEST_F(ParseSceneTest, TrickledRecordEndsAtTheDeadline)
{
    test::writeBytes(faultsFile(),
                     "{\"/1/classes/Trevanid\": {\"body\": \"{\\\"results\\\": [{\\\"version\\\": \\\"9\\\"}]}\", "
                     "\"trickle_ms\": 300}}");
    ASSERT_TRUE(startServer()) << server.error();
    ParseScene::Backend backend = ParseScene::getBackend();
    backend.deadlineSeconds = 1.0;
    ParseScene::setBackend(backend);
    test::LogCapture log;
    ASSERT_TRUE(runSync());
    EXPECT_TRUE(log.contains("ParseScene: cannot reach the content server http://127.0.0.1:")) << test::allLines(log);
    EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), "");
}

// The record request carries the keys: a redirect to another origin is not followed.
TEST_F(ParseSceneTest, RecordRedirectToAnotherOriginIsNotFollowed)
{
    test::ContentServerProcess other;
    test::ContentServerProcess::Options options;
    options.root = served("");
    options.workFolder = dir.file("other");
    engine::FileUtils::getInstance()->createDirectory(options.workFolder);
    ASSERT_TRUE(other.start(options)) << other.error();
    test::writeBytes(faultsFile(), "{\"/1/classes/Trevanid\": {\"status\": 302, \"headers\": {\"Location\": \"" +
                                       other.url("/1/classes/Trevanid") + "\"}}}");
    ASSERT_TRUE(startServer()) << server.error();
    test::LogCapture log;
    ASSERT_TRUE(runSync());
    EXPECT_TRUE(log.contains("another origin", engine::LogLevel::Warning)) << test::allLines(log);
    for (const std::string& line : other.logLines())
        EXPECT_EQ(line.find("/1/classes"), std::string::npos) << line;
    EXPECT_EQ(fileRequests(), 0u);
    EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), "");
}

TEST(ParseSceneUrlTest, OriginsCompareSchemeHostAndPort)
{
    EXPECT_EQ(ParseScene::originOf("HTTPS://Example.com/a?b"), "https://example.com:443");
    EXPECT_EQ(ParseScene::originOf("http://127.0.0.1:8080/files/a"), "http://127.0.0.1:8080");
    EXPECT_EQ(ParseScene::originOf("http://user@[::1]/a"), "http://[::1]:80");
    EXPECT_EQ(ParseScene::originOf("http://127.0.0.1:8080@example.com:81/"), "http://example.com:81");
    EXPECT_NE(ParseScene::originOf("http://127.0.0.1:8080/"), ParseScene::originOf("http://127.0.0.1:8081/"));
    EXPECT_NE(ParseScene::originOf("https://127.0.0.1/"), ParseScene::originOf("http://127.0.0.1:443/"));
    EXPECT_EQ(ParseScene::originOf("files/a.plist"), "");
    EXPECT_EQ(ParseScene::originOf("https:///a"), "");
}

// The version text goes into every save of the game's record: a huge one is refused and nothing is fetched.
TEST_F(ParseSceneTest, AVersionTooLongToSaveIsRefused)
{
    writeRecord("{\"version\": \"" + std::string(ContentInstall::kMaxVersionLength + 1, '7') +
                "\", \"plist\": {\"url\": \"files/x.plist\"}}");
    GameSettings::getInstance()->setParseVersion("0");
    test::LogCapture log;
    ASSERT_TRUE(startServer()) << server.error();
    ASSERT_TRUE(runSync());
    EXPECT_EQ(fileRequests(), 0u);
    EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), "0");
    EXPECT_TRUE(log.contains("content version is longer than 128", engine::LogLevel::Warning)) << test::allLines(log);
}

// The bonus is paid as gold: outside 0..999,999 it is refused and the saved one stays.
TEST_F(ParseSceneTest, BonusOutsideTheGoldRangeIsRefused)
{
    ASSERT_TRUE(startServer()) << server.error();
    const struct
    {
        const char* yoyaku;
        int saved;
    } cases[] = {{"-5000", 7}, {"1000000", 7}, {"5e9", 7}, {"999999", 999999}, {"0", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.yoyaku);
        GameSettings::getInstance()->setParseVersion("0");
        GameSettings::getInstance()->setYoyakuPoint(7);
        writeRecord(std::string("{\"version\": \"2\", \"yoyaku\": ") + c.yoyaku + "}");
        test::LogCapture log;
        ASSERT_TRUE(runSync());
        EXPECT_EQ(GameSettings::getInstance()->getYoyakuPoint(), c.saved);
        EXPECT_EQ(log.contains("pre-registration bonus", engine::LogLevel::Warning), c.saved == 7)
            << test::allLines(log);
    }
}

// The disk as a kill at each boundary of the sync's install leaves it: the next start has one whole version,
// the record's bonus with the new files and version, or nothing of it.
TEST_F(ParseSceneTest, AKillDuringTheInstallKeepsTheRecordsBonus)
{
    std::string record = test::readBytes(served("record.json"));
    record.replace(record.find("\"yoyaku\": 0"), 11, "\"yoyaku\": 3000");
    writeRecord(record);
    const std::string documents = dir.file("documents");
    std::vector<std::string> boundaries;
    ContentInstall::setBoundaryHook(
        [&](const std::string& boundary)
        {
            boundaries.push_back(boundary);
            std::filesystem::copy(documents, dir.file("kill-" + std::to_string(boundaries.size())),
                                  std::filesystem::copy_options::recursive);
        });
    ASSERT_TRUE(startServer()) << server.error();
    ASSERT_TRUE(runSync());
    ContentInstall::setBoundaryHook(nullptr);
    ASSERT_EQ(boundaries.size(), 11u) << "start, intent, seven files, version, done";
    for (size_t i = 0; i < boundaries.size(); ++i)
    {
        SCOPED_TRACE(boundaries[i]);
        GameSettings::resetInstance();
        std::filesystem::remove_all(documents);
        std::filesystem::copy(dir.file("kill-" + std::to_string(i + 1)), documents,
                              std::filesystem::copy_options::recursive);
        const bool begun = boundaries[i] != "start";
        GameSettings* settings = GameSettings::getInstance();
        EXPECT_EQ(settings->getParseVersion(), begun ? "1" : "");
        EXPECT_EQ(settings->getYoyakuPoint(), begun ? 3000 : 1000);
        for (int flag = 0; flag < ParseScene::kFileCount; ++flag)
        {
            if (begun)
                expectInstalled(flag);
            else
                EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(ParseScene::filePath(flag)));
        }
    }
}

// Every frame of a downloaded sheet must draw: cut from inside its image, with pixels, and kept by its offset
// and source rectangle inside its untrimmed size. One that does not would leave its icon blank, so the version is
// refused with one warning naming the frame.
TEST_F(ParseSceneTest, ASheetWithFramesThatDrawNothingInstallsNothing)
{
    const std::string path = served(GSUtil::getInstance()->getBundleIdentifier() + ".ItemIcon_ItemSheet.plist");
    const std::string good = test::readBytes(path);
    const struct
    {
        const char* name;
        const char* pattern;
        const char* replacement;
        const char* named;
    } cases[] = {
        {"outside the image", "<string>\\{\\{101,1\\},\\{96,96\\}\\}</string>",
         "<string>{{40101,40001},{96,96}}</string>", "frame item_icon_101"},
        {"every frame 0 x 0", "<string>\\{\\{(\\d+),(\\d+)\\},\\{96,96\\}\\}</string>",
         "<string>{{$1,$2},{0,0}}</string>", "has no pixels"},
        {"every offset 40000 points", "<key>offset</key>(\\s*)<string>[^<]*</string>",
         "<key>offset</key>$1<string>{40000,40000}</string>", "offset (40000, 40000)"},
        {"every source rectangle elsewhere", "<key>sourceColorRect</key>(\\s*)<string>[^<]*</string>",
         "<key>sourceColorRect</key>$1<string>{{0,0},{96,96}}</string>", "source rectangle"},
        {"no untrimmed size", "<key>sourceSize</key>\\s*<string>[^<]*</string>", "", "untrimmed size 0 x 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string bad = std::regex_replace(good, std::regex(c.pattern), c.replacement);
        ASSERT_NE(bad, good);
        test::writeBytes(path, bad);
        expectVersionRefused(c.named);
        test::writeBytes(path, good);
    }
}
