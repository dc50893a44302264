#include "game/data/ContentInstall.h"

#include "engine/core/FileUtilsLinux.h"

#include "game/data/DataFiles.h"

#include "DataFixture.h"
#include "support/KilledAtBoundary.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace
{

using engine::Value;
using engine::ValueMap;

const char* const kContentTables[] = {"TrevanidInfo", "AquariumInfo", "ItemIcon_ItemSheet"};

/// The file layer of a disk that fails: from the `failAt`-th change on (a write, rename or removal, counted
/// from 1) every change fails, or only that one when `once`.
class FailingFileUtils : public engine::FileUtilsLinux
{
public:
    static FailingFileUtils* install(int failAt, bool once, const std::vector<std::string>& searchPaths)
    {
        engine::FileUtils::destroyInstance();
        auto* files = new FailingFileUtils(failAt, once);
        files->init();
        files->setSearchPaths(searchPaths);
        s_sharedFileUtils = files;
        return files;
    }

    using engine::FileUtilsLinux::renameFile;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override
    {
        return change() && FileUtilsLinux::writeToFile(dict, fullPath);
    }
    bool renameFile(const std::string& from, const std::string& to) override
    {
        return change() && FileUtilsLinux::renameFile(from, to);
    }
    bool removeFile(const std::string& path) override { return change() && FileUtilsLinux::removeFile(path); }
    bool removeDirectory(const std::string& path) override { return change() && FileUtilsLinux::removeDirectory(path); }

    int changes() const { return m_changes; }

private:
    FailingFileUtils(int failAt, bool once) : m_failAt(failAt), m_once(once) {}

    bool change()
    {
        ++m_changes;
        return m_once ? m_changes != m_failAt : m_changes < m_failAt;
    }

    int m_failAt;
    bool m_once;
    int m_changes = 0;
};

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

    /// What version "2"'s content record brings besides its files.
    static ValueMap bonus() { return ValueMap{{ContentInstall::kYoyakuPointKey, Value(3000)}}; }

    /// A start after an install ended somewhere: version "2" whole with its bonus, or "1" whole with the
    /// default one, in memory and on disk, and no intent left.
    void expectOneWholeVersion(bool two)
    {
        GameSettings::resetInstance();
        GameSettings* settings = GameSettings::getInstance();
        EXPECT_EQ(settings->getParseVersion(), two ? "2" : "1");
        EXPECT_EQ(settings->getYoyakuPoint(), two ? 3000 : 1000);
        const ValueMap record = readRecord("GameData");
        auto saved = record.find(ContentInstall::kYoyakuPointKey);
        EXPECT_EQ(saved == record.end() ? 1000 : saved->second.asInt(), two ? 3000 : 1000);
        EXPECT_EQ(installed(), two ? versionTwo() : versionOne());
        EXPECT_FALSE(files()->isFileExist(intentPath()));
    }

    /// Runs `step` in a child process that is killed at `boundary` of the install; false when it was not.
    static bool killedAt(const std::string& boundary, const std::function<void()>& step)
    {
        return test::killedAtBoundary(ContentInstall::setBoundaryHook, boundary, step);
    }

    static std::string stagingWithoutSlash()
    {
        std::string path = ContentInstall::stagingFolder();
        path.pop_back();
        return path;
    }

    /// The names and sizes in `folder`, sorted; empty when it is missing.
    static std::vector<std::string> listing(const std::string& folder)
    {
        std::vector<std::string> entries;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            entries.push_back(entry.path().filename().string() + " " + std::to_string(entry.file_size(error)));
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    static std::vector<std::string> boundaries()
    {
        std::vector<std::string> all{"start", "intent"};
        for (const std::string& name : names())
            all.push_back(name);
        all.insert(all.end(), {"version", "done"});
        return all;
    }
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
// whole, files and the record's bonus alike: the earlier one when the intent was not yet written, the new one
// from then on.
TEST_F(ContentInstallTest, AKillAtAnyBoundaryLeavesOneWholeVersion)
{
    for (const std::string& at : boundaries())
    {
        SCOPED_TRACE(at);
        stageVersionTwo();
        GameSettings::getInstance();
        ASSERT_TRUE(killedAt(at, [] { ContentInstall::install("2", names(), bonus()); }));

        const bool begun = at != "start";
        expectOneWholeVersion(begun);
        // Finishing again changes nothing.
        EXPECT_TRUE(ContentInstall::finishLeftover());
        expectOneWholeVersion(begun);
        GameSettings::resetInstance();
    }
}

// The start that finishes a killed install is killed too, at each boundary of its roll-forward; the start
// after it still finds the new version whole.
TEST_F(ContentInstallTest, AKillWhileFinishingLeavesTheNewVersionWhole)
{
    for (const char* installKill : {"intent", "version"})
    {
        for (const std::string& at : boundaries())
        {
            if (at == "start" || at == "intent")
                continue;
            SCOPED_TRACE(std::string(installKill) + ", then " + at);
            stageVersionTwo();
            GameSettings::getInstance();
            ASSERT_TRUE(killedAt(installKill, [] { ContentInstall::install("2", names(), bonus()); }));
            GameSettings::resetInstance();
            const bool killed = killedAt(at, [] { GameSettings::getInstance(); });
            // Past "version" a start that had nothing left to move reaches only the end.
            EXPECT_TRUE(killed || std::string(installKill) == "version");
            expectOneWholeVersion(true);
            GameSettings::resetInstance();
        }
    }
}

// A disk that fails at each change of an install (from then on, or that change only): the install reports
// the failure, and the next start, on a sound disk, has one version whole with its bonus.
TEST_F(ContentInstallTest, AFailingDiskAtAnyChangeLeavesOneWholeVersion)
{
    const std::vector<std::string> searchPaths = files()->getSearchPaths();
    GameSettings::getInstance();
    FailingFileUtils* counting = FailingFileUtils::install(1000, false, searchPaths);
    stageVersionTwo();
    const int before = counting->changes();
    ASSERT_TRUE(ContentInstall::install("2", names(), bonus()));
    const int changes = counting->changes() - before;
    ASSERT_GE(changes, 6) << "the intent, three moves, the version, the intent's removal";
    GameSettings::resetInstance();
    for (bool once : {false, true})
    {
        for (int failAt = 1; failAt <= changes; ++failAt)
        {
            SCOPED_TRACE(std::string(once ? "only change " : "from change ") + std::to_string(failAt));
            engine::FileUtils::destroyInstance();
            files()->setSearchPaths(searchPaths);
            stageVersionTwo();
            GameSettings::getInstance();
            FailingFileUtils::install(failAt, once, searchPaths);
            bool installed = false;
            {
                test::LogCapture log;
                installed = ContentInstall::install("2", names(), bonus());
                EXPECT_EQ(installed, log.problems().empty()) << "a failure is reported, and only a failure";
            }
            const bool begun = files()->isFileExist(intentPath()) || installed || savedVersion() == "2";
            engine::FileUtils::destroyInstance();
            files()->setSearchPaths(searchPaths);
            expectOneWholeVersion(begun);
            GameSettings::resetInstance();
        }
    }
}

// The start that finishes a killed install meets a failing disk at each change of its roll-forward: it
// reports it, and the start after it finishes the new version whole.
TEST_F(ContentInstallTest, AFailingDiskWhileFinishingLeavesTheRestForTheNextStart)
{
    const std::vector<std::string> searchPaths = files()->getSearchPaths();
    for (int failAt = 1; failAt <= 6; ++failAt)
    {
        SCOPED_TRACE(failAt);
        engine::FileUtils::destroyInstance();
        files()->setSearchPaths(searchPaths);
        stageVersionTwo();
        GameSettings::getInstance();
        ASSERT_TRUE(killedAt("intent", [] { ContentInstall::install("2", names(), bonus()); }));
        GameSettings::resetInstance();
        FailingFileUtils::install(failAt, false, searchPaths);
        {
            test::LogCapture log;
            const bool finished = ContentInstall::finishLeftover();
            EXPECT_EQ(finished, log.problems().empty());
        }
        engine::FileUtils::destroyInstance();
        files()->setSearchPaths(searchPaths);
        expectOneWholeVersion(true);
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
        {"a record", ValueMap{{"Version", Value("2")},
                              {"Files", Value(engine::ValueVector{
                                            Value(engine::FileUtils::getBundleIdentifier() + ".GameData.svd")})}}},
        {"another program's file",
         ValueMap{{"Version", Value("2")}, {"Files", Value(engine::ValueVector{Value("x")})}}},
        {"no version", ValueMap{{"Files", Value(engine::ValueVector{})}}},
        {"a version too long to save",
         ValueMap{{"Version", Value(std::string(ContentInstall::kMaxVersionLength + 1, '2'))},
                  {"Files", Value(engine::ValueVector{})}}},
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

namespace
{

using ContentInstallLinkTest = ContentInstallTest;

// A leftover intent whose names cannot all be found, or are found through a link, cannot give a whole version:
// it is set aside, nothing moves (files outside the staging folder least of all), and the version stays unsaved
// so the next sync fetches it whole.
TEST_F(ContentInstallLinkTest, AnIntentThatCannotGiveAWholeVersionMovesNothing)
{
    const std::string outside = m_dir.file("outside/");
    const struct
    {
        const char* name;
        std::function<void()> prepare;
        const char* logged;
    } cases[] = {
        {"a named file neither staged nor in place",
         [] { std::remove((ContentInstall::stagingFolder() + contentName("ItemIcon_ItemSheet")).c_str()); },
         "ItemIcon_ItemSheet.plist is neither staged nor in place"},
        {"the staging folder is a link",
         [&]
         {
             std::filesystem::rename(ContentInstall::stagingFolder(), outside);
             std::filesystem::create_directory_symlink(outside, stagingWithoutSlash());
         },
         "is a symbolic link"},
        {"a staged file is a link",
         [&]
         {
             const std::string staged = ContentInstall::stagingFolder() + contentName("AquariumInfo");
             std::filesystem::create_directories(outside);
             std::filesystem::rename(staged, outside + contentName("AquariumInfo"));
             std::filesystem::create_symlink(outside + contentName("AquariumInfo"), staged);
         },
         "AquariumInfo.plist is not a plain file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(outside);
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(stagingWithoutSlash())))
            std::filesystem::remove(stagingWithoutSlash());
        stageVersionTwo();
        std::remove((intentPath() + ".corrupt").c_str());
        engine::ValueVector list;
        for (const std::string& name : names())
            list.push_back(Value(name));
        ASSERT_TRUE(files()->writeToFile(
            ValueMap{{"Version", Value("2")}, {"Files", Value(list)}, {"Values", Value(bonus())}}, intentPath()));
        c.prepare();
        std::vector<std::string> outsideBefore = listing(outside);

        test::LogCapture log;
        EXPECT_FALSE(ContentInstall::finishLeftover());
        EXPECT_TRUE(log.contains(c.logged, engine::LogLevel::Error)) << c.logged;
        EXPECT_EQ(log.problems().size(), 1u);
        EXPECT_TRUE(files()->isFileExist(intentPath() + ".corrupt"));
        EXPECT_EQ(listing(outside), outsideBefore) << "nothing taken from outside the staging folder";
        expectOneWholeVersion(false);
        EXPECT_TRUE(ContentInstall::finishLeftover()) << "set aside once";
        GameSettings::resetInstance();
    }
}

// The sync installs only from a staging folder of its own; a link there is removed, never what it points to.
TEST_F(ContentInstallLinkTest, AStagingFolderThatIsALinkIsRefusedAndOnlyTheLinkCleared)
{
    const std::string outside = m_dir.file("outside/");
    std::filesystem::rename(ContentInstall::stagingFolder(), outside);
    std::filesystem::create_directory_symlink(outside, stagingWithoutSlash());
    const std::vector<std::string> before = listing(outside);
    ASSERT_EQ(before.size(), 3u);
    {
        test::LogCapture log;
        EXPECT_FALSE(ContentInstall::install("2", names(), bonus()));
        EXPECT_TRUE(log.contains("is a symbolic link", engine::LogLevel::Error));
    }
    EXPECT_FALSE(files()->isFileExist(intentPath()));
    expectOneWholeVersion(false);
    ASSERT_TRUE(
        files()->writeToFile(ValueMap{{"Version", Value("2")}, {"Files", Value(engine::ValueVector{})}}, intentPath()));
    EXPECT_FALSE(ContentInstall::finishLeftover());
    expectOneWholeVersion(false);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(stagingWithoutSlash())));
    EXPECT_EQ(listing(outside), before);
}

TEST_F(ContentInstallTest, ValuesTheGameCannotHoldAreRefused)
{
    const ValueMap cases[] = {
        {{ContentInstall::kYoyakuPointKey, Value(-1)}},
        {{ContentInstall::kYoyakuPointKey, Value(ContentInstall::kMaxYoyakuPoint + 1)}},
        {{ContentInstall::kYoyakuPointKey, Value("3000")}},
        {{"GoldCntKey", Value(999999)}}, // a record sets the bonus, never the purse
    };
    for (const ValueMap& values : cases)
    {
        SCOPED_TRACE(values.begin()->first + " " + values.begin()->second.asString());
        test::LogCapture log;
        EXPECT_FALSE(ContentInstall::install("2", names(), values));
        EXPECT_TRUE(log.contains("which is refused; nothing installed", engine::LogLevel::Error));
        EXPECT_FALSE(files()->isFileExist(intentPath()));
        expectOneWholeVersion(false);
        // A hand-made intent carrying it is set aside, not applied.
        ASSERT_TRUE(files()->writeToFile(
            ValueMap{{"Version", Value("2")}, {"Files", Value(engine::ValueVector{})}, {"Values", Value(values)}},
            intentPath()));
        GameSettings::resetInstance();
        EXPECT_FALSE(ContentInstall::finishLeftover());
        expectOneWholeVersion(false);
        EXPECT_EQ(GameSettings::getInstance()->getGoldCnt(), 0);
        GameSettings::resetInstance();
    }
}

} // namespace
