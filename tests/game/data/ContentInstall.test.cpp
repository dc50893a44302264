#include "game/data/ContentInstall.h"

#include "game/data/DataFiles.h"

#include "DataFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>

namespace
{

using engine::Value;
using engine::ValueMap;

const char* const kContentTables[] = {"TrevanidInfo", "AquariumInfo", "ItemIcon_ItemSheet"};

/// Version "1" installed (two of the three files), version "2" of all three staged.
class ContentInstallTest : public test::DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        stageVersionTwo();
    }

    void TearDown() override
    {
        ContentInstall::setBoundaryHook(nullptr);
        DataTest::TearDown();
    }

    static std::string contentName(const std::string& table)
    {
        return engine::FileUtils::getBundleIdentifier() + "." + table + ".plist";
    }
    static std::vector<std::string> names()
    {
        std::vector<std::string> all;
        for (const char* table : kContentTables)
            all.push_back(contentName(table));
        return all;
    }

    void stageVersionTwo()
    {
        files()->removeDirectory(ContentInstall::stagingFolder());
        std::remove(recordPath(ContentInstall::kIntentRecord).c_str());
        ASSERT_TRUE(files()->writeToFile(ValueMap{{"ParseVersionkey", Value("1")}}, recordPath("GameData")));
        std::remove((writable() + contentName("ItemIcon_ItemSheet")).c_str());
        writeContent(writable() + contentName("TrevanidInfo"), "1");
        writeContent(writable() + contentName("AquariumInfo"), "1");
        ASSERT_TRUE(files()->createDirectory(ContentInstall::stagingFolder()));
        for (const char* table : kContentTables)
            writeContent(ContentInstall::stagingFolder() + contentName(table), "2");
    }

    static void writeContent(const std::string& path, const std::string& version)
    {
        ASSERT_TRUE(files()->writeToFile(ValueMap{{"Version", Value(version)}}, path));
    }
    static std::string versionOf(const std::string& path)
    {
        return files()->getValueMapFromFile(path).at("Version").asString();
    }

    /// The version each content file in the writable folder has ("-" when there is none).
    std::map<std::string, std::string> installed() const
    {
        std::map<std::string, std::string> versions;
        for (const char* table : kContentTables)
        {
            const std::string path = writable() + contentName(table);
            versions[table] = files()->isFileExist(path) ? versionOf(path) : "-";
        }
        return versions;
    }

    static const std::map<std::string, std::string>& versionOne()
    {
        static const std::map<std::string, std::string> one{
            {"TrevanidInfo", "1"}, {"AquariumInfo", "1"}, {"ItemIcon_ItemSheet", "-"}};
        return one;
    }
    static const std::map<std::string, std::string>& versionTwo()
    {
        static const std::map<std::string, std::string> two{
            {"TrevanidInfo", "2"}, {"AquariumInfo", "2"}, {"ItemIcon_ItemSheet", "2"}};
        return two;
    }

    std::string intentPath() const { return recordPath(ContentInstall::kIntentRecord); }
    std::string savedVersion() const { return readRecord("GameData").at("ParseVersionkey").asString(); }
};

TEST_F(ContentInstallTest, TheFilesGoInBeforeTheVersionIsSaved)
{
    GameSettings::getInstance();
    std::vector<std::string> boundaries;
    ContentInstall::setBoundaryHook(
        [&](const std::string& boundary)
        {
            boundaries.push_back(boundary);
            if (boundary == "intent")
            {
                const ValueMap intent = files()->getValueMapFromFile(intentPath());
                EXPECT_EQ(intent.at("Version").asString(), "2");
                EXPECT_EQ(intent.at("Files").asValueVector().size(), 3u);
            }
            if (boundary == contentName("ItemIcon_ItemSheet"))
            {
                EXPECT_EQ(savedVersion(), "1");
            }
        });
    test::LogCapture log;
    EXPECT_TRUE(ContentInstall::install("2", names()));
    std::vector<std::string> expected{"start", "intent"};
    for (const std::string& name : names())
        expected.push_back(name);
    expected.insert(expected.end(), {"version", "done"});
    EXPECT_EQ(boundaries, expected);
    EXPECT_EQ(installed(), versionTwo());
    EXPECT_EQ(savedVersion(), "2");
    EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), "2");
    EXPECT_FALSE(files()->isFileExist(intentPath()));
    EXPECT_FALSE(files()->isDirectoryExist(ContentInstall::stagingFolder()));
    EXPECT_TRUE(log.problems().empty());
}

// The install is killed at each of its boundaries; the next start, reading its first record, has one version
// whole: the earlier one when the intent was not yet written, the new one from then on.
TEST_F(ContentInstallTest, AKillAtAnyBoundaryLeavesOneWholeVersion)
{
    std::vector<std::string> boundaries{"start", "intent"};
    for (const std::string& name : names())
        boundaries.push_back(name);
    boundaries.insert(boundaries.end(), {"version", "done"});
    for (const std::string& at : boundaries)
    {
        SCOPED_TRACE(at);
        stageVersionTwo();
        GameSettings::getInstance();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ContentInstall::setBoundaryHook(
                [at](const std::string& boundary)
                {
                    if (boundary == at)
                        raise(SIGKILL);
                });
            ContentInstall::install("2", names());
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        GameSettings::resetInstance();
        const bool begun = at != "start";
        EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), begun ? "2" : "1");
        EXPECT_EQ(installed(), begun ? versionTwo() : versionOne());
        EXPECT_FALSE(files()->isFileExist(intentPath()));
        // Finishing again changes nothing.
        EXPECT_TRUE(ContentInstall::finishLeftover());
        GameSettings::resetInstance();
        EXPECT_EQ(GameSettings::getInstance()->getParseVersion(), begun ? "2" : "1");
        EXPECT_EQ(installed(), begun ? versionTwo() : versionOne());
        GameSettings::resetInstance();
    }
}

// The tables may be read before any record: the first table read finishes the install too.
TEST_F(ContentInstallTest, TheFirstTableReadFinishesALeftoverInstall)
{
    const engine::ValueVector list{Value(contentName("TrevanidInfo")), Value(contentName("AquariumInfo"))};
    ASSERT_TRUE(files()->writeToFile(ValueMap{{"Version", Value("2")}, {"Files", Value(list)}}, intentPath()));
    // The first file went in before the kill.
    ASSERT_TRUE(files()->renameFile(ContentInstall::stagingFolder() + contentName("TrevanidInfo"),
                                    writable() + contentName("TrevanidInfo")));
    test::LogCapture log;
    DataFiles::readDownloadableTable("AquariumInfo", [](const ValueMap&) { return true; });
    EXPECT_EQ(versionOf(writable() + contentName("TrevanidInfo")), "2");
    EXPECT_EQ(versionOf(writable() + contentName("AquariumInfo")), "2");
    EXPECT_FALSE(files()->isFileExist(writable() + contentName("ItemIcon_ItemSheet"))) << "not in the intent";
    EXPECT_EQ(savedVersion(), "2");
    EXPECT_FALSE(files()->isFileExist(intentPath()));
    EXPECT_TRUE(log.contains("finished installing version 2 (2 files)"));
    EXPECT_TRUE(log.problems().empty());
}

TEST_F(ContentInstallTest, ADamagedIntentIsKeptAsideAndMovesNothing)
{
    const struct
    {
        const char* name;
        ValueMap intent;
    } cases[] = {
        {"a name outside the folder",
         ValueMap{{"Version", Value("2")},
                  {"Files", Value(engine::ValueVector{Value("../" + contentName("AquariumInfo"))})}}},
        {"another program's file",
         ValueMap{{"Version", Value("2")}, {"Files", Value(engine::ValueVector{Value("x")})}}},
        {"no version", ValueMap{{"Files", Value(engine::ValueVector{})}}},
        {"files not a list", ValueMap{{"Version", Value("2")}, {"Files", Value(contentName("AquariumInfo"))}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(files()->writeToFile(c.intent, intentPath()));
        test::LogCapture log;
        EXPECT_FALSE(ContentInstall::finishLeftover());
        EXPECT_TRUE(log.contains("is damaged; moved to", engine::LogLevel::Error));
        EXPECT_FALSE(files()->isFileExist(intentPath()));
        EXPECT_TRUE(files()->isFileExist(intentPath() + ".corrupt"));
        EXPECT_EQ(installed(), versionOne());
        EXPECT_EQ(savedVersion(), "1");
    }
}

// The start-up takes a file missing from the staging folder for one already moved in, so an install of a
// version that is not all there promises nothing.
TEST_F(ContentInstallTest, AVersionNotAllStagedIsNotInstalled)
{
    std::remove((ContentInstall::stagingFolder() + contentName("AquariumInfo")).c_str());
    test::LogCapture log;
    EXPECT_FALSE(ContentInstall::install("2", names()));
    EXPECT_TRUE(log.contains("is not staged; nothing installed", engine::LogLevel::Error));
    EXPECT_FALSE(files()->isFileExist(intentPath()));
    EXPECT_EQ(installed(), versionOne());
    EXPECT_EQ(savedVersion(), "1");
}

} // namespace
