/*
 * Checks how HtmlTreeText turns a parsed HTML tree into a title and text blocks, each with an
 * optional resolved link and a heading flag. Most tests parse real markup through readDirectly,
 * while the last walks a tree built by hand that is far too deep for recursion.
 */
#include "game/pagereader/HtmlTreeText.h"

#include "tests/game/pagereader/DirectRead.h"

#include <gtest/gtest.h>
#include <gumbo.h>

#include <string>
#include <vector>

TEST(HtmlTreeText, NothingOfScriptsStylesOrTheHeadIsText)
{
    // Head content, scripts, noscript, template, style and svg text stay out. An image's alt text
    // joins its paragraph, a link's divs join into one block, relative addresses resolve against
    // the page address, and an anchor without href gives no link.
    const WebPageText page = test::readDirectly(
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

TEST(HtmlTreeText, BrokenOrEmptyInputGivesWhatCanBeRead)
{
    // Empty input gives no blocks, unclosed tags are still read in order, and an embedded NUL byte
    // still yields one block.
    EXPECT_TRUE(test::readDirectly("", "http://maker.example/").getBlocks().empty());
    EXPECT_EQ(test::readDirectly("<p>open <b>tags <i>never closed", "http://maker.example/").getText(),
              "open tags never closed\n");
    EXPECT_EQ(test::readDirectly(std::string("a\0b", 3), "http://maker.example/").getBlocks().size(), 1u);
}

// A script inside a select ends nothing: what follows the form is read in its own blocks, links included.
TEST(HtmlTreeText, ASelectHoldingAScriptLeavesTheRestOfThePage)
{
    const WebPageText page = test::readDirectly(
        "<form><select><option>a</option><script>x()</script></select></form><h1>Title</h1><p>One</p>"
        "<ul><li>Two</li></ul><table><tr><td>Three</td></tr></table><p>Four <a href=\"/l\">link</a></p>",
        "http://maker.example/");
    // getText ends each block with a newline. The h1 is the first block and is marked as a
    // heading.
    EXPECT_EQ(page.getText(), "Title\nOne\nTwo\nThree\nFour\nlink\n");
    ASSERT_EQ(page.getBlocks().size(), 6u);
    EXPECT_TRUE(page.getBlocks()[0].heading);
    EXPECT_EQ(page.getBlocks()[5].link, "http://maker.example/l");
}

// A tree of `depth` nested spans over a text and a link, built by hand: the parser itself takes minutes to nest
// this deep.
class DeepTree
{
public:
    // The node vector holds the document, the depth spans, the text, the link and the link's text.
    // It is sized once so the pointers stored between nodes stay valid. Each single-child parent
    // points into its own slot of m_children.
    explicit DeepTree(size_t depth) : m_nodes(depth + 4), m_children(depth + 4)
    {
        GumboNode& document = m_nodes[0];
        document.type = GUMBO_NODE_DOCUMENT;
        GumboNode* parent = &document;
        for (size_t i = 1; i <= depth; ++i)
        {
            m_nodes[i] = element(GUMBO_TAG_SPAN);
            adopt(parent, &m_nodes[i], i - 1);
            parent = &m_nodes[i];
        }
        GumboNode& text = m_nodes[depth + 1];
        text.type = GUMBO_NODE_TEXT;
        text.v.text.text = "inner text";
        GumboNode& link = m_nodes[depth + 2];
        link = element(GUMBO_TAG_A);
        m_href.attr_namespace = GUMBO_ATTR_NAMESPACE_NONE;
        m_href.name = "href";
        m_href.value = "/end";
        m_hrefList[0] = &m_href;
        link.v.element.attributes = {m_hrefList, 1, 1};
        GumboNode& linkText = m_nodes[depth + 3];
        linkText.type = GUMBO_NODE_TEXT;
        linkText.v.text.text = "last link";
        adopt(&link, &linkText, depth + 2);
        m_lastTwo[0] = &text;
        m_lastTwo[1] = &link;
        // The innermost span takes two children, the text and then the link, through m_lastTwo.
        parent->v.element.children = {m_lastTwo, 2, 2};
    }
    const GumboNode* document() const { return &m_nodes[0]; }

private:
    static GumboNode element(GumboTag tag)
    {
        // The node is value-initialized, so fields not set here, such as the parent pointer, are
        // zero.
        GumboNode node{};
        node.type = GUMBO_NODE_ELEMENT;
        node.v.element.tag = tag;
        node.v.element.tag_namespace = GUMBO_NAMESPACE_HTML;
        return node;
    }
    void adopt(GumboNode* parent, GumboNode* child, size_t slot)
    {
        m_children[slot] = child;
        GumboVector& children =
            parent->type == GUMBO_NODE_DOCUMENT ? parent->v.document.children : parent->v.element.children;
        // The Gumbo vector holds void pointers, so the slot is reinterpreted, and its length and
        // capacity are both one.
        children = {reinterpret_cast<void**>(&m_children[slot]), 1, 1};
    }

    std::vector<GumboNode> m_nodes;
    std::vector<GumboNode*> m_children;
    // The tree points into these members, so it is valid only while this DeepTree lives where it
    // was built.
    GumboAttribute m_href{};
    void* m_hrefList[1] = {};
    void* m_lastTwo[2] = {};
};

// The walk keeps a stack of its own: a tree far deeper than the thread's stack could recurse through is read,
// its text in order.
TEST(HtmlTreeText, ATreeAMillionDeepIsRead)
{
    const DeepTree tree(1000000);
    const WebPageText page = HtmlTreeText::read(tree.document(), "http://maker.example/");
    // The text and the link each form their own block, and the link resolves against the page
    // address.
    EXPECT_EQ(page.getText(), "inner text\nlast link\n");
    ASSERT_EQ(page.getBlocks().size(), 2u);
    EXPECT_EQ(page.getBlocks().back().link, "http://maker.example/end");
}
