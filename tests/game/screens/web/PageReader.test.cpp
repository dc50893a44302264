#include "game/screens/web/PageReader.h"

#include "support/ChildTest.h"
#include "support/Eventually.h"
#include "tests/game/pagereader/DirectRead.h"
#include "tests/game/screens/web/HomepageFixture.h"
#include "tests/game/screens/web/HostilePages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sched.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr const char* kPageUrl = "http://maker.example/dir/page.html";

// Whether the process is gone: neither running nor left as a zombie.
bool processIsGone(pid_t process)
{
    return kill(process, 0) != 0 && errno == ESRCH;
}

// Restores the readers' settings a test changes.
struct ReaderSettings
{
    ~ReaderSettings()
    {
        PageReader::setDeadline(PageReader::kDefaultDeadlineSeconds);
        PageReader::setMemoryMib(0);
        PageReader::setProgram("");
        PageReader::setExecutableLink("");
    }
};

// Ordinary pages, sloppy ones included, come back exactly as the parser's whole tree reads.
TEST(PageReader, OrdinaryPagesReadAsTheParsersWholeTree)
{
    const std::string pages[] = {
        test::kPage,
        "<html><head><title>T</title><meta name=x content=y><script>var a = '<p>no</p>';</script></head>"
        "<body><noscript>no</noscript><template><p>no</p></template><style>b{}</style>"
        "<p>yes <img alt=\"picture\" src=a.png> <span>and</span></p><svg><title>no</title></svg>"
        "<a href=\"/x\"><div>one</div><div>link</div></a><a href=\"/empty\"></a><a>plain</a></body></html>",
        "<title>Not here</title><p>No such page.</p>",
        "<p>open <b>tags <i>never closed",
        // A select holding a script or a template, then the rest of the page.
        "<form><select><option>a</option><script>x()</script></select></form><h1>Title</h1><p>One</p>"
        "<ul><li>Two</li></ul><table><tr><td>Three</td></tr></table><p>Four <a href=\"/l\">link</a></p>",
        "<select><option>a</option><script></script></select><select><option>b</option></select><p>after",
        "<select><template><option>t</option></template></select><h2>Heading</h2><p>text",
        "<body><table><tr><td><select><template>Foo</template><caption>A</table><p>after",
        // Tables with captions.
        "<table><caption>Prices</caption><tr><th>Item<th>Gold<tr><td>Egg<td>300</table>",
        "<table><tr><td>cell<caption>late caption</caption><td>next</table>",
        // Foreign content.
        "<p>icon <svg viewBox=\"0 0 1 1\"><title>pic</title><circle r=1 /></svg> after</p>"
        "<math><mi>x</mi><mo>=</mo></math><p>formula done</p><svg><foreignObject><p>inside</p></foreignObject></svg>",
        "<svg><p>breaks out of svg</p><math><mtext><b>text</b></mtext></math>",
        // Framesets.
        "<title>Frames</title><frameset><frame src=a.html><noframes><p>No frames</p></noframes></frameset>",
        "<p>before</p><frameset><frame></frameset>",
        // End tags left out.
        "<ul><li>one<li>two<ul><li>inner</ul><li>three</ul><dl><dt>term<dd>definition</dl><p>a<p>b",
        "<table><tr><td>1<td>2<tr><td>3</table><h1>one<h2>two",
        // Links over blocks and links in links.
        "<a href=\"../up.html\"><h2>Heading link</h2><p>with a paragraph</p></a>"
        "<a href=\"/outer\">outer <a href=\"/inner\">inner</a></a><a href=\"#top\">here</a>",
        test::repeated("<div class=\"row\"><p>text <b>bold</b> <a href=x>link</a><br></p></div>", 2000),
    };
    for (const std::string& html : pages)
    {
        const WebPageText direct = test::readDirectly(html, kPageUrl);
        PageReader reader(html, kPageUrl);
        ASSERT_EQ(reader.wait(), PageReader::State::Read) << reader.getFailure() << "\n" << html.substr(0, 80);
        EXPECT_TRUE(reader.getPage() == direct) << html.substr(0, 80) << "\nreader:\n"
                                                << reader.getPage().getText() << "parser's tree:\n"
                                                << direct.getText();
        EXPECT_EQ(reader.getPage().getTitle(), direct.getTitle());
    }
}

// Each hostile page ends by the deadline, read or failed, its process gone; the parser's own check failing is
// a failure that says so.
TEST(PageReader, HostilePagesEndByTheDeadline)
{
    ReaderSettings restore;
    PageReader::setDeadline(2.0);
    for (const test::HostilePage& page : test::hostilePages(1000000))
    {
        PageReader reader(page.html, kPageUrl);
        const pid_t process = reader.getProcessId();
        ASSERT_GT(process, 0) << page.path << ": " << reader.getFailure();
        const PageReader::State state = reader.wait();
        EXPECT_NE(state, PageReader::State::Reading) << page.path;
        EXPECT_EQ(reader.getProcessId(), -1) << page.path;
        EXPECT_TRUE(processIsGone(process)) << page.path;
        if (state == PageReader::State::Failed)
        {
            EXPECT_FALSE(reader.getFailure().empty()) << page.path;
        }
        if (std::string(page.path) == test::kAssertionPath)
        {
            EXPECT_NE(reader.getFailure().find("the parser gave up"), std::string::npos) << reader.getFailure();
        }
    }
    EXPECT_TRUE(PageReader::getRunningProcessIds().empty());
}

TEST(PageReader, APagePastItsDeadlineFailsSayingSo)
{
    ReaderSettings restore;
    PageReader::setDeadline(0.5);
    // Minutes of the parser's work, whatever the machine: the deadline comes first.
    PageReader reader(test::attributesPage(), kPageUrl);
    EXPECT_EQ(reader.wait(), PageReader::State::Failed);
    EXPECT_EQ(reader.getFailure(), "the reader took longer than 0.5 s");
}

// A reader still reading when its page is left ends then: no process, no zombie.
TEST(PageReader, AReaderLeftEndsAtOnce)
{
    for (const test::HostilePage& page : test::hostilePages(1000000))
    {
        pid_t process = -1;
        {
            PageReader reader(page.html, kPageUrl);
            process = reader.getProcessId();
            ASSERT_GT(process, 0) << page.path;
            reader.poll();
        }
        EXPECT_TRUE(processIsGone(process)) << page.path;
        PageReader cancelled(page.html, kPageUrl);
        process = cancelled.getProcessId();
        cancelled.cancel();
        EXPECT_TRUE(processIsGone(process)) << page.path;
        EXPECT_EQ(cancelled.getState(), PageReader::State::Failed);
    }
}

TEST(PageReader, APageNeedingMoreMemoryThanTheReaderMayHaveFails)
{
    ReaderSettings restore;
    PageReader::setMemoryMib(16);
    PageReader reader(test::repeated("<p><b>bold</b> <a href=x>link</a>", 60000), kPageUrl);
    EXPECT_EQ(reader.wait(), PageReader::State::Failed);
    EXPECT_EQ(reader.getFailure(), "the page needs more memory than the reader may have");
}

/// A stand-in reader: a shell script in a fresh folder.
class FakeReader
{
public:
    explicit FakeReader(const std::string& body)
    {
        std::string folder = (std::filesystem::temp_directory_path() / "page-reader-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return;
        m_folder = folder;
        m_path = m_folder + "/fake-reader";
        std::ofstream(m_path) << "#!/bin/sh\nulimit -c 0\n" << body << "\n";
        chmod(m_path.c_str(), 0755);
    }
    ~FakeReader()
    {
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

// Whatever the reader answers that is not a whole page, and however it ends, the read fails saying which.
TEST(PageReader, EveryWayTheReaderCanFailIsNamed)
{
    ReaderSettings restore;
    const struct
    {
        const char* script;
        const char* failure;
    } cases[] = {
        {"printf 'WPT1T\\005\\000\\000\\000ab'", "the reader's answer was cut short"},
        {"printf 'WPT1Z'", "the reader's answer was garbled"},
        {"printf 'nothing of a page'", "the reader's answer was garbled"},
        {"head -c 17000000 /dev/zero", "the reader's answer was larger than 16777216 bytes or cannot be read"},
        {"echo 'no page for you' >&2; exit 7", "the reader stopped with status 7: no page for you"},
        {"kill -SEGV $$", "the reader crashed (signal 11, Segmentation fault)"},
        {"kill -XCPU $$", "the reader ran out of CPU time (signal 24, CPU time limit exceeded)"},
    };
    for (const auto& c : cases)
    {
        FakeReader fake(c.script);
        PageReader::setProgram(fake.path());
        PageReader reader("<p>page", kPageUrl);
        EXPECT_EQ(reader.wait(), PageReader::State::Failed) << c.script;
        EXPECT_EQ(reader.getFailure(), c.failure) << c.script;
        EXPECT_TRUE(reader.getPage() == WebPageText()) << c.script;
    }
    PageReader::setProgram("/nonexistent/page-reader");
    PageReader missing("<p>page", kPageUrl);
    EXPECT_EQ(missing.getState(), PageReader::State::Failed);
    EXPECT_EQ(missing.getFailure(), "the reader /nonexistent/page-reader cannot be started: No such file or directory");
}

// Without the game's own path no reader starts: not the one that stands in the working directory, not one named
// relatively. Each read fails at once, saying why.
TEST(PageReader, WithoutTheGamesOwnPathNoReaderStartsFromTheWorkingDirectory)
{
    ReaderSettings restore;
    FakeReader planted("touch started; exit 0"); // run from its folder, it leaves a mark there
    const std::filesystem::path folder = std::filesystem::path(planted.path()).parent_path();
    std::filesystem::copy_file(planted.path(), folder / PageReader::kProgramName);
    std::filesystem::create_symlink("bin/game", folder / "relative-exe");
    struct WorkingDirectory
    {
        std::filesystem::path before = std::filesystem::current_path();
        ~WorkingDirectory() { std::filesystem::current_path(before); }
    } back;
    std::filesystem::current_path(folder);
    const struct
    {
        std::string link;
        std::string program;
        std::string failure;
    } cases[] = {
        {"/nonexistent/proc/self/exe", "",
         "the game's own path cannot be read (/nonexistent/proc/self/exe: No such file or directory)"},
        {(folder / "relative-exe").string(), "", "the game's own path bin/game is not absolute"},
        {"", PageReader::kProgramName, "the reader page-reader is not named by an absolute path"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.failure);
        PageReader::setExecutableLink(c.link);
        PageReader::setProgram(c.program);
        EXPECT_EQ(PageReader::getProgram(), "");
        PageReader reader("<p>page", kPageUrl);
        EXPECT_EQ(reader.wait(), PageReader::State::Failed);
        EXPECT_EQ(reader.getFailure(), "the reader cannot be found: " + c.failure);
        EXPECT_FALSE(std::filesystem::exists(folder / "started")) << "the working directory's page-reader ran";
        EXPECT_TRUE(PageReader::getRunningProcessIds().empty());
    }
}

// Starts a process that waits for ever at the id `id` of this process's pid namespace: its id, or -1 (errno set).
pid_t occupy(pid_t id)
{
    clone_args args{};
    args.exit_signal = SIGCHLD;
    pid_t wanted = id;
    args.set_tid = reinterpret_cast<uint64_t>(&wanted);
    args.set_tid_size = 1;
    const long child = syscall(SYS_clone3, &args, sizeof args);
    if (child == 0)
    {
        for (;;)
            pause();
    }
    return static_cast<pid_t>(child);
}

// How `process`, a child of this process waiting for ever, fares when this test ends it now with SIGTERM. The first
// fatal signal sent to a process decides how it ends, even before it has run to act on it: it ends by SIGTERM only
// if nothing killed it first, however late that kill is still landing.
enum class Spared
{
    Yes,
    KilledBefore,
    NotEnded, // SIGTERM did not end it within the generous wait
};
Spared sparedUntilNow(pid_t process)
{
    signal(SIGCHLD, SIG_DFL); // its end is ours to see, not reaped by the system
    const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, process, 0));
    if (descriptor < 0 || kill(process, SIGTERM) != 0)
    {
        if (descriptor >= 0)
            close(descriptor);
        return Spared::KilledBefore; // gone already
    }
    // The descriptor becomes readable when the process ends.
    pollfd ended{descriptor, POLLIN, 0};
    int ready = 0;
    do
        ready = poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(test::kGenerousWait).count()));
    while (ready < 0 && errno == EINTR);
    close(descriptor);
    if (ready != 1)
        kill(process, SIGKILL);
    int status = 0;
    if (waitpid(process, &status, 0) != process)
        return Spared::KilledBefore; // reaped by the system before this test took its end over
    if (ready != 1)
        return Spared::NotEnded;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM ? Spared::Yes : Spared::KilledBefore;
}

// Runs `body` as the first process of a new pid namespace, where no other process takes ids: its exit code;
// kNoNamespace when there is no such namespace to be had.
constexpr int kNoNamespace = 99;
int inOwnPidNamespace(const std::function<int()>& body)
{
    const pid_t outer = fork();
    if (outer == 0)
    {
        if (unshare(CLONE_NEWPID) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0)
            _exit(kNoNamespace);
        const pid_t first = fork();
        if (first == 0)
            _exit(body());
        int status = 0;
        _exit(first > 0 && waitpid(first, &status, 0) == first && WIFEXITED(status) ? WEXITSTATUS(status) : 98);
    }
    int status = 0;
    if (outer < 0 || waitpid(outer, &status, 0) != outer || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A reader that other code reaped (a library's SIGCHLD handler, or SIGCHLD ignored), whose id a new process then
// took: leaving the page, cancelling the read or its deadline never touches that process.
TEST(PageReader, AReaderReapedElsewhereLeavesTheProcessThatTookItsIdAlone)
{
    enum class Reaper
    {
        Handler,
        Ignored
    };
    enum class Ender
    {
        Destructor,
        Cancel,
        Deadline
    };
    // The reader ends once it is let go through the pipe: never before the test has its id.
    FakeReader fake("read line < \"$(dirname \"$0\")/go\"; exit 0");
    const std::string go = (std::filesystem::path(fake.path()).parent_path() / "go").string();
    ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
    for (Reaper reaper : {Reaper::Handler, Reaper::Ignored})
    {
        for (Ender ender : {Ender::Destructor, Ender::Cancel, Ender::Deadline})
        {
            SCOPED_TRACE(std::string(reaper == Reaper::Handler ? "reaped by waitpid(-1)" : "SIGCHLD ignored") +
                         ", ended by " +
                         (ender == Ender::Destructor ? "its end"
                          : ender == Ender::Cancel   ? "cancel"
                                                     : "its deadline"));
            const int code = inOwnPidNamespace(
                [&]
                {
                    if (reaper == Reaper::Ignored)
                        signal(SIGCHLD, SIG_IGN);
                    PageReader::setProgram(fake.path());
                    PageReader::setDeadline(ender == Ender::Deadline ? 0.001 : 600.0);
                    const auto started = std::chrono::steady_clock::now();
                    auto reader = std::make_unique<PageReader>("<p>page", kPageUrl);
                    const pid_t id = reader->getProcessId();
                    if (id <= 0)
                        return 20;
                    std::ofstream(go) << "go\n";
                    if (reaper == Reaper::Handler && waitpid(-1, nullptr, 0) != id)
                        return 21;
                    // With SIGCHLD ignored the id is free once the reader has ended.
                    pid_t taken = -1;
                    const bool free = test::eventually(
                        [&]
                        {
                            taken = occupy(id);
                            return taken >= 0 || errno != EEXIST;
                        });
                    if (!free || taken < 0)
                        return 22;
                    if (taken != id)
                        return 23;
                    while (std::chrono::steady_clock::now() < started + std::chrono::milliseconds(2))
                    {
                    }
                    if (ender == Ender::Destructor)
                        reader.reset();
                    else if (ender == Ender::Cancel)
                        reader->cancel();
                    else if (reader->poll() != PageReader::State::Failed)
                        return 24;
                    switch (sparedUntilNow(taken))
                    {
                    case Spared::Yes:
                        return 0;
                    case Spared::KilledBefore:
                        return 10;
                    case Spared::NotEnded:
                        return 25;
                    }
                    return 26;
                });
            if (code == kNoNamespace)
                GTEST_SKIP() << "no pid namespace can be made here";
            EXPECT_EQ(code, 0) << "10: the process that took the reader's id was killed; 20-26: the case could not "
                                  "be set up or ended";
        }
    }
}

// Clock ticks of CPU time the process has used.
long cpuTicks(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t afterName = text.rfind(')');
    if (afterName == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(afterName + 2));
    std::string field;
    long user = 0;
    long system = 0;
    // After the name: state, then fields 4 to 13, then user and system time.
    for (int i = 3; i <= 13 && fields >> field; ++i)
    {
    }
    fields >> user >> system;
    return user + system;
}

// The reader holds its standard three and nothing of the game's: not even a descriptor opened without
// close-on-exec.
TEST(PageReader, TheReaderHoldsNoDescriptorOfTheGame)
{
    ReaderSettings restore;
    FakeReader fake("for f in /proc/$$/fd/*; do case \"$(readlink $f)\" in *held-by-the-game*) exit 8;; esac; done; "
                    "exit 9");
    const std::string markerPath = std::filesystem::path(fake.path()).parent_path() / "held-by-the-game";
    const int marker = open(markerPath.c_str(), O_WRONLY | O_CREAT, 0600); // inheritable on purpose
    ASSERT_GE(marker, 0);
    PageReader::setProgram(fake.path());
    PageReader reader("<p>page", kPageUrl);
    reader.wait();
    close(marker);
    EXPECT_EQ(reader.getFailure(), "the reader stopped with status 9");

    // The real reader, once it is reading (past its start-up, which opens its libraries): exactly its three.
    PageReader::setProgram("");
    PageReader::setDeadline(600.0);
    PageReader slow(test::attributesPage(), kPageUrl);
    EXPECT_TRUE(test::eventually(
        [&] { return slow.poll() != PageReader::State::Reading || cpuTicks(slow.getProcessId()) >= 20; }));
    ASSERT_EQ(slow.getState(), PageReader::State::Reading) << slow.getFailure();
    std::vector<std::string> held;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(slow.getProcessId()) + "/fd"))
        held.push_back(entry.path().filename().string());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<std::string>{"0", "1", "2"}));
}

size_t openDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Two hundred pages in a row, read, failed and left, hold no descriptor and no process afterwards. The reader is a
// stand-in that answers at once (a sanitized reader takes a good part of a second to start); twenty more go
// through the real one.
TEST(PageReader, TwoHundredPagesInARowLeaveNoDescriptorOrProcess)
{
    ReaderSettings restore;
    const size_t before = openDescriptors();
    const std::string frames = WebPageText("Maker home", {{"Welcome", "", true}}).toFrames();
    std::string printable;
    for (unsigned char c : frames)
    {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", c);
        printable += octal;
    }
    FakeReader answering("printf '" + printable + "'");
    FakeReader crashing("kill -SEGV $$");
    for (int i = 0; i < 200; ++i)
    {
        const bool crashes = i % 10 == 9;
        PageReader::setProgram(crashes ? crashing.path() : answering.path());
        PageReader reader(test::kPage, kPageUrl);
        if (i % 10 == 5)
            continue; // left at once
        ASSERT_EQ(reader.wait(), crashes ? PageReader::State::Failed : PageReader::State::Read)
            << i << ": " << reader.getFailure();
        if (!crashes)
        {
            EXPECT_EQ(reader.getPage().getTitle(), "Maker home");
        }
    }
    PageReader::setProgram("");
    for (int i = 0; i < 20; ++i)
    {
        PageReader reader(test::kPage, kPageUrl);
        ASSERT_EQ(reader.wait(), PageReader::State::Read) << i << ": " << reader.getFailure();
        PageReader left(test::attributesPage(), kPageUrl);
    }
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_TRUE(PageReader::getRunningProcessIds().empty());
}

constexpr const char* kExitVariable = "PAGE_READER_EXIT_FILE";

// The child's side of the exit test: skipped unless that test runs it. It starts a reader on a page that takes
// minutes, notes the reader's process, and exits with the reader running.
TEST(PageReader, ChildExitsWithAReaderRunning)
{
    const char* file = std::getenv(kExitVariable);
    if (!file)
        GTEST_SKIP() << "run by GameExitWithAReaderRunningLeavesNoProcess";
    PageReader::setDeadline(600.0);
    auto* reader = new PageReader(test::attributesPage(), kPageUrl); // never deleted: the exit ends it
    std::ofstream(file) << reader->getProcessId() << "\n";
    std::exit(0);
}

TEST(PageReader, GameExitWithAReaderRunningLeavesNoProcess)
{
    std::string folder = (std::filesystem::temp_directory_path() / "page-exit-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string file = folder + "/reader-pid";
    const int status = test::runTestInChild("PageReader.ChildExitsWithAReaderRunning", {{kExitVariable, file}});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    pid_t reader = -1;
    std::ifstream(file) >> reader;
    std::filesystem::remove_all(folder);
    ASSERT_GT(reader, 0);
    // Killed and reaped by the exiting game itself, before it ended: nothing is left for anyone to reap.
    EXPECT_TRUE(processIsGone(reader));
}

} // namespace
