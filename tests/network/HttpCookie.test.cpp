#include "engine/network/HttpCookie.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using engine::network::HttpCookie;

namespace
{

std::string jarFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(HttpCookie, AnEmptyJarWritesTheHeaderOnly)
{
    test::TempDir folder;
    HttpCookie jar(folder.file("cookies.txt"));
    EXPECT_TRUE(jar.getCookies().empty());
    ASSERT_TRUE(jar.writeFile());
    const std::string text = jarFileText(folder.file("cookies.txt"));
    EXPECT_EQ(text.rfind("# Netscape HTTP Cookie File\n", 0), 0u) << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.empty() || line[0] == '#') << line;
}

TEST(HttpCookie, TheFileIsReadBackAndBrokenLinesAreSkipped)
{
    test::TempDir folder;
    const std::string path = folder.file("cookies.txt");
    std::ofstream(path) << "# Netscape HTTP Cookie File\n\n"
                           "example.com\tFALSE\t/\tFALSE\t0\tsid\tabc\n"
                           "broken line without tabs\n"
                           ".shop.example\tTRUE\t/cart\tTRUE\t4102444800\tcart\tx y\n";
    HttpCookie jar(path);
    auto cookies = jar.getCookies();
    ASSERT_EQ(cookies.size(), 2u);
    // The jar keeps no order of its own.
    std::sort(cookies.begin(), cookies.end(), [](const auto& a, const auto& b) { return a.name > b.name; });
    EXPECT_EQ(cookies[0].domain, "example.com");
    EXPECT_FALSE(cookies[0].tailmatch);
    EXPECT_EQ(cookies[0].name, "sid");
    EXPECT_EQ(cookies[0].value, "abc");
    EXPECT_EQ(cookies[0].expires, "0");
    EXPECT_EQ(cookies[1].domain, ".shop.example");
    EXPECT_TRUE(cookies[1].tailmatch);
    EXPECT_EQ(cookies[1].path, "/cart");
    EXPECT_TRUE(cookies[1].secure);
    EXPECT_EQ(cookies[1].value, "x y");
    EXPECT_EQ(cookies[1].expires, "4102444800");

    // Written back whole, then read by a new jar.
    ASSERT_TRUE(jar.writeFile());
    HttpCookie again(path);
    EXPECT_EQ(again.getCookies().size(), 2u);
}

TEST(HttpCookie, AnUnwritableFileKeepsNothingHalfWritten)
{
    test::TempDir folder;
    HttpCookie jar(folder.file("missing-folder/cookies.txt"));
    test::LogCapture log;
    EXPECT_FALSE(jar.writeFile());
    EXPECT_TRUE(log.contains("HttpCookie: cannot write", engine::LogLevel::Error));
}

TEST(HttpCookie, TheFileIsReplacedWholeKeepingItsPermissions)
{
    test::TempDir folder;
    const std::string path = folder.file("cookies.txt");
    std::ofstream(path) << "# Netscape HTTP Cookie File\n\nexample.com\tFALSE\t/\tFALSE\t0\tsid\tsecret\n";
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    // Left over by an older writer: must not stand in the way.
    ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0755), 0);
    HttpCookie jar(path);
    ASSERT_EQ(jar.getCookies().size(), 1u);
    ASSERT_TRUE(jar.writeFile());
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a session cookie must stay private";
    const std::string text = readFile(path);
    EXPECT_EQ(text.rfind("# Netscape HTTP Cookie File\n", 0), 0u) << text;
    EXPECT_NE(text.find("example.com\tFALSE\t/\tFALSE\t0\tsid\tsecret\n"), std::string::npos) << text;
}
