#include "engine/platform/UrlOpener.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using engine::UrlOpener;

namespace
{

std::string openerFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Points the opener at a test program for one test, then back at the desktop's.
class UrlOpenerTest : public ::testing::Test
{
protected:
    // A recording opener answers in milliseconds, but a busy machine can take seconds to start it: the wait
    // only ends a test whose opener hangs.
    void SetUp() override { UrlOpener::setAnswerMilliseconds(60000); }
    void TearDown() override
    {
        UrlOpener::setCommand({});
        UrlOpener::setAnswerMilliseconds(-1);
    }

    // An opener that writes each argument it gets on a line of its own, then exits with `status`.
    void recordInto(const std::string& file, int status = 0)
    {
        UrlOpener::setCommand(
            {"/bin/sh", "-c", "printf '%s\\n' \"$@\" > \"$0\"; exit " + std::to_string(status), file});
    }

    test::TempDir dir;
};

TEST_F(UrlOpenerTest, TheDesktopOpenerIsTheDefault)
{
    EXPECT_EQ(UrlOpener::getCommand(), std::vector<std::string>{"xdg-open"});
    UrlOpener::setCommand({"/bin/true"});
    UrlOpener::setCommand({});
    EXPECT_EQ(UrlOpener::getCommand(), std::vector<std::string>{"xdg-open"});
}

TEST_F(UrlOpenerTest, TheAddressIsOneArgumentNeverShellText)
{
    const std::string file = dir.file("args");
    recordInto(file);
    const std::string urls[] = {"https://maker.example/",
                                "http://127.0.0.1:8080/recommendapps/game/iOS/?appid=7&x=$(touch pwned);id",
                                "mailto:info@maker.example?subject=a b' \"c\"", "HTTPS://MAKER.EXAMPLE/`id`"};
    for (const std::string& url : urls)
    {
        test::LogCapture log;
        EXPECT_TRUE(UrlOpener::open(url)) << url;
        EXPECT_EQ(openerFileText(file), url + "\n") << "one argument, as given";
        EXPECT_TRUE(log.problems().empty());
    }
    EXPECT_FALSE(std::ifstream(dir.file("pwned")).good());
}

TEST_F(UrlOpenerTest, OnlyWebAndMailAddressesOpen)
{
    const std::string file = dir.file("args");
    recordInto(file);
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://maker.example/", "-e http://x/", "",
                            "http://maker.example/\nsecond line", "httpx://maker.example/", "mailto"})
    {
        test::LogCapture log;
        EXPECT_FALSE(UrlOpener::open(url)) << url;
        EXPECT_TRUE(log.contains("UrlOpener: not opening", engine::LogLevel::Warning)) << url;
        EXPECT_EQ(log.count("passwd"), 0u) << "addresses are not logged";
    }
    EXPECT_FALSE(std::ifstream(file).good()) << "the opener never ran";
}

TEST_F(UrlOpenerTest, AFailedOrMissingOpenerReportsFalse)
{
    recordInto(dir.file("args"), 4);
    {
        test::LogCapture log;
        EXPECT_FALSE(UrlOpener::open("https://maker.example/"));
        EXPECT_TRUE(log.contains("could not open the address (status 4)", engine::LogLevel::Warning));
    }
    UrlOpener::setCommand({dir.file("no-such-opener")});
    test::LogCapture log;
    EXPECT_FALSE(UrlOpener::open("https://maker.example/"));
    EXPECT_TRUE(log.contains("UrlOpener: cannot start", engine::LogLevel::Warning));
}

TEST_F(UrlOpenerTest, AnOpenerStillRunningCountsAsOpened)
{
    // Like a browser started in the foreground: it outlives the wait.
    UrlOpener::setCommand({"/bin/sh", "-c", "sleep 3", "opener"});
    // Had the machine stalled past its end, it would have exited with 0: opened all the same.
    UrlOpener::setAnswerMilliseconds(100);
    test::LogCapture log;
    EXPECT_TRUE(UrlOpener::open("https://maker.example/"));
    EXPECT_TRUE(log.problems().empty());
}

} // namespace
