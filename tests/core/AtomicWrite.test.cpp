/*
 * Exercises writeFileAtomically and removeAtomicWriteLeftovers on real files in a temporary
 * folder. A write must leave either the old file or the whole new one. It must report the first
 * failing errno through the optional out-parameter and leave no stray entry on failure. A child
 * process killed part-way through a write leaves a real leftover, and the clean-up pass is then
 * checked against that leftover and a range of lookalikes. The file-size limit and the SIGXFSZ
 * handler are changed in the parent only around the failing write, and both are restored before
 * its checks run.
 */
#include "engine/core/AtomicWrite.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Reads the file as raw bytes, so zero bytes survive; a file that cannot be opened gives an empty
// string.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Counts only the direct entries of dir, not recursing, so a subfolder counts once.
size_t entriesIn(const std::string& dir)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and sticky
// bits.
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
    // Starts at -1 so the check below proves that success writes 0 rather than leaving the value
    // alone.
    int error = -1;
    ASSERT_TRUE(engine::writeFileAtomically(path, "a\0b", 3, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(slurp(path), std::string("a\0b", 3));
    EXPECT_EQ(modeOf(path), 0644u);
    // A single entry means no temporary file remains beside the written file.
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(AtomicWrite, ReplacedFileKeepsItsMode)
{
    test::TempDir dir;
    const std::string path = dir.file("save.svd");
    ASSERT_TRUE(engine::writeFileAtomically(path, "old", 3));
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // The empty write must succeed, since zero bytes is valid content, and the replacement keeps
    // the 0600 set by hand between the two writes.
    ASSERT_TRUE(engine::writeFileAtomically(path, "", 0));
    EXPECT_EQ(slurp(path), "");
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(AtomicWrite, FailuresReportTheFirstErrnoAndLeaveNothingBehind)
{
    test::TempDir dir;
    int error = 0;
    // A missing parent folder and an empty path both fail with ENOENT, and error is overwritten on
    // each failure.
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
    // Only the soft limit is lowered, so the saved pair can be restored. With SIGXFSZ ignored,
    // going past the limit makes the write fail with EFBIG instead of killing the process.
    limited.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limited);
    const std::string big(100000, 'n');
    const bool written = engine::writeFileAtomically(path, big.data(), big.size(), &error);
    // Restored before any check, so a failing check cannot leave the limit in force for later
    // tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(slurp(path), "old content");
    // The old content is intact and the partial temporary file has been removed.
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

// A writer killed mid-write leaves its temporary file; the clean-up takes those and nothing else that merely
// looks like one: links (and what they point to), folders, pipes, files with a second link, another user's
// files, names off the pattern or written for a file not named, and anything in a subfolder.
TEST(AtomicWrite, LeftoversOfAKilledWriteGoAndLookalikesStay)
{
    test::TempDir dir;
    test::TempDir outside;
    const std::string record = dir.file("com.example.GameData.svd");
    ASSERT_TRUE(engine::writeFileAtomically(record, "old", 3));

    // Killed by the file-size limit half-way through its write, as a kill would stop it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // In the child, SIGXFSZ is set to its default action, so going past the 4096-byte limit
        // kills the process and leaves its temporary file behind. Core dumps are turned off so the
        // kill writes no core file.
        signal(SIGXFSZ, SIG_DFL);
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
        struct rlimit limited = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limited);
        const std::string big(100000, 'n');
        engine::writeFileAtomically(record, big.data(), big.size());
        // _exit skips atexit handlers and gtest's teardown in the child. The child reaches it only
        // if the write stayed under the limit, which the parent's signal check would then report.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Ending by SIGXFSZ shows the write was cut off, rather than finishing or failing cleanly.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    ASSERT_EQ(entriesIn(dir.path()), 2u) << "the record and the killed write's temporary file";

    auto put = [](const std::string& path) { std::ofstream(path, std::ios::binary) << "user data"; };
    const std::string target = outside.file("notes.txt");
    put(target);
    // These match the pattern: a target name, then ".tmp-" starting at or after the end of that
    // name, then exactly six letters or digits.
    const char* const ours[] = {"com.example.ZukanData.svd.tmp-a1B2c3", "UserDefault.plist.tmp-ZZZZZZ"};
    for (const char* name : ours)
        put(dir.file(name));
    // Each name breaks the pattern in one way: five or seven characters after the dash, a space,
    // an upper-case TMP, a dot in the suffix, a ".tmp-" that overlaps the target's own trailing
    // dot, no target at all, or a target that is absent or misspelt.
    const std::vector<std::string> offPattern = {"com.example.short.tmp-a1B2c",
                                                 "com.example.long.tmp-a1B2c3d",
                                                 "com.example.space.tmp-a1 2c3",
                                                 "com.example.upper.TMP-a1B2c3",
                                                 "com.example.dot.tmp-a1.2c3",
                                                 "com.example.tmp-a1B2c3",
                                                 ".tmp-a1B2c3",
                                                 "notes.txt.tmp-a1B2c3",
                                                 "UserDefault.plis.tmp-a1B2c3"};
    for (const std::string& name : offPattern)
        put(dir.file(name));
    ASSERT_TRUE(fs::create_directory(dir.file("sub")));
    put(dir.file("sub/com.example.nested.svd.tmp-a1B2c3"));
    // The link points at a file outside dir, whose content must survive. The hard link gives its
    // file a link count of 2.
    fs::create_symlink(target, dir.file("com.example.link.tmp-a1B2c3"));
    ASSERT_TRUE(fs::create_directory(dir.file("com.example.dir.tmp-a1B2c3")));
    ASSERT_EQ(mkfifo(dir.file("com.example.fifo.tmp-a1B2c3").c_str(), 0600), 0);
    put(outside.file("kept.svd"));
    fs::create_hard_link(outside.file("kept.svd"), dir.file("com.example.hard.tmp-a1B2c3"));
    std::vector<std::string> stays = offPattern;
    stays.insert(stays.end(), {"sub", "com.example.link.tmp-a1B2c3", "com.example.dir.tmp-a1B2c3",
                               "com.example.fifo.tmp-a1B2c3", "com.example.hard.tmp-a1B2c3"});
    if (geteuid() == 0)
    {
        put(dir.file("com.example.theirs.svd.tmp-a1B2c3"));
        // Only root can hand a file to another uid, so this case runs only as root.
        ASSERT_EQ(chown(dir.file("com.example.theirs.svd.tmp-a1B2c3").c_str(), 65534, 65534), 0);
        stays.push_back("com.example.theirs.svd.tmp-a1B2c3");
    }

    const std::vector<std::string> targets = {"com.example.", "UserDefault.plist"};
    // Three go: the killed write's temporary file and the two names in ours.
    EXPECT_EQ(engine::removeAtomicWriteLeftovers(dir.path(), targets), 3);
    for (const std::string& name : stays)
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir.file(name)))) << name;
    for (const char* name : ours)
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file(name)))) << name;
    EXPECT_EQ(slurp(record), "old");
    EXPECT_EQ(slurp(target), "user data");
    EXPECT_EQ(slurp(dir.file("sub/com.example.nested.svd.tmp-a1B2c3")), "user data");
    // The extra one is the record itself.
    EXPECT_EQ(entriesIn(dir.path()), stays.size() + 1) << "the record and the lookalikes";
    // A second pass finds nothing left to remove.
    EXPECT_EQ(engine::removeAtomicWriteLeftovers(dir.path(), targets), 0);
    // Naming notes.txt as a target removes its leftover, and the count of 1 shows the empty target
    // added nothing.
    EXPECT_EQ(engine::removeAtomicWriteLeftovers(dir.path(), {"notes.txt", ""}), 1) << "named, it goes";
    // A missing folder and an empty path give 0 rather than an error.
    EXPECT_EQ(engine::removeAtomicWriteLeftovers(dir.file("missing/"), targets), 0);
    EXPECT_EQ(engine::removeAtomicWriteLeftovers("", targets), 0);
}

} // namespace
