/*
 * Turns a gumbo-parsed page into WebPageText. The title is the text directly under the first title
 * element. The blocks come from BlockReader's walk, which gathers collapsed text in m_text and
 * ends a block at each block element's edges and around each link. Every link becomes its own
 * block carrying the resolved href, and a heading's text is flagged when the heading closes.
 */
#include "game/pagereader/HtmlTreeText.h"

#include <gumbo.h>

#include <vector>

namespace
{

bool isSpace(char c)
{
    // HTML white space; vertical tab is not included.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Appends `text` to `out` with each run of white space as one space.
void appendCollapsed(std::string& out, const char* text)
{
    for (const char* c = text; *c; ++c)
    {
        if (isSpace(*c))
        {
            // A run becomes one space, and white space at the very start is dropped: "  a \n b"
            // appended to "" gives "a b".
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        }
        else
            out += *c;
    }
}

std::string trimmed(const std::string& text)
{
    // Only ' ' is trimmed, because appendCollapsed has already turned every white space into it.
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::string();
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

bool isSkipped(GumboTag tag)
{
    // A skipped element is never pushed, so its whole subtree, alt texts included, is left out.
    switch (tag)
    {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEXTAREA:
        return true;
    default:
        return false;
    }
}

bool isHeading(GumboTag tag)
{
    // Counts on H1 to H6 being consecutive in GumboTag.
    return tag >= GUMBO_TAG_H1 && tag <= GUMBO_TAG_H6;
}

bool isBlock(GumboTag tag)
{
    switch (tag)
    {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    // BR and HR have no children: entering ends the pending block and leaving ends an empty one,
    // which is dropped, so "a<br>b" gives "a" and "b".
    case GUMBO_TAG_BR:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_CENTER:
        return true;
    default:
        return isHeading(tag);
    }
}

bool isContainer(const GumboNode* node)
{
    // Text and comment nodes have no children to walk.
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE || node->type == GUMBO_NODE_DOCUMENT;
}

const GumboVector& childrenOf(const GumboNode* node)
{
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

GumboTag tagOf(const GumboNode* node)
{
    // The document node gets UNKNOWN, so it is neither skipped, a block nor a heading.
    return node->type == GUMBO_NODE_DOCUMENT ? GUMBO_TAG_UNKNOWN : node->v.element.tag;
}

// Walks the body depth first with a stack of its own, collecting blocks.
class BlockReader
{
public:
    explicit BlockReader(const std::string& pageUrl) : m_pageUrl(pageUrl) {}

    std::vector<WebPageText::Block> read(const GumboNode* document)
    {
        // Each Open remembers its next child; the loop enters that child, or leaves the element
        // once all its children are done. The last endBlock flushes text that no block closed.
        enter(document);
        while (!m_open.empty())
        {
            Open& open = m_open.back();
            const GumboVector& children = childrenOf(open.node);
            if (open.next < children.length)
                enter(static_cast<const GumboNode*>(children.data[open.next++]));
            else
                leave();
        }
        endBlock();
        return std::move(m_blocks);
    }

private:
    // What ends with an element: a block, a link or nothing.
    enum class Ending
    {
        None,
        Block,
        Link,
    };
    struct Open
    {
        const GumboNode* node;
        unsigned next;
        Ending ending;
    };

    void enter(const GumboNode* node)
    {
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA)
        {
            // Text joins the pending block; comments are not read.
            appendCollapsed(m_text, node->v.text.text);
            return;
        }
        if (!isContainer(node))
            return;
        const GumboTag tag = tagOf(node);
        if (isSkipped(tag))
            return;
        // Only the outermost anchor counts; one nested inside it is walked as a plain inline
        // element. Text before the link is flushed as a block of its own.
        if (tag == GUMBO_TAG_A && !m_inLink)
        {
            const GumboAttribute* href = gumbo_get_attribute(&node->v.element.attributes, "href");
            m_link = href ? WebPageText::resolve(href->value, m_pageUrl) : std::string();
            endBlock();
            m_inLink = true;
            m_open.push_back({node, 0, Ending::Link});
            return;
        }
        const bool block = isBlock(tag);
        // A block's start ends the pending block, or inside a link adds a space.
        if (block)
            breakBlock(false);
        if (tag == GUMBO_TAG_IMG)
        {
            // A picture stands in the text by its description.
            if (const GumboAttribute* alt = gumbo_get_attribute(&node->v.element.attributes, "alt"))
                appendCollapsed(m_text, alt->value);
        }
        m_open.push_back({node, 0, block ? Ending::Block : Ending::None});
    }

    void leave()
    {
        const Open open = m_open.back();
        m_open.pop_back();
        if (open.ending == Ending::Block)
            breakBlock(isHeading(tagOf(open.node)));
        else if (open.ending == Ending::Link)
        {
            m_inLink = false;
            const std::string link = std::move(m_link);
            m_link.clear();
            // A link with no text of its own, such as an image without alt, shows its URL instead.
            if (!link.empty() && trimmed(m_text).empty())
                m_text = link;
            endBlock(false, link);
        }
    }

    // A link stays one block: inside one, a block's edge is a space.
    void breakBlock(bool heading)
    {
        if (m_inLink)
            appendCollapsed(m_text, " ");
        else
            endBlock(heading);
    }

    void endBlock(bool heading = false, const std::string& link = std::string())
    {
        // Empty after trimming means no block, so a link with neither text nor href leaves
        // nothing.
        std::string text = trimmed(m_text);
        m_text.clear();
        if (text.empty())
            return;
        m_blocks.push_back({text, link, heading});
    }

    // A reference: the reader lives only within HtmlTreeText::read, while pageUrl is alive.
    const std::string& m_pageUrl;
    std::vector<Open> m_open;
    std::vector<WebPageText::Block> m_blocks;
    std::string m_text;
    std::string m_link;
    bool m_inLink = false;
};

// The first title element in the page's order, not an SVG picture's own.
const GumboNode* findTitle(const GumboNode* document)
{
    // Children are pushed in reverse, so the first child is popped first and nodes come in page
    // order. Template nodes are not descended into.
    std::vector<const GumboNode*> pending{document};
    while (!pending.empty())
    {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
            continue;
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_TITLE)
            return node;
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_SVG)
            continue;
        const GumboVector& children = childrenOf(node);
        for (unsigned i = children.length; i > 0; --i)
            pending.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
    return nullptr;
}

} // namespace

WebPageText HtmlTreeText::read(const GumboNode* document, const std::string& pageUrl)
{
    std::string title;
    if (const GumboNode* titleNode = findTitle(document))
    {
        const GumboVector& children = titleNode->v.element.children;
        // Only direct text children count; nested elements add nothing.
        for (unsigned i = 0; i < children.length; ++i)
        {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                appendCollapsed(title, child->v.text.text);
        }
    }
    return WebPageText(trimmed(title), BlockReader(pageUrl).read(document));
}
