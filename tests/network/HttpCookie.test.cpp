/*
 * Tests for the cookie jar in HttpCookie. Each test builds a jar over a file in a fresh temporary
 * folder, fills it from a Netscape-format cookie file or through updateOrAddCookie, then checks
 * getCookies, getMatchCookie, the text writeFile produces and the log lines it emits. Together
 * they pin down the jar's rules: one cookie per exact domain string, kept in insertion order, URL
 * matching by host, path and scheme, size limits, and file writes that keep the file's
 * permissions.
 */
#include "engine/network/HttpCookie.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

using engine::network::HttpCookie;

namespace
{

// Reads the whole file in binary mode so the tests compare its bytes exactly as written.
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
    // rfind with position 0 only finds the header if the text starts with it, so this is a prefix
    // check.
    EXPECT_EQ(text.rfind("# Netscape HTTP Cookie File\n", 0), 0u) << text;
    std::istringstream lines(text);
    // After the header, an empty jar may only write blank lines or lines starting with '#', never
    // a cookie line.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.empty() || line[0] == '#') << line;
}

TEST(HttpCookie, TheFileIsReadBackAndBrokenLinesAreSkipped)
{
    test::TempDir folder;
    const std::string path = folder.file("cookies.txt");
    // Two valid lines around one with no tab separators; the header and the blank line are not
    // cookies either, so exactly two cookies are expected.
    std::ofstream(path) << "# Netscape HTTP Cookie File\n\n"
                           "example.com\tFALSE\t/\tFALSE\t0\tsid\tabc\n"
                           "broken line without tabs\n"
                           ".shop.example\tTRUE\t/cart\tTRUE\t4102444800\tcart\tx y\n";
    HttpCookie jar(path);
    auto cookies = jar.getCookies();
    // Sorting by name in descending order puts "sid" before "cart", so index 0 is the example.com
    // line and index 1 the .shop.example line.
    ASSERT_EQ(cookies.size(), 2u);
    // The jar keeps no order of its own.
    std::sort(cookies.begin(), cookies.end(), [](const auto& a, const auto& b) { return a.name > b.name; });
    EXPECT_EQ(cookies[0].domain, "example.com");
    // The second field, FALSE here and TRUE on the next line, is read into tailmatch; the fourth
    // becomes secure.
    EXPECT_FALSE(cookies[0].tailmatch);
    EXPECT_EQ(cookies[0].name, "sid");
    EXPECT_EQ(cookies[0].value, "abc");
    // expires stays the text of the fifth field, and a value with a space ("x y") is kept whole
    // because only tabs separate fields.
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
    // The parent folder does not exist, so the write cannot even create the file.
    HttpCookie jar(folder.file("missing-folder/cookies.txt"));
    test::LogCapture log;
    EXPECT_FALSE(jar.writeFile());
    // A failed write must return false and log an Error-level message that starts with this text.
    EXPECT_TRUE(log.contains("HttpCookie: cannot write", engine::LogLevel::Error));
}

TEST(HttpCookie, TheFileIsReplacedWholeKeepingItsPermissions)
{
    test::TempDir folder;
    const std::string path = folder.file("cookies.txt");
    std::ofstream(path) << "# Netscape HTTP Cookie File\n\nexample.com\tFALSE\t/\tFALSE\t0\tsid\tsecret\n";
    // The file starts private to its owner; the write must leave that mode unchanged.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    // Left over by an older writer: must not stand in the way.
    ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0755), 0);
    HttpCookie jar(path);
    ASSERT_EQ(jar.getCookies().size(), 1u);
    ASSERT_TRUE(jar.writeFile());
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Only the permission bits are compared, masking off the file-type bits of st_mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a session cookie must stay private";
    const std::string text = readFile(path);
    EXPECT_EQ(text.rfind("# Netscape HTTP Cookie File\n", 0), 0u) << text;
    // The cookie read at construction comes back as the identical Netscape line after the rewrite.
    EXPECT_NE(text.find("example.com\tFALSE\t/\tFALSE\t0\tsid\tsecret\n"), std::string::npos) << text;
}

namespace
{

// Builds a cookie whose value is its name plus "-value" and whose expiry is "0", so tests can
// identify a match by name alone.
engine::network::CookieInfo jarCookie(const std::string& domain, bool tailmatch, const std::string& path, bool secure,
                                      const std::string& name)
{
    return engine::network::CookieInfo{domain, tailmatch, path, secure, name, name + "-value", "0"};
}

} // namespace

TEST(HttpCookie, TheMatchIsTheFirstCookieOfTheUrlsHostNeverOneNamedElsewhereInIt)
{
    test::TempDir folder;
    HttpCookie jar(folder.file("cookies.txt"));
    // Covers one case each: a host-only cookie, a tail-matching one with a leading dot, a
    // secure-only one, a path-restricted one, one with an empty domain and one for an IP address.
    const engine::network::CookieInfo cookies[] = {
        jarCookie("maker.example", false, "/", false, "host"),
        jarCookie(".shop.example", true, "/", false, "tail"),
        jarCookie("secure.example", false, "/", true, "secure"),
        jarCookie("paths.example", false, "/cart", false, "cart"),
        jarCookie("", true, "/", false, "nodomain"),
        jarCookie("127.0.0.1", false, "/", false, "ip"),
    };
    for (const auto& cookie : cookies)
        jar.updateOrAddCookie(&cookie);
    struct Case
    {
        const char* url;
        const char* name; // null: no cookie
    };
    // Expected matches: the host is compared case-insensitively, with the port, userinfo and query
    // ignored. Host-only cookies never reach subdomains, and a tail match needs a whole label
    // boundary, so "notshop" misses. Secure cookies need https, and a path matches only at a
    // segment boundary, so "/cartoon" misses "/cart". Schemes other than http and https, and text
    // without a scheme, never match.
    const Case cases[] = {
        {"http://maker.example/", "host"},
        {"https://MAKER.example:8443/page?q=1", "host"},
        {"http://user@maker.example/", "host"},
        {"http://sub.maker.example/", nullptr}, // host-only
        {"http://evil.example/?next=maker.example", nullptr},
        {"http://maker.example.evil.example/", nullptr},
        {"http://evilmaker.example/", nullptr},
        {"http://shop.example/", "tail"},
        {"http://www.shop.example/a", "tail"},
        {"http://notshop.example/", nullptr},
        {"https://secure.example/", "secure"},
        {"http://secure.example/", nullptr},
        {"http://paths.example/cart", "cart"},
        {"http://paths.example/cart/items", "cart"},
        {"http://paths.example/cartoon", nullptr},
        {"http://paths.example/", nullptr},
        {"http://127.0.0.1:8080/echo", "ip"},
        {"http://localhost/", nullptr},
        {"ftp://maker.example/", nullptr},
        {"maker.example", nullptr},
    };
    for (const Case& c : cases)
    {
        const engine::network::CookieInfo* match = jar.getMatchCookie(c.url);
        if (c.name)
        {
            ASSERT_NE(match, nullptr) << c.url;
            EXPECT_EQ(match->name, c.name) << c.url;
        }
        else
        {
            // On a wrong match the failure message names the cookie that was returned.
            EXPECT_EQ(match, nullptr) << c.url << " got " << (match ? match->name : "");
        }
    }

    // Several matches: the earliest in jar order.
    const auto wide = jarCookie(".maker.example", true, "/", false, "wide");
    // "wide" is appended after "host", so both match maker.example and the earlier one wins, while
    // only "wide" reaches the subdomain.
    jar.updateOrAddCookie(&wide);
    EXPECT_EQ(jar.getMatchCookie("http://maker.example/")->name, "host");
    EXPECT_EQ(jar.getMatchCookie("http://sub.maker.example/")->name, "wide");
}

TEST(HttpCookie, OneCookiePerDomainInInsertionOrderWrittenAsNetscapeLines)
{
    test::TempDir folder;
    const std::string path = folder.file("cookies.txt");
    HttpCookie jar(path);
    const auto first = jarCookie("a.example", false, "/", false, "sid");
    const auto second = jarCookie(".b.example", true, "/shop", true, "cart");
    jar.updateOrAddCookie(&first);
    jar.updateOrAddCookie(&second);
    // A null cookie pointer is ignored and adds nothing.
    jar.updateOrAddCookie(nullptr);
    // The same domain with another name replaces the stored cookie, every field of it, in its place.
    engine::network::CookieInfo replacement{"a.example", true, "/x", true, "csrf", "t0k", "4102444800"};
    jar.updateOrAddCookie(&replacement);
    // Domains are compared byte for byte.
    const auto upper = jarCookie("A.example", false, "/", false, "upper");
    // "A.example" differs from "a.example" by case only, so it is stored as a third cookie rather
    // than replacing the first.
    jar.updateOrAddCookie(&upper);

    const auto cookies = jar.getCookies();
    // Three cookies remain: the replaced a.example one keeps the first position, then .b.example,
    // then A.example.
    ASSERT_EQ(cookies.size(), 3u);
    EXPECT_EQ(cookies[0].name, "csrf");
    EXPECT_EQ(cookies[0].value, "t0k");
    EXPECT_EQ(cookies[0].path, "/x");
    EXPECT_TRUE(cookies[0].tailmatch);
    EXPECT_TRUE(cookies[0].secure);
    EXPECT_EQ(cookies[0].expires, "4102444800");
    EXPECT_EQ(cookies[1].name, "cart");
    EXPECT_EQ(cookies[2].name, "upper");

    ASSERT_TRUE(jar.writeFile());
    const std::string text = jarFileText(path);
    const std::string header = "# Netscape HTTP Cookie File\n";
    ASSERT_EQ(text.rfind(header, 0), 0u) << text;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Eight lines: the header, three further comment lines, one blank line and the three cookie
    // lines.
    ASSERT_EQ(lines.size(), 8u) << text;
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(lines[i].rfind("# ", 0), 0u) << lines[i];
    EXPECT_EQ(lines[4], "");
    // Fields are written in the order domain, tailmatch, path, secure, expires, name, value, with
    // booleans as TRUE or FALSE.
    EXPECT_EQ(lines[5], "a.example\tTRUE\t/x\tTRUE\t4102444800\tcsrf\tt0k");
    EXPECT_EQ(lines[6], ".b.example\tTRUE\t/shop\tTRUE\t0\tcart\tcart-value");
    EXPECT_EQ(lines[7], "A.example\tFALSE\t/\tFALSE\t0\tupper\tupper-value");

    // Read back in the same order.
    HttpCookie again(path);
    // Reading the written file keeps the same order, so a write and read round trip loses neither
    // order nor cookies.
    const auto read = again.getCookies();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].name, "csrf");
    EXPECT_EQ(read[1].domain, ".b.example");
    EXPECT_EQ(read[2].domain, "A.example");
}

// A long cookie file is read on the HTTP worker before the first transfer: each line costs about one domain
// comparison, however many cookies come before it, and the last line for a domain wins in the first one's place.
// A line that overwrites has compared its domain at least once, so the count is bounded below as well as above.
TEST(HttpCookie, ALongFileIsReadWithOneComparisonPerLine)
{
    struct Case
    {
        size_t domains;
        size_t repeats; // how many times each domain's line comes
    };
    // 5000 distinct lines test growth with no overwrites, and 1000 domains repeated three times
    // give 2000 overwriting lines.
    for (const Case c : {Case{5000, 1}, Case{1000, 3}})
    {
        test::TempDir folder;
        const std::string path = folder.file("cookies.txt");
        {
            std::ofstream out(path, std::ios::binary);
            for (size_t round = 0; round < c.repeats; ++round)
            {
                for (size_t i = 0; i < c.domains; ++i)
                    out << "site" << i << ".example\tFALSE\t/\tFALSE\t0\tsid\tv" << round << "\n";
            }
        }
        HttpCookie jar(path);
        const auto cookies = jar.getCookies();
        const size_t lines = c.domains * c.repeats;
        ASSERT_EQ(cookies.size(), c.domains);
        EXPECT_EQ(cookies.front().domain, "site0.example");
        EXPECT_EQ(cookies.back().domain, "site" + std::to_string(c.domains - 1) + ".example");
        // The last round's value wins, so with three repeats the value is "v2" while the cookie
        // keeps its first-seen position.
        EXPECT_EQ(cookies.back().value, "v" + std::to_string(c.repeats - 1));
        const size_t overwrites = lines - c.domains;
        // For 1000 by 3 there are 3000 lines and 2000 overwrites, so the count must lie between
        // 2000 and 6000; for 5000 by 1, between 0 and 10000.
        EXPECT_GE(jar.getDomainComparisons(), overwrites) << overwrites << " lines overwrite a cookie";
        EXPECT_LE(jar.getDomainComparisons(), 2 * lines) << lines << " lines";
    }
}

// What a server sets reaches the jar through updateOrAddCookie, as what the file holds does.
TEST(HttpCookie, OverLongCookiesAreRefusedWithOneLineEach)
{
    struct Case
    {
        size_t nameBytes;
        size_t valueBytes;
        size_t domainBytes;
        size_t pathBytes;
        bool kept;
    };
    // The limits: name and value bytes together at most kMaxCookieBytes (2 plus kMaxCookieBytes
    // minus 2 is kept, one byte more is refused), and domain and path each at most
    // kMaxAttributeBytes.
    const Case cases[] = {
        {2, HttpCookie::kMaxCookieBytes - 2, 9, 1, true},     {2, HttpCookie::kMaxCookieBytes - 1, 9, 1, false},
        {HttpCookie::kMaxCookieBytes + 1, 0, 9, 1, false},    {2, 1 << 20, 9, 1, false},
        {2, 2, HttpCookie::kMaxAttributeBytes + 1, 1, false}, {2, 2, 9, HttpCookie::kMaxAttributeBytes + 1, false},
    };
    for (const Case& c : cases)
    {
        test::TempDir folder;
        HttpCookie jar(folder.file("cookies.txt"));
        // A cookie already in the jar must survive each refusal untouched, with its value still
        // "1".
        engine::network::CookieInfo good{"keep.example", false, "/", false, "sid", "1", "0"};
        jar.updateOrAddCookie(&good);
        const engine::network::CookieInfo cookie{
            std::string(c.domainBytes, 'd'), false, std::string(c.pathBytes, '/'), false, std::string(c.nameBytes, 'n'),
            std::string(c.valueBytes, 'v'),  "0"};
        test::LogCapture log;
        jar.updateOrAddCookie(&cookie);
        EXPECT_EQ(jar.getCookies().size(), c.kept ? 2u : 1u) << c.valueBytes;
        EXPECT_EQ(log.count("HttpCookie: refused a cookie"), c.kept ? 0u : 1u) << c.valueBytes;
        // A refusal produces exactly one logged problem, and an accepted cookie produces none.
        EXPECT_EQ(log.problems().size(), c.kept ? 0u : 1u);
        ASSERT_NE(jar.getMatchCookie("http://keep.example/"), nullptr);
        EXPECT_EQ(jar.getMatchCookie("http://keep.example/")->value, "1");
    }

    // One over-long line of the file is left out; the lines around it are read.
    test::TempDir folder;
    {
        std::ofstream out(folder.file("cookies.txt"), std::ios::binary);
        // The middle line carries a value of one mebibyte, far above the limit, between two
        // ordinary lines.
        out << "a.example\tFALSE\t/\tFALSE\t0\tx\t1\n"
            << "b.example\tFALSE\t/\tFALSE\t0\thuge\t" << std::string(1 << 20, 'v') << "\n"
            << "c.example\tFALSE\t/\tFALSE\t0\ty\t2\n";
    }
    test::LogCapture log;
    HttpCookie jar(folder.file("cookies.txt"));
    const auto cookies = jar.getCookies();
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_EQ(cookies[0].domain, "a.example");
    EXPECT_EQ(cookies[1].domain, "c.example");
    // The skipped line is reported once, with the same refusal message a direct updateOrAddCookie
    // call gives.
    EXPECT_EQ(log.count("HttpCookie: refused a cookie"), 1u);
}
