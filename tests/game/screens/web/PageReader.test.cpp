#include "game/screens/web/PageReader.h"

#include "support/ChildTest.h"
#include "support/Eventually.h"
#include "tests/game/pagereader/DirectRead.h"
#include "tests/game/screens/web/HomepageFixture.h"
#include "tests/game/screens/web/HostilePages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
