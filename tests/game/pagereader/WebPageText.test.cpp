/*
 * These tests cover two jobs of WebPageText: resolving a link against the address of its page, and
 * the round trip of a page through its frames form (toFrames, then fromFrames into an existing
 * object). A read reports Read, Truncated or Garbled. A successful read replaces whatever the
 * target held before. Every refused read leaves the target equal to a default-constructed
 * WebPageText, so a caller never sees half a page.
 */
#include "game/pagereader/WebPageText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(WebPageText, LinksResolveAgainstThePageAddress)
{
    struct Case
    {
        const char* href;
        const char* base;
        const char* resolved;
    };
    // The cases are: absolute and mailto links kept as they are, a scheme-relative link taking the
    // base's scheme, a root-relative link keeping host and port, and dot segments. Surplus ".."
    // stops at the root, and a base with no path is treated as "/". A query-only link replaces the
    // query, and surrounding whitespace is trimmed. A fragment-only link, an empty link or a base
    // that is not an address gives "". Example: "../up.html" on /a/b/c.html drops c.html, then b,
    // giving /a/up.html.
    const Case cases[] = {
        {"https://other.example/a", "http://maker.example/x/y", "https://other.example/a"},
        {"mailto:info@maker.example", "http://maker.example/", "mailto:info@maker.example"},
        {"//cdn.example/p", "https://maker.example/", "https://cdn.example/p"},
        {"/games/", "http://127.0.0.1:8080/recommendapps/game/iOS/?appid=7", "http://127.0.0.1:8080/games/"},
        {"page.html", "http://maker.example/dir/index.html", "http://maker.example/dir/page.html"},
        {"./page.html", "http://maker.example/dir/", "http://maker.example/dir/page.html"},
        {"../up.html", "http://maker.example/a/b/c.html", "http://maker.example/a/up.html"},
        {"../../../top.html", "http://maker.example/a/", "http://maker.example/top.html"},
        {"page.html", "http://maker.example", "http://maker.example/page.html"},
        {"?page=2", "http://maker.example/list?page=1", "http://maker.example/list?page=2"},
        {"  /spaced\n ", "http://maker.example/", "http://maker.example/spaced"},
        {"#top", "http://maker.example/", ""},
        {"", "http://maker.example/", ""},
        {"relative", "not a url", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebPageText::resolve(c.href, c.base), c.resolved) << c.href << " on " << c.base;
}

namespace
{

// The blocks are text, link and flag: one block with the flag set, one plain, and one with a link,
// so the frames carry each field.
const WebPageText kFramedPage("Maker home", {{"Welcome", "", true},
                                             {"We make small games.", "", false},
                                             {"Our games", "http://maker.example/games/", false}});

// Writes a 32-bit value as four bytes, lowest first; 1 becomes 01 00 00 00. This is the number
// layout the hand-built garbled frames below use.
std::string framesNumber(uint32_t value)
{
    std::string out;
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xff);
    return out;
}

} // namespace

TEST(WebPageText, FramesReadBackAsThePage)
{
    // Both a filled page and an empty page must survive the round trip.
    for (const WebPageText& page : {kFramedPage, WebPageText()})
    {
        // The target starts with other content, so the comparison shows that fromFrames replaces
        // it rather than adding to it.
        WebPageText read("left over", {{"old", "", false}});
        ASSERT_EQ(WebPageText::fromFrames(page.toFrames(), read), WebPageText::FramesResult::Read);
        EXPECT_TRUE(read == page) << read.getText();
    }
}

// Every answer that is not whole frames is refused and leaves nothing behind: one cut short at each byte,
// and each way of being garbled.
TEST(WebPageText, FramesCutShortOrGarbledAreRefused)
{
    const std::string frames = kFramedPage.toFrames();
    // Every strict prefix, the empty one included, must be reported as Truncated rather than
    // Garbled.
    for (size_t length = 0; length < frames.size(); ++length)
    {
        WebPageText read = kFramedPage;
        EXPECT_EQ(WebPageText::fromFrames(frames.substr(0, length), read), WebPageText::FramesResult::Truncated)
            << length;
        EXPECT_TRUE(read == WebPageText()) << length;
    }
    // A title record is tag, length 1 and one byte. The end record carries the block count: 0 with
    // no blocks, and 1 after one block record, as the block cases show.
    const std::string title = std::string("T") + framesNumber(1) + "T";
    const std::string end = std::string("E") + framesNumber(0);
    const struct
    {
        const char* what;
        std::string frames;
    } garbled[] = {
        {"another form", "WPT2" + title + end},
        {"not frames at all", "<html><p>text"},
        {"no title first", "WPT1" + end},
        {"a record of no kind", "WPT1" + title + "X" + end},
        {"a block without text",
         "WPT1" + title + "B" + std::string(1, '\0') + framesNumber(0) + framesNumber(0) + "E" + framesNumber(1)},
        {"flags of no meaning",
         "WPT1" + title + "B\x02" + framesNumber(1) + "a" + framesNumber(0) + "E" + framesNumber(1)},
        {"a wrong count", "WPT1" + title + std::string("E") + framesNumber(3)},
        {"bytes after the end", frames + "x"},
    };
    // Each of these is complete but wrong, so it must be Garbled rather than Truncated, and must
    // still reset the target.
    for (const auto& c : garbled)
    {
        WebPageText read = kFramedPage;
        EXPECT_EQ(WebPageText::fromFrames(c.frames, read), WebPageText::FramesResult::Garbled) << c.what;
        EXPECT_TRUE(read == WebPageText()) << c.what;
    }
}
