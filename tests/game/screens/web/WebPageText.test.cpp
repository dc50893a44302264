#include "game/screens/web/WebPageText.h"

#include <gtest/gtest.h>

TEST(WebPageText, LinksResolveAgainstThePageAddress)
{
    struct Case
    {
        const char* href;
        const char* base;
        const char* resolved;
    };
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

TEST(WebPageText, NothingOfScriptsStylesOrTheHeadIsText)
{
    const WebPageText page = WebPageText::parse(
        "<html><head><title>T</title><meta name=x content=y><script>var a = '<p>no</p>';</script></head>"
        "<body><noscript>no</noscript><template><p>no</p></template><style>b{}</style>"
        "<p>yes <img alt=\"picture\" src=a.png> <span>and</span></p><svg><title>no</title></svg>"
        "<a href=\"/x\"><div>one</div><div>link</div></a><a href=\"/empty\"></a><a>plain</a></body></html>",
        "http://maker.example/");
    EXPECT_EQ(page.getTitle(), "T");
    ASSERT_EQ(page.getBlocks().size(), 4u) << page.getText();
    EXPECT_EQ(page.getBlocks()[0].text, "yes picture and");
    EXPECT_EQ(page.getBlocks()[1].text, "one link");
    EXPECT_EQ(page.getBlocks()[1].link, "http://maker.example/x");
    EXPECT_EQ(page.getBlocks()[2].text, "http://maker.example/empty") << "a link without text shows its address";
    EXPECT_EQ(page.getBlocks()[3].text, "plain");
    EXPECT_TRUE(page.getBlocks()[3].link.empty());
}

TEST(WebPageText, BrokenOrEmptyInputGivesWhatCanBeRead)
{
    EXPECT_TRUE(WebPageText::parse("", "http://maker.example/").getBlocks().empty());
    const WebPageText page = WebPageText::parse("<p>open <b>tags <i>never closed", "http://maker.example/");
    EXPECT_EQ(page.getText(), "open tags never closed\n");
    EXPECT_EQ(WebPageText::parse(std::string("a\0b", 3), "http://maker.example/").getBlocks().size(), 1u);
}
