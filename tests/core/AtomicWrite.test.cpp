#include "engine/core/AtomicWrite.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

size_t entriesIn(const std::string& dir)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

mode_t modeOf(const std::string& path)
{
    struct stat info;
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(AtomicWrite, NewFileGetsTheBytesAndTheUsualMode)
{
    test::TempDir dir;
    const std::string path = dir.file("new.bin");
    int error = -1;
    ASSERT_TRUE(engine::writeFileAtomically(path, "a\0b", 3, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(slurp(path), std::string("a\0b", 3));
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(AtomicWrite, ReplacedFileKeepsItsMode)
{
    test::TempDir dir;
    const std::string path = dir.file("save.svd");
    ASSERT_TRUE(engine::writeFileAtomically(path, "old", 3));
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(engine::writeFileAtomically(path, "", 0));
    EXPECT_EQ(slurp(path), "");
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(AtomicWrite, FailuresReportTheFirstErrnoAndLeaveNothingBehind)
{
    test::TempDir dir;
    int error = 0;
    EXPECT_FALSE(engine::writeFileAtomically(dir.file("no/such/dir/out"), "x", 1, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(engine::writeFileAtomically("", "x", 1, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(entriesIn(dir.path()), 0u);

    // The file-size limit stands in for a full disk: the write fails part-way.
    const std::string path = dir.file("save.svd");
    ASSERT_TRUE(engine::writeFileAtomically(path, "old content", 11));
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limited);
    const std::string big(100000, 'n');
    const bool written = engine::writeFileAtomically(path, big.data(), big.size(), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(slurp(path), "old content");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

} // namespace
