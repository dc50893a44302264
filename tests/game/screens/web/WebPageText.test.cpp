#include "game/screens/web/WebPageText.h"

#include "game/screens/web/BoundedHtmlParse.h"
#include "game/screens/web/HtmlDepthBound.h"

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

namespace
{

std::string repeated(const std::string& text, size_t times)
{
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

} // namespace

// Nesting up to the page screen's cap of 2 MB is read with its text in order, not parsed for hours.
TEST(WebPageText, FourHundredThousandNestedDivisionsReadAsText)
{
    constexpr size_t kDepth = 400000;
    const std::string html =
        "<title>Deep</title><p>before</p>" + repeated("<div>", kDepth) + "inner text<a href=\"/end\">last link</a>";
    ASSERT_LT(html.size(), size_t{2} << 20);
    const WebPageText page = WebPageText::parse(html, "http://maker.example/");
    EXPECT_EQ(page.getTitle(), "Deep");
    EXPECT_EQ(page.getText(), "before\ninner text\nlast link\n");
    ASSERT_FALSE(page.getBlocks().empty());
    EXPECT_EQ(page.getBlocks().back().link, "http://maker.example/end");
}

// Shapes that nest without saying so: implied ends the bound must not trust, elements the parser reopens,
// end tags it ignores. Each page is read to its last word.
TEST(WebPageText, HostileNestingShapesAreReadToTheEnd)
{
    const char* const shapes[] = {
        "<span>",
        "<b><div>",
        "<a><b></a>",
        "<span><div></span>",
        "<div><table></div>",
        "<div/>",
        "<p><span/>",
        "<x-a><x-b></x-c>",
        "<dl><dd><div>",
        "<li><div>",
        "<option><b>",
        "<form><div></form>",
        "<b class=a><i><p></b>",
        "<table><tr><td>",
        "<!-- --!><div>",
        "<div title=\"a>\">",
        "<h1><h2>",
    };
    for (const char* shape : shapes)
    {
        const std::string html = repeated(shape, 10000) + "<p>last words</p>";
        const WebPageText page = WebPageText::parse(html, "http://maker.example/");
        EXPECT_NE(page.getText().find("last words"), std::string::npos) << shape;
    }
    // Text in frames and pictures is not shown; such pages need only be read in time.
    for (const char* shape : {"<frameset>", "<svg><foreignObject><span/>", "<math><mi>"})
        EXPECT_EQ(WebPageText::parse(repeated(shape, 10000), "http://maker.example/").getText(), "") << shape;
}

namespace
{

// The parser's tree for a page the bound keeps within `bound`: the document, the root, the body, links a little
// deeper, the text.
constexpr size_t kTreeAboveBound = 12;

std::string numbered(const std::string& before, const std::string& after, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += before + std::to_string(i) + after;
    return out;
}

} // namespace

// Shapes the parser reads differently from a plain scan of tags: text sections in svg and math, HTML tags that
// end svg, scripts in their escaped stretches, raw text, misnested formatting, templates, odd comments. After
// the bound, the parser's tree stays within it, and the words after them are read.
TEST(HtmlDepthBound, HostileShapesStayWithinTheBoundInTheParsersTree)
{
    constexpr size_t kBound = 32;
    // Whether the last words are shown: not where the page ends inside a picture, a select or a template.
    const struct
    {
        const char* shape;
        bool shown;
    } shapes[] = {
        {"<svg><![CDATA[></svg>]]>", true},
        {"<math><mi><svg><![CDATA[</svg></mi></math>]]>", false},
        {"<svg><p><div><script></div></script></svg>", true},
        {"<math><b><div><style></div></style></math>", true},
        {"<svg><foreignObject><div><script></div></script>", false},
        {"<svg><desc><p><xmp></p></xmp>", false},
        {"<div><script><!--</div>--></script>", true},
        {"<div><script><!--<script></div></script></div>--></script>", true},
        {"<div><textarea></div></textarea>", true},
        {"<div><noembed></div></noembed>", true},
        {"<select><svg><![CDATA[</select>", false},
        {"<b><i></b></i>", true},
        {"<a href=x><b><p></a>", true},
        {"<font color=red><tt></font>", true},
        {"<nobr><div><nobr>", true},
        {"<template><div><template>", false},
        {"<template><tr><td><template>", false},
        {"<div><!-- --!><div>", true},
        {"<div><!--></div>", true},
        {"<table><td><svg><td>", true},
        {"<table><tr><td><table><tr><td>", true},
        {"<frameset><div>", true},
        {"<s><table><table><s></table>", true},
    };
    for (const auto& c : shapes)
    {
        const std::string html = repeated(c.shape, 3000) + "<p>last words";
        const BoundedHtmlParse parsed(HtmlDepthBound::apply(html, kBound), kBound * 1000);
        EXPECT_LE(parsed.getDepth(), kBound + kTreeAboveBound) << c.shape;
        EXPECT_FALSE(parsed.wasCut()) << c.shape;
        const WebPageText page = WebPageText::parse(html, "http://maker.example/");
        EXPECT_EQ(page.getText().find("last words") != std::string::npos, c.shown) << c.shape;
    }
}

// A page that has the parser open the same formatting elements again and again (each closed by the division
// around it) does not have it build an element for each time.
TEST(HtmlDepthBound, FormattingOpenedAgainAndAgainStaysWithinAShareOfThePage)
{
    const std::string html = "<p>" + numbered("<b class=c", ">", 100) + "</p>" + repeated("<div>x</div>", 3000);
    const BoundedHtmlParse parsed(HtmlDepthBound::apply(html, 256), 1000000);
    EXPECT_LT(parsed.getNodeCount(), 40000u);
    EXPECT_LE(parsed.getDepth(), 256 + kTreeAboveBound);
}

// Behind the bound, the parse itself stops at a depth: a page the bound would misjudge is read up to there.
TEST(BoundedHtmlParse, StopsWhereThePageGoesPastTheDepth)
{
    const std::string html = "<title>Deep</title><p>first words" + repeated("<div>", 100000) + "lost words";
    const BoundedHtmlParse parsed(html, 300);
    EXPECT_TRUE(parsed.wasCut());
    EXPECT_EQ(parsed.getDepth(), 301u);

    const BoundedHtmlParse shallow("<p>a<p>b<div><span>c</span></div>", 300);
    EXPECT_FALSE(shallow.wasCut());
    EXPECT_EQ(shallow.getDepth(), 5u) << "html, body, div, span, text";
}

// A short page on which the parser's own checks fail (a select, a table and a math run crossing) ends the parse,
// not the game; the next page reads as ever.
TEST(BoundedHtmlParse, APageThatTripsTheParserGivesAnEmptyDocument)
{
    const std::string tripping = "<select><select><table><select><select><math><select><mi><select><table>";
    const BoundedHtmlParse parsed(tripping, 300);
    EXPECT_TRUE(parsed.hasFailed());
    EXPECT_EQ(parsed.getNodeCount(), 1u) << "the document alone";
    EXPECT_TRUE(WebPageText::parse("<title>T</title>" + tripping, "http://maker.example/").getBlocks().empty());
    const BoundedHtmlParse next("<p>fine", 300);
    EXPECT_FALSE(next.hasFailed());
    EXPECT_EQ(next.getDepth(), 4u);
}

// The bound leaves ordinary pages as they are, sloppy ones too: paragraphs and list items left open end
// where a parser ends them, and formatting left open is opened again only where the parser does.
TEST(HtmlDepthBound, OrdinaryPagesPassUnchanged)
{
    const std::string pages[] = {
        numbered("<p><a name=a", ">text", 300),
        numbered("<p><a href=", ">link <div>block</div> more", 300),
        repeated("<table><table><s>struck</table>", 300),
        "<dl>" + numbered("<dt><a name=a", ">term<dd>definition", 300) + "</dl>",
        "<table>" + repeated("<tr>" + repeated("<td><font color=red>cell", 4), 100) + "</table>",
        repeated("<p><b>bold<i>italic</b> text</i>", 500),
        "<ul>" + repeated("<li>item<ul><li>inner<li>inner</ul>", 500) + "</ul>",
        repeated("<p>paragraph <font face=serif>open", 300),
        "<table>\n" + repeated("<tr>\n<td><a href=x>link</a>\n<td>text\n", 500) + "</table>",
        "<form><table>" + repeated("<tr><td><input name=a><td><select><option>a<option>b</select>", 300) +
            "</table></form>",
        "<p>" + repeated("<svg viewBox=\"0 0 1 1\"><circle r=1 /><path d=M0 /></svg> icon ", 300),
        "<html><head><title>T</title><script>if (a < b) { x = '<div>'; }</script></head><body>" +
            repeated("<div class=\"row\"><p>text <b>bold</b> <img src=a.png><br></p></div>", 2000) + "</body></html>",
        "<ul>" + repeated("<li>item <a href=x>link</a>", 3000) + "</ul>",
        repeated("<p>paragraph<dl><dt>term<dd>definition</dl>", 2000),
        "<table>" + repeated("<tr><td>cell<td>cell", 3000) + "</table>",
        "<select>" + repeated("<option>choice", 3000) + "</select>",
        repeated("<h2>heading<h3>sub", 2000),
        repeated("<div>", 200) + "deep but fine" + repeated("</div>", 200),
    };
    for (const std::string& page : pages)
    {
        size_t dropped = 1;
        EXPECT_EQ(HtmlDepthBound::apply(page, 256, &dropped), page) << page.substr(0, 80);
        EXPECT_EQ(dropped, 0u) << page.substr(0, 80);
    }
}

TEST(HtmlDepthBound, TagsPastTheBoundAreLeftOutAndTheirTextKept)
{
    size_t dropped = 0;
    EXPECT_EQ(HtmlDepthBound::apply("<div><span><b>x</b></span></div>y", 2, &dropped),
              "<div><span>x</b></span></div>y");
    EXPECT_EQ(dropped, 1u);
    EXPECT_EQ(HtmlDepthBound::apply("<div><br><img src=a><hr></div>", 1, &dropped), "<div><br><img src=a><hr></div>");
    EXPECT_EQ(dropped, 0u) << "void elements open nothing";
    EXPECT_EQ(HtmlDepthBound::apply("<p>a<p>b<p>c", 1, &dropped), "<p>a<p>b<p>c");
    EXPECT_EQ(dropped, 0u) << "a paragraph ends the one before";
    EXPECT_EQ(HtmlDepthBound::apply("<div><script><div><div></script><div><div>", 2, &dropped),
              "<div><script><div><div></script><div>");
    EXPECT_EQ(dropped, 1u) << "a script's text holds no tags";
    EXPECT_EQ(HtmlDepthBound::apply("<div><!-- <div><div> --><div>", 1, &dropped), "<div><!-- <div><div> -->");
    EXPECT_EQ(dropped, 1u);
    EXPECT_EQ(HtmlDepthBound::apply("", 1, &dropped), "");
    EXPECT_EQ(HtmlDepthBound::apply("<div", 0, &dropped), "<div") << "a tag cut off at the end is none";
    EXPECT_EQ(HtmlDepthBound::apply("<div>a<<span>div>", 1, &dropped), "<div>a< div>")
        << "a lone \"<\" does not join the text after a tag left out into a tag";
}
