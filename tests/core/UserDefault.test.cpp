/*
 * Exercises the key-value settings store. A per-test documents folder named through
 * ENGINE_WRITABLE_DIR holds UserDefault.plist, and a caches folder shared by the whole process
 * holds an older XML file whose entries the store takes over. store() fetches the singleton, and
 * reopen() destroys it so the next call loads from disk again. TearDown destroys both the store
 * and FileUtils instances so none carries into the next test. The tests cover typed round trips
 * across a forked process, refusal of text that is not UTF-8, deletion, keeping damaged files
 * aside, and migration of the older file's values.
 */
#include "engine/core/UserDefault.h"

#include "engine/core/FileUtils.h"

#include "support/DamagedFileCase.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace
{

class UserDefaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment is set before any test calls store(), so the first instance sees these
        // folders.
        setenv("ENGINE_WRITABLE_DIR", m_dir.file("documents").c_str(), 1);
        // The legacy file's path is fixed once per process, so its folder outlives each test.
        setenv("ENGINE_CACHES_DIR", caches().path().c_str(), 1);
        // Each test starts without the older file unless it writes one itself.
        fs::remove(legacyPath());
    }

    void TearDown() override
    {
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        fs::remove(legacyPath());
        unsetenv("ENGINE_WRITABLE_DIR");
        unsetenv("ENGINE_CACHES_DIR");
    }

    // The function-local static is created on first call and shared by every test in the process.
    static test::TempDir& caches()
    {
        static test::TempDir dir;
        return dir;
    }

    static std::string legacyPath() { return caches().file("UserDefault.xml"); }

    // children is inserted as raw XML, so callers escape text themselves, as LegacyConversions
    // does with &amp;.
    static void writeLegacy(const std::string& children)
    {
        std::ofstream(legacyPath()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>" << children
                                    << "</userDefaultRoot>\n";
    }

    static std::string slurp(const std::string& path)
    {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

    // Drops the instance so the next call reads the file afresh.
    void reopen() { engine::UserDefault::destroyInstance(); }

    test::TempDir m_dir;
};

TEST_F(UserDefaultTest, MissingKeyGivesDefaultAndWritesNothing)
{
    EXPECT_EQ(store()->getIntegerForKey("Nothing", 17), 17);
    EXPECT_EQ(store()->getStringForKey("Nothing", "dflt"), "dflt");
    EXPECT_TRUE(store()->getDataForKey("Nothing", engine::Data()).isNull());
    // A flush with nothing set succeeds, yet the next line expects no file to have been created.
    EXPECT_TRUE(store()->flush());
    EXPECT_FALSE(fs::exists(store()->getStorePath()));
}

TEST_F(UserDefaultTest, SetThenGetWithoutFlush)
{
    store()->setStringForKey("Name", "first");
    store()->setStringForKey("Name", "second");
    EXPECT_EQ(store()->getStringForKey("Name", ""), "second");
    // After the integer write, getDataForKey gives null, showing that the integer replaced the
    // string under the same key.
    store()->setIntegerForKey("Name", 5); // a key holds one value whatever its type
    EXPECT_EQ(store()->getIntegerForKey("Name", 0), 5);
    EXPECT_TRUE(store()->getDataForKey("Name", engine::Data()).isNull());
    // The store file sits directly under the ENGINE_WRITABLE_DIR folder.
    EXPECT_EQ(store()->getStorePath(), m_dir.file("documents/UserDefault.plist"));
}

TEST_F(UserDefaultTest, TypedValuesSurviveASecondProcess)
{
    const unsigned char bytes[] = {0, 1, 0xFF, 'z'};
    // The writer runs in a separate process, so the parent's reads below must come from the file
    // on disk. The child ends with _exit, which skips gtest's exit handling, so its exit status, 0
    // only if flush succeeded, is the only result passed back.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        engine::UserDefault* writer = engine::UserDefault::getInstance();
        writer->setBoolForKey("TutorialFlg", true);
        writer->setIntegerForKey("MovieAdCntKey", -12);
        writer->setFloatForKey("Volume", 0.75f);
        writer->setDoubleForKey("ShopDatekey", 1712345678.25);
        writer->setStringForKey("PostTweetDateKey", "2024/05/01 \xE6\x97\xA5");
        engine::Data data;
        data.copy(bytes, sizeof(bytes));
        writer->setDataForKey("Blob", data);
        _exit(writer->flush() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // This test has not created an instance in the parent before this line, so this first call
    // loads what the child flushed.
    EXPECT_TRUE(store()->getBoolForKey("TutorialFlg", false));
    EXPECT_EQ(store()->getIntegerForKey("MovieAdCntKey", 0), -12);
    EXPECT_EQ(store()->getFloatForKey("Volume", 0), 0.75f);
    EXPECT_EQ(store()->getDoubleForKey("ShopDatekey", 0), 1712345678.25);
    EXPECT_EQ(store()->getStringForKey("PostTweetDateKey", ""), "2024/05/01 \xE6\x97\xA5");
    engine::Data data = store()->getDataForKey("Blob", engine::Data());
    ASSERT_EQ(data.getSize(), 4);
    // The expected bytes contain a zero byte, so both strings are built with an explicit length of
    // 4.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), 4), std::string("\0\1\xFFz", 4));
}

TEST_F(UserDefaultTest, TextThatIsNotUtf8IsRefusedAndTheStoreStaysWritable)
{
    test::LogCapture log;
    store()->setStringForKey("Name", "kept");
    // Three writes are refused: a value with an invalid UTF-8 sequence, a value with an embedded
    // NUL, and a key with a stray 0xFF byte. Each logs one problem, so the count is 3, and Name
    // keeps "kept".
    store()->setStringForKey("Name", "bad \xC3\x28 text");
    store()->setStringForKey("Nul", std::string("a\0b", 3));
    store()->setIntegerForKey("Key \xFF", 1);
    EXPECT_EQ(log.problems().size(), 3u);
    EXPECT_TRUE(log.contains("UserDefault: refused the value of 'Name'", engine::LogLevel::Warning));
    EXPECT_EQ(store()->getStringForKey("Name", ""), "kept");

    // A write after the refusals, a flush and a reload show the store was not left unusable.
    store()->setIntegerForKey("Later", 2);
    EXPECT_TRUE(store()->flush());
    reopen();
    EXPECT_EQ(store()->getStringForKey("Name", ""), "kept");
    EXPECT_EQ(store()->getIntegerForKey("Later", 0), 2);
}

TEST_F(UserDefaultTest, DeleteGivesTheDefaultAgainAfterReload)
{
    store()->setIntegerForKey("PopupKey", 3);
    store()->flush();
    // No flush follows the delete, yet the reloaded store must not give back 3.
    store()->deleteValueForKey("PopupKey");
    EXPECT_EQ(store()->getIntegerForKey("PopupKey", -1), -1);
    reopen();
    EXPECT_EQ(store()->getIntegerForKey("PopupKey", -1), -1);
}

TEST_F(UserDefaultTest, CorruptStoreStartsEmptyIsKeptAsideAndIsReplacedOnFlush)
{
    test::LogCapture log;
    fs::create_directories(m_dir.file("documents"));
    // The file holds text that is not a settings file, so the first read must start from an empty
    // store.
    std::ofstream(m_dir.file("documents/UserDefault.plist")) << "garbage";
    EXPECT_EQ(store()->getIntegerForKey("A", 9), 9);
    store()->setIntegerForKey("A", 1);
    EXPECT_TRUE(store()->flush());
    reopen();
    EXPECT_EQ(store()->getIntegerForKey("A", 9), 1);
    EXPECT_TRUE(log.contains("is not a settings file; starting empty", engine::LogLevel::Warning));
    // One warning across load, flush and reload: the rewrite must not be reported as damaged
    // again.
    EXPECT_EQ(log.count("is not a settings file"), 1u);
    EXPECT_EQ(slurp(m_dir.file("documents/UserDefault.plist.corrupt")), "garbage") << "the flush wrote over it";
}

// Settings damaged again after they were written anew: the copy kept the first time moves on to
// "<file>.corrupt.N" in the order the damages came, and the newest is at "<file>.corrupt".
TEST_F(UserDefaultTest, EachDamageOfTheStoreKeepsEveryCopyKeptBefore)
{
    fs::create_directories(m_dir.file("documents"));
    const std::string path = m_dir.file("documents/UserDefault.plist");
    const std::string kept = path + ".corrupt";
    // The second damage is well-formed XML whose root holds an array rather than a dictionary, and
    // it must still count as damage.
    const std::string damages[] = {"first damage", "<plist><array/></plist>", "third"};
    for (size_t n = 0; n < std::size(damages); ++n)
    {
        // Each pass damages the file the previous pass flushed. At n=1 the old .corrupt moves to
        // .corrupt.1, and at n=2 the file then at .corrupt moves to .corrupt.2, so damage k ends
        // up at .corrupt.(k+1).
        std::ofstream(path) << damages[n];
        test::LogCapture log;
        EXPECT_EQ(store()->getIntegerForKey("A", 9), 9) << n;
        store()->setIntegerForKey("A", 1);
        EXPECT_TRUE(store()->flush());
        reopen();
        EXPECT_EQ(log.problems().size(), 1u) << n;
        if (n > 0)
        {
            EXPECT_TRUE(log.contains("kept as " + kept + ", the copy kept there before moved to " + kept + "." +
                                         std::to_string(n),
                                     engine::LogLevel::Warning))
                << n;
        }
        EXPECT_EQ(slurp(kept), damages[n]) << n;
        for (size_t earlier = 0; earlier < n; ++earlier)
            EXPECT_EQ(slurp(kept + "." + std::to_string(earlier + 1)), damages[earlier]) << n;
        // The next number must not be used yet, so no copy is made beyond one per damage.
        EXPECT_FALSE(fs::exists(kept + "." + std::to_string(n + 1))) << n;
    }
}

// A settings file that could not be moved aside when the store started empty from it is not written over: each
// flush tries again, and fails until it is kept.
TEST_F(UserDefaultTest, ASettingsFileThatCouldNotBeKeptAsideIsNotWrittenOver)
{
    fs::create_directories(m_dir.file("documents"));
    const std::string path = m_dir.file("documents/UserDefault.plist");
    int saved = 0;
    // The helper receives the path and three steps: reopen and expect an empty store, save a new
    // value and report flush's result, and check whether the file on disk holds the latest saved
    // value. saved is bumped on every save so each check compares against a number not written
    // before.
    test::expectNoSaveWritesOverADamagedFileBeforeItIsKept(
        {path,
         [this]
         {
             reopen();
             EXPECT_EQ(store()->getIntegerForKey("A", -1), -1);
         },
         [this, &saved]
         {
             store()->setIntegerForKey("A", ++saved);
             return store()->flush();
         },
         [&path, &saved]
         { return engine::FileUtils::getInstance()->getValueMapFromFile(path)["A"] == engine::Value(saved); }});
}

TEST_F(UserDefaultTest, LegacyValueWinsAndMovesIntoTheStore)
{
    // The store already holds 7, but a read expects the older file's 42 to win and the entry to
    // leave that file while Other stays.
    store()->setIntegerForKey("Score", 7);
    writeLegacy("<Score>42</Score><Other>x</Other>");
    EXPECT_EQ(store()->getIntegerForKey("Score", 0), 42);
    EXPECT_EQ(slurp(legacyPath()).find("Score"), std::string::npos);
    EXPECT_NE(slurp(legacyPath()).find("Other"), std::string::npos);
    // The reload still gives 42, so the migrated value reached the store's own file without an
    // explicit flush in the test.
    reopen(); // migrated values were flushed
    EXPECT_EQ(store()->getIntegerForKey("Score", 0), 42);
}

TEST_F(UserDefaultTest, LegacyConversions)
{
    // B2 is expected to read false, so only the lowercase word true counts as true. The string
    // keeps its surrounding spaces and has &amp; unescaped.
    writeLegacy("<B1>true</B1><B2>TRUE</B2><F>2.5</F><D>-0.125</D><S> spaced &amp; text </S><Data>AQID</Data>"
                "<BadData>Q=</BadData><Empty/>");
    EXPECT_TRUE(store()->getBoolForKey("B1", false));
    EXPECT_FALSE(store()->getBoolForKey("B2", true));
    EXPECT_EQ(store()->getFloatForKey("F", 0), 2.5f);
    EXPECT_EQ(store()->getDoubleForKey("D", 0), -0.125);
    EXPECT_EQ(store()->getStringForKey("S", ""), " spaced & text ");
    engine::Data data = store()->getDataForKey("Data", engine::Data());
    // Only the size and the first and last bytes of the decoded data are checked.
    ASSERT_EQ(data.getSize(), 3);
    EXPECT_EQ(data.getBytes()[0], 1);
    EXPECT_EQ(data.getBytes()[2], 3);

    // Text that is not base64 stays in the file; the store answers.
    EXPECT_TRUE(store()->getDataForKey("BadData", engine::Data()).isNull());
    EXPECT_NE(slurp(legacyPath()).find("BadData"), std::string::npos);

    // An empty element is removed and the store answers.
    EXPECT_EQ(store()->getIntegerForKey("Empty", 4), 4);
    EXPECT_EQ(slurp(legacyPath()).find("Empty"), std::string::npos);
}

TEST_F(UserDefaultTest, SetterRemovesTheLegacyEntry)
{
    writeLegacy("<Key>old</Key><Keep>1</Keep>");
    store()->setStringForKey("Key", "new");
    EXPECT_EQ(slurp(legacyPath()).find("<Key>"), std::string::npos);
    EXPECT_EQ(store()->getStringForKey("Key", ""), "new");
}

TEST_F(UserDefaultTest, DrainedLegacyFileIsDeletedOnTheNextCall)
{
    writeLegacy("<Only>5</Only>");
    EXPECT_EQ(store()->getIntegerForKey("Only", 0), 5);
    // Taking the last entry leaves the file with an empty root element. The next call of any kind
    // is what deletes the file.
    EXPECT_TRUE(fs::exists(legacyPath())); // an empty root remains
    store()->getIntegerForKey("Anything", 0);
    EXPECT_FALSE(fs::exists(legacyPath()));
}

TEST_F(UserDefaultTest, UnreadableLegacyFileIsPassedOver)
{
    test::LogCapture log;
    // An empty file and a file with no XML both give the default. At least one of the two cases
    // must log the warning checked below.
    std::ofstream(legacyPath()) << "";
    EXPECT_EQ(store()->getIntegerForKey("K", 3), 3);
    std::ofstream(legacyPath()) << "no xml here";
    EXPECT_EQ(store()->getIntegerForKey("K", 3), 3);
    EXPECT_TRUE(log.contains("UserDefault: can not read xml file", engine::LogLevel::Warning));
}

} // namespace
