/*
 * Runs the Linux FileUtils singleton against a scratch tree. It covers lookup by search path and
 * resolution folder with its cache, the filename lookup dictionary, whole-file reads, writes that
 * keep the old file on failure, the directory helpers, the writable and caches folders, base64,
 * and reading entries from zip archives. Each fixture test points the writable and caches folders
 * into the temporary folder through environment variables, and sets the bundle path to a fresh
 * folder. It then destroys the singleton in TearDown, so every test starts with default lists and
 * no cached lookups. Relative names resolve against that bundle folder.
 */
#include "engine/core/FileUtils.h"

#include "engine/core/FileUtilsLinux.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{

class FileUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Environment variables are set before getInstance; the instance is then cast to
        // FileUtilsLinux to reach setBundlePath.
        setenv("ENGINE_WRITABLE_DIR", m_dir.file("documents").c_str(), 1);
        setenv("ENGINE_CACHES_DIR", m_dir.file("caches").c_str(), 1);
        fs::create_directories(bundle());
        m_files = static_cast<engine::FileUtilsLinux*>(engine::FileUtils::getInstance());
        ASSERT_NE(m_files, nullptr);
        m_files->setBundlePath(bundle());
    }

    void TearDown() override
    {
        // Destroying the singleton makes the next getInstance build a new one, with initial lists
        // and an empty cache.
        engine::FileUtils::destroyInstance();
        unsetenv("ENGINE_WRITABLE_DIR");
        unsetenv("ENGINE_CACHES_DIR");
    }

    // The trailing '/' lets names be appended directly.
    std::string bundle() const { return m_dir.file("bundle/"); }

    // Writes a file below the bundle (relative) or at an absolute path, creating its folders.
    std::string put(const std::string& name, const std::string& content = "x")
    {
        // A leading '/' marks an absolute path, and any other name is placed under the bundle.
        // Missing folders are created first, so a test can write deep paths in one call.
        std::string path = name[0] == '/' ? name : bundle() + name;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static size_t entriesIn(const std::string& folder)
    {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    test::TempDir m_dir;
    engine::FileUtilsLinux* m_files = nullptr;
};

TEST_F(FileUtilsTest, InitialListsHoldTheEmptyEntry)
{
    // Each list starts with a single empty entry, which stands for the bundle root and for no
    // resolution subfolder.
    EXPECT_EQ(m_files->getSearchPaths(), std::vector<std::string>{""});
    EXPECT_EQ(m_files->getSearchResolutionsOrder(), std::vector<std::string>{""});
}

TEST_F(FileUtilsTest, EmptyAndAbsoluteNames)
{
    EXPECT_EQ(m_files->fullPathForFilename(""), "");
    EXPECT_EQ(m_files->fullPathForFilename("/no/such/file.png"), "/no/such/file.png");
    // Absolute names come back as given even when the file is missing, while a missing relative
    // name gives an empty string.
    EXPECT_EQ(m_files->fullPathForFilename("missing.png"), "");
}

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder)
{
    put("hd/ui/btn.png");
    put("ui/btn.png");
    m_files->setSearchPaths({"hd"});
    // The setter appends '/' to each entry and adds the empty entry last, so hd is tried before
    // the bundle root.
    EXPECT_EQ(m_files->getSearchPaths(), (std::vector<std::string>{"hd/", ""}));
    EXPECT_EQ(m_files->fullPathForFilename("ui/btn.png"), bundle() + "hd/ui/btn.png");

    m_files->setSearchPaths({});
    EXPECT_EQ(m_files->getSearchPaths(), std::vector<std::string>{""});
    EXPECT_EQ(m_files->fullPathForFilename("ui/btn.png"), bundle() + "ui/btn.png");
}

TEST_F(FileUtilsTest, AbsoluteSearchPathUsesTheFileSystem)
{
    std::string other = m_dir.file("other/");
    put(other + "a.plist");
    // The slash is stripped before the call, so the setter's own appending is what gets checked.
    // An absolute entry is used as it stands and is not joined to the bundle.
    m_files->setSearchPaths({other.substr(0, other.size() - 1)});
    EXPECT_EQ(m_files->getSearchPaths(), (std::vector<std::string>{other, ""}));
    EXPECT_EQ(m_files->fullPathForFilename("a.plist"), other + "a.plist");
}

TEST_F(FileUtilsTest, CacheIsStaleUntilPurgedOrListsChange)
{
    std::string hdCopy = put("hd/a.png");
    put("a.png");
    m_files->setSearchPaths({"hd"});
    ASSERT_EQ(m_files->fullPathForFilename("a.png"), hdCopy);

    fs::remove(hdCopy);
    EXPECT_EQ(m_files->fullPathForFilename("a.png"), hdCopy); // cached answer outlives the file

    m_files->purgeCachedEntries();
    // After the purge the search runs again, and with hd/a.png gone it falls through to the bundle
    // root.
    EXPECT_EQ(m_files->fullPathForFilename("a.png"), bundle() + "a.png");

    put("hd/a.png");
    m_files->setSearchResolutionsOrder({""}); // any list setter empties the cache
    // hd/a.png exists again and is tried first, so the answer returns to it.
    EXPECT_EQ(m_files->fullPathForFilename("a.png"), hdCopy);

    fs::remove(bundle() + "a.png");
    fs::remove(hdCopy);
    // Setting the lookup dictionary, even to an empty one, also clears the cache; with both copies
    // gone, nothing is found.
    m_files->setFilenameLookupDictionary({});
    EXPECT_EQ(m_files->fullPathForFilename("a.png"), "");
}

TEST_F(FileUtilsTest, ResolutionDirectoriesSitBetweenFolderAndFile)
{
    put("hd/ui/x2/btn.png");
    put("hd/ui/btn.png");
    m_files->setSearchPaths({"hd"});
    // No resolution folder has been added yet, so x2 is not tried although it holds a copy.
    EXPECT_EQ(m_files->fullPathForFilename("ui/btn.png"), bundle() + "hd/ui/btn.png");

    // Adding a resolution directory keeps earlier answers but applies to new names.
    put("hd/ui/other.png");
    put("hd/ui/x2/other.png");
    // The true argument puts x2 in front of the existing entries, giving x2/ and then the empty
    // entry.
    m_files->addSearchResolutionsOrder("x2", true);
    EXPECT_EQ(m_files->getSearchResolutionsOrder(), (std::vector<std::string>{"x2/", ""}));
    EXPECT_EQ(m_files->fullPathForFilename("ui/btn.png"), bundle() + "hd/ui/btn.png");
    // A new name is searched as search path, then the name's folder, then the resolution folder,
    // then the file name: hd/ + ui/ + x2/ + other.png.
    EXPECT_EQ(m_files->fullPathForFilename("ui/other.png"), bundle() + "hd/ui/x2/other.png");
}

TEST_F(FileUtilsTest, SetSearchResolutionsOrderAddsTheEmptyEntryOnce)
{
    // The empty entry is appended only if it is absent; when present it keeps its given place.
    // Each other entry gains a '/' unless it already ends with one.
    struct Case
    {
        std::vector<std::string> in;
        std::vector<std::string> out;
    } cases[] = {
        {{"x2"}, {"x2/", ""}},
        {{"", "x2"}, {"", "x2/"}},
        {{"a/", "b"}, {"a/", "b/", ""}},
        {{}, {""}},
    };
    for (const auto& c : cases)
    {
        m_files->setSearchResolutionsOrder(c.in);
        EXPECT_EQ(m_files->getSearchResolutionsOrder(), c.out);
    }
}

TEST_F(FileUtilsTest, OnlyRegularFilesAreFound)
{
    fs::create_directories(bundle() + "folder.png");
    // A folder named like a file is not found by lookup and does not count as an existing file,
    // whether named relatively or absolutely.
    EXPECT_EQ(m_files->fullPathForFilename("folder.png"), "");
    EXPECT_FALSE(m_files->isFileExist("folder.png"));
    EXPECT_FALSE(m_files->isFileExist(bundle() + "folder.png"));
    put("real.png");
    EXPECT_TRUE(m_files->isFileExist("real.png"));
    EXPECT_TRUE(m_files->isFileExist(bundle() + "real.png"));
}

TEST_F(FileUtilsTest, DirectoryExistenceUsesSearchPaths)
{
    fs::create_directories(bundle() + "hd/fonts");
    m_files->setSearchPaths({"hd"});
    EXPECT_TRUE(m_files->isDirectoryExist(bundle() + "hd/fonts"));
    EXPECT_FALSE(m_files->isDirectoryExist("fonts")); // relative directories are tested as given
    m_files->setSearchPaths({bundle() + "hd"});
    // Under an absolute search path the relative name fonts is found, although under the relative
    // search path hd it was not.
    EXPECT_TRUE(m_files->isDirectoryExist("fonts"));
    EXPECT_FALSE(m_files->isDirectoryExist("nothing"));
}

TEST_F(FileUtilsTest, LookupDictionaryRenamesRequests)
{
    put("new.png");
    engine::ValueMap dict;
    dict["old.png"] = engine::Value("new.png");
    m_files->setFilenameLookupDictionary(dict);
    EXPECT_EQ(m_files->fullPathForFilename("old.png"), bundle() + "new.png");
    // The dictionary also applies to fullPathFromRelativeFile, which swaps the renamed file into
    // the folder of the relative file. A relative file with no folder yields the bare name.
    EXPECT_EQ(m_files->fullPathFromRelativeFile("old.png", "/a/b/c.plist"), "/a/b/new.png");
    EXPECT_EQ(m_files->fullPathFromRelativeFile("x.png", "c.plist"), "x.png");
}

TEST_F(FileUtilsTest, LookupDictionaryFileNeedsVersionOne)
{
    put("new.png");
    // Writes a plist holding a metadata version and, optionally, the filenames map.
    auto makeFile = [&](int version, bool withFilenames)
    {
        engine::ValueMap metadata;
        metadata["version"] = engine::Value(version);
        engine::ValueMap filenames;
        filenames["old.png"] = engine::Value("new.png");
        engine::ValueMap root;
        root["metadata"] = engine::Value(metadata);
        if (withFilenames)
            root["filenames"] = engine::Value(filenames);
        EXPECT_TRUE(m_files->writeToFile(root, bundle() + "lookup.plist"));
    };

    makeFile(2, true);
    m_files->loadFilenameLookupDictionaryFromFile("lookup.plist");
    // Version 2 is not loaded.
    EXPECT_EQ(m_files->fullPathForFilename("old.png"), "");

    makeFile(1, false);
    m_files->loadFilenameLookupDictionaryFromFile("lookup.plist");
    // Version 1 without a filenames map installs no renames.
    EXPECT_EQ(m_files->fullPathForFilename("old.png"), "");

    makeFile(1, true);
    m_files->loadFilenameLookupDictionaryFromFile("lookup.plist");
    EXPECT_EQ(m_files->fullPathForFilename("old.png"), bundle() + "new.png");
}

TEST_F(FileUtilsTest, WholeFileReads)
{
    put("five.bin", std::string("ab\0cd", 5));
    put("empty.bin", "");
    // The string read gives only "ab" here, while the Data read keeps all five bytes, the zero
    // included.
    EXPECT_EQ(m_files->getStringFromFile("five.bin"), "ab");
    engine::Data data = m_files->getDataFromFile("five.bin");
    ASSERT_EQ(data.getSize(), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), 5), std::string("ab\0cd", 5));
    // An empty file gives null Data, just as a missing file or an empty name does.
    EXPECT_TRUE(m_files->getDataFromFile("empty.bin").isNull());
    EXPECT_TRUE(m_files->getDataFromFile("missing.bin").isNull());
    EXPECT_TRUE(m_files->getDataFromFile("").isNull());
    EXPECT_EQ(m_files->getStringFromFile("missing.bin"), "");

    ssize_t size = -1;
    // The caller frees the returned buffer. On failure the size is set to 0, as the -1 set before
    // each call shows.
    unsigned char* bytes = m_files->getFileData("five.bin", "rb", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 5);
    free(bytes);
    size = -1;
    EXPECT_EQ(m_files->getFileData("missing.bin", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(FileUtilsTest, DirectoriesAndFifosAreNotRead)
{
    const std::string folder = m_dir.file("folder");
    fs::create_directories(folder);
    const std::string fifo = m_dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    test::LogCapture log;
    // Each path is refused and a warning naming it is logged. The test would hang if the fifo were
    // opened for a blocking read, since no writer ever opens it.
    for (const std::string& path : {folder, fifo})
    {
        EXPECT_TRUE(m_files->getDataFromFile(path).isNull()) << path;
        EXPECT_EQ(m_files->getStringFromFile(path), "") << path;
        ssize_t size = -1;
        EXPECT_EQ(m_files->getFileData(path, "rb", &size), nullptr) << path;
        EXPECT_EQ(size, 0) << path;
        EXPECT_TRUE(log.contains(path + " is not a regular file", engine::LogLevel::Warning)) << path;
    }
}

TEST_F(FileUtilsTest, WritesReplaceTheWholeFile)
{
    test::LogCapture log;
    std::string path = m_dir.file("out.txt");
    ASSERT_TRUE(m_files->writeStringToFile("a much longer first version", path));
    // The shorter second write leaves no tail of the first, and its zero byte is kept.
    ASSERT_TRUE(m_files->writeStringToFile(std::string("x\0y", 3), path));
    EXPECT_EQ(slurp(path), std::string("x\0y", 3));
    EXPECT_EQ(entriesIn(m_dir.path()), 2u); // bundle/ and out.txt: no temporary left behind

    // A failed write does not create the missing folder, and it logs a warning.
    EXPECT_FALSE(m_files->writeStringToFile("x", m_dir.file("no/such/dir/out.txt")));
    EXPECT_FALSE(fs::exists(m_dir.file("no")));
    EXPECT_TRUE(log.contains("FileUtils: failed to write", engine::LogLevel::Warning));
}

// A write that fails part-way (here: the file-size limit standing in for a full disk) keeps the old file.
TEST_F(FileUtilsTest, FailedWriteKeepsTheOldFile)
{
    std::string path = m_dir.file("save.svd");
    ASSERT_TRUE(m_files->writeStringToFile("old content", path));

    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limited);
    test::LogCapture log;
    // Both the string write and the plist write fail under the lowered limit, while the old file
    // stays.
    bool written = m_files->writeStringToFile(std::string(100000, 'n'), path);
    engine::ValueMap big;
    big["k"] = engine::Value(std::string(100000, 'v'));
    bool plistWritten = m_files->writeValueMapToFile(big, path);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(plistWritten);
    // One log line for each failed write, carrying the path and the system's text for EFBIG.
    EXPECT_EQ(log.count("FileUtils: failed to write " + path + ": File too large"), 2u) << log.problems().size();
    EXPECT_EQ(slurp(path), "old content");
    EXPECT_EQ(entriesIn(m_dir.path()), 2u);
}

TEST_F(FileUtilsTest, FileExtension)
{
    struct Case
    {
        const char* path;
        const char* extension;
    } cases[] = {{"Dir.old/Readme", ".old/readme"}, {"A.PNG", ".png"}, {"none", ""}, {"a.b.Plist", ".plist"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(m_files->getFileExtension(c.path), c.extension) << c.path;
}

TEST_F(FileUtilsTest, RenameAndSize)
{
    std::string dir = m_dir.path();
    put(dir + "dira", "12345");
    // renameFile joins the folder and each name directly, so the folder prefix ending in "dir"
    // turns dira into dirb.
    EXPECT_TRUE(m_files->renameFile(dir + "dir", "a", "b"));
    EXPECT_TRUE(fs::exists(dir + "dirb"));
    EXPECT_EQ(m_files->getFileSize(dir + "dirb"), 5);
    EXPECT_EQ(m_files->getFileSize(dir + "missing"), -1);
    // A missing absolute path gives -1 but a missing relative name gives 0, while the relative
    // name below is found through lookup in the bundle.
    EXPECT_EQ(m_files->getFileSize("missing"), 0);
    put("rel.bin", "123");
    EXPECT_EQ(m_files->getFileSize("rel.bin"), 3);
    EXPECT_TRUE(m_files->removeFile(dir + "dirb"));
    // Removing a file that is already gone fails.
    EXPECT_FALSE(m_files->removeFile(dir + "dirb"));
}

TEST_F(FileUtilsTest, CreateDirectoryMakesEveryLevel)
{
    std::string path = m_dir.file("a/b/c");
    EXPECT_TRUE(m_files->createDirectory(path));
    EXPECT_TRUE(fs::is_directory(path));
    // An existing folder, named with a trailing '/', still counts as success.
    EXPECT_TRUE(m_files->createDirectory(path + "/"));
    put(m_dir.file("file"));
    // A level that is a regular file makes creation fail.
    EXPECT_FALSE(m_files->createDirectory(m_dir.file("file/sub")));
}

TEST_F(FileUtilsTest, RemoveDirectoryWalksTheTreeWithoutAShell)
{
    // Shell metacharacters in the name must be plain characters.
    std::string tree = m_dir.file("odd \"name\" $(touch pwned); `x`/");
    put(tree + "a/b/c.txt");
    put(tree + "top.txt");
    std::string outside = m_dir.file("outside/");
    put(outside + "keep.txt");
    // A link to a folder outside the tree, whose content must survive the removal.
    fs::create_directory_symlink(outside, tree + "link");

    EXPECT_FALSE(m_files->removeDirectory(tree.substr(0, tree.size() - 1))); // needs the trailing '/'
    EXPECT_TRUE(fs::exists(tree + "top.txt"));

    EXPECT_TRUE(m_files->removeDirectory(tree));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(fs::exists(outside + "keep.txt")); // the link was removed, not followed
    // The touch in the folder's name would have created this file in the working folder if the
    // name had been passed to a shell.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(m_files->removeDirectory(tree)); // nothing left to remove
    // An empty path fails.
    EXPECT_FALSE(m_files->removeDirectory(""));
}

TEST_F(FileUtilsTest, WritableAndCachesFolders)
{
    std::string writable = m_files->getWritablePath();
    // The folder comes from the variable set in SetUp, gains a trailing '/', and exists once it
    // has been asked for.
    EXPECT_EQ(writable, m_dir.file("documents/"));
    EXPECT_TRUE(fs::is_directory(writable));
    EXPECT_EQ(m_files->getCachesPath(), m_dir.file("caches/"));
    EXPECT_TRUE(fs::is_directory(m_dir.file("caches")));

    // An explicitly set path is returned just as given.
    m_files->setWritablePath("/elsewhere/");
    EXPECT_EQ(m_files->getWritablePath(), "/elsewhere/");
}

TEST_F(FileUtilsTest, WritableFolderDefaultsToXdgDataHome)
{
    unsetenv("ENGINE_WRITABLE_DIR");
    unsetenv("ENGINE_CACHES_DIR");
    setenv("XDG_DATA_HOME", m_dir.file("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", m_dir.file("cache").c_str(), 1);
    engine::FileUtils::setBundleIdentifier("com.test.app");
    std::string writable = m_files->getWritablePath();
    std::string caches = m_files->getCachesPath();
    // The identifier is set back straight after the paths are read and before any check, so a
    // failing check cannot leave it changed for later tests.
    engine::FileUtils::setBundleIdentifier("com.example.aquarium");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(writable, m_dir.file("data/com.test.app/"));
    EXPECT_EQ(caches, m_dir.file("cache/com.test.app/"));
    EXPECT_TRUE(fs::is_directory(writable));
}

// Without HOME the folders must not fall back to a folder every user can write (the system temporary folder):
// the user's home comes from the password database.
TEST_F(FileUtilsTest, WithoutHomeTheFoldersLieInTheUsersHomeFromThePasswordDatabase)
{
    // The expected home comes from the password entry for the real uid, and it must be absolute
    // for the expected paths to hold.
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->pw_dir[0], '/');
    const char* savedHome = std::getenv("HOME");
    const std::string home = savedHome ? savedHome : "";
    unsetenv("ENGINE_WRITABLE_DIR");
    unsetenv("ENGINE_CACHES_DIR");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    struct Case
    {
        const char* home; // null: unset
        const char* what;
    } cases[] = {{nullptr, "unset"}, {"", "empty"}, {"relative/home", "relative"}};
    const std::string id = engine::FileUtils::getBundleIdentifier();
    for (const Case& c : cases)
    {
        if (c.home)
            setenv("HOME", c.home, 1);
        else
            unsetenv("HOME");
        // The static helpers are called directly, so paths already taken by the instance play no
        // part.
        const std::string writable = engine::FileUtilsLinux::defaultWritablePath();
        const std::string caches = engine::FileUtilsLinux::defaultCachesPath();
        EXPECT_EQ(writable, std::string(user->pw_dir) + "/.local/share/" + id + "/") << c.what;
        EXPECT_EQ(caches, std::string(user->pw_dir) + "/.cache/" + id + "/") << c.what;
        // rfind from position 0 tests for a prefix: the writable folder must not start with /tmp.
        EXPECT_NE(writable.rfind("/tmp", 0), 0u) << c.what;
    }
    // HOME is restored or unset to match how the test found it.
    if (savedHome)
        setenv("HOME", home.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(Base64Test, DecodeTable)
{
    struct Case
    {
        const char* input;
        // An error gives 0 and null.
        int length; // -1: error
        std::string bytes;
    } cases[] = {
        {"TWFu", 3, "Man"},
        {"TWFuTWFu", 6, "ManMan"},
        {"TWE=", 2, "Ma"},
        {"TQ==", 1, "M"},
        {"TWFuTQ", 3, "Man"}, // two characters left over without '=' are dropped
        {"TW\nFu\r\n", 3, "Man"},
        {"T=", -1, ""},
        {"", 0, ""},
        {"/+/+", 3, "\xff\xef\xfe"},
    };
    for (const auto& c : cases)
    {
        unsigned char* out = nullptr;
        int length = engine::base64Decode(reinterpret_cast<const unsigned char*>(c.input),
                                          static_cast<unsigned>(strlen(c.input)), &out);
        if (c.length < 0)
        {
            EXPECT_EQ(length, 0) << c.input;
            EXPECT_EQ(out, nullptr) << c.input;
            continue;
        }
        ASSERT_EQ(length, c.length) << c.input;
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(length)), c.bytes) << c.input;
        free(out);
    }
}

TEST(Base64Test, EncodeRoundTrips)
{
    for (const std::string& text : std::vector<std::string>{"", "M", "Ma", "Man", std::string("\0\xff\x10 binary", 10)})
    {
        std::string encoded = engine::base64Encode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        // Encoded output is always padded to a multiple of four characters, and decoding returns
        // the exact bytes, zero bytes included.
        EXPECT_EQ(encoded.size() % 4, 0u);
        unsigned char* out = nullptr;
        int length = engine::base64Decode(reinterpret_cast<const unsigned char*>(encoded.data()),
                                          static_cast<unsigned>(encoded.size()), &out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(length)), text);
        free(out);
    }
}

class FileUtilsZipTest : public FileUtilsTest
{
protected:
    // Returns "<null>" when no buffer comes back; otherwise it copies size bytes and frees the
    // buffer.
    std::string readEntry(const std::string& zip, const std::string& entry, ssize_t* size)
    {
        unsigned char* bytes = m_files->getFileDataFromZip(zip, entry, size);
        if (!bytes)
            return "<null>";
        std::string text(reinterpret_cast<char*>(bytes), static_cast<size_t>(*size));
        free(bytes);
        return text;
    }
};

TEST_F(FileUtilsZipTest, ReadsStoredAndDeflatedEntries)
{
    test::ZipBuilder zip;
    zip.add("stored.txt", "plain text");
    std::string big(100000, 'z');
    zip.add("dir/deflated.txt", big, true);
    zip.add("empty.txt", "");
    std::string path = put(m_dir.file("a.zip"), zip.build());

    ssize_t size = -1;
    EXPECT_EQ(readEntry(path, "stored.txt", &size), "plain text");
    EXPECT_EQ(size, 10);
    EXPECT_EQ(readEntry(path, "dir/deflated.txt", &size), big);
    EXPECT_EQ(size, 100000);
    // An empty entry gives a non-null buffer with size 0, as opposed to the "<null>" of a miss.
    EXPECT_EQ(readEntry(path, "empty.txt", &size), "");
    EXPECT_EQ(size, 0);

    EXPECT_EQ(readEntry(path, "STORED.TXT", &size), "<null>"); // exact match only
    // Names match case-sensitively, and a miss sets size to 0.
    EXPECT_EQ(size, 0);
    EXPECT_EQ(readEntry(m_dir.file("missing.zip"), "stored.txt", &size), "<null>");
    EXPECT_EQ(readEntry("", "stored.txt", &size), "<null>");
}

TEST_F(FileUtilsZipTest, CorruptEntriesGiveNull)
{
    test::LogCapture log;
    test::ZipBuilder zip;
    zip.add("a.txt", "some entry content");
    std::string good = zip.build();

    std::string flipped = good;
    flipped[zip.firstDataOffset() + 3] ^= 0x20; // checksum no longer matches
    std::string path = put(m_dir.file("crc.zip"), flipped);
    ssize_t size = -1;
    EXPECT_EQ(readEntry(path, "a.txt", &size), "<null>");
    EXPECT_EQ(size, 0);

    test::ZipBuilder deflated;
    deflated.add("d.txt", std::string(5000, 'q'), true);
    std::string broken = deflated.build();
    // Inverting a byte of the compressed stream makes either inflation or the checksum fail.
    broken[deflated.firstDataOffset() + 2] ^= 0xFF;
    path = put(m_dir.file("inflate.zip"), broken);
    EXPECT_EQ(readEntry(path, "d.txt", &size), "<null>");

    path = put(m_dir.file("truncated.zip"), good.substr(0, good.size() / 2));
    EXPECT_EQ(readEntry(path, "a.txt", &size), "<null>");
    // At least one of the three failures logs a corruption warning.
    EXPECT_TRUE(log.contains("is corrupt", engine::LogLevel::Warning));
}

TEST_F(FileUtilsZipTest, ImplausibleSizeIsRefusedBeforeAllocating)
{
    test::LogCapture log;
    test::ZipBuilder zip;
    zip.add("a.txt", "tiny", true);
    std::string bytes = zip.build();
    // Patch the uncompressed size (local header offset 22, central header offset 24) to 3 GiB.
    auto patch = [&](size_t offset)
    {
        // Writes a little-endian 32-bit value in which only the top byte is nonzero.
        bytes[offset] = 0;
        bytes[offset + 1] = 0;
        bytes[offset + 2] = 0;
        bytes[offset + 3] = static_cast<char>(0xC0);
    };
    patch(22);
    // Finds the central directory record by its signature, so both copies of the size are patched
    // and agree with each other.
    size_t central = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    patch(central + 24);
    std::string path = put(m_dir.file("huge.zip"), bytes);
    ssize_t size = -1;
    EXPECT_EQ(readEntry(path, "a.txt", &size), "<null>");
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(log.contains("claims an implausible size", engine::LogLevel::Warning));
}

} // namespace
