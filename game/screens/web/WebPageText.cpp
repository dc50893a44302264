/*
 * Reduces an HTML page to a title and a list of text blocks. parse first caps the page's nesting
 * with HtmlDepthBound, then parses the result with BoundedHtmlParse under a tree-depth cap. It
 * takes the first title element's text and has BlockReader walk the whole tree. BlockReader
 * gathers text into one pending buffer with white space collapsed, and flushes it as a block at
 * each block element's edge and around each link; resolve makes each link's href absolute. Every
 * recursive walk stops past kMaxWalkDepth.
 */
#include "game/screens/web/WebPageText.h"

#include "engine/core/Log.h"

#include "game/screens/web/BoundedHtmlParse.h"
#include "game/screens/web/HtmlDepthBound.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace
{

// The parser's work per tag grows with the depth of the open elements; browsers stop nesting at a few hundred.
constexpr size_t kMaxNesting = 256;
// The tree the parser may build from a page within the bound: the document, its root and body, links a little
// past the bound, and the text at the bottom. A page the scan misjudges is read only as far as this.
constexpr size_t kMaxTreeDepth = kMaxNesting + 32;
// The walks below stop well before the stack would run out.
constexpr int kMaxWalkDepth = 4 * static_cast<int>(kMaxNesting);

// The five characters HTML treats as white space; every other byte, each byte of a UTF-8 character
// included, counts as text.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Appends `text` to `out` with each run of white space as one space.
void appendCollapsed(std::string& out, const char* text)
{
    // Whether a space goes out depends on the last character already in out, so collapsing carries
    // across calls and white space at the very start of out is dropped. Example: "  a \n b" into
    // an empty out gives "a b".
    for (const char* c = text; *c; ++c)
    {
        if (isSpace(*c))
        {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        }
        else
            out += *c;
    }
}

// Only plain spaces are stripped, since collapsed text holds no other white space; empty or
// all-space text gives an empty string. Example: "  ab c " gives "ab c".
std::string trimmed(const std::string& text)
{
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::string();
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// An element with one of these tags is passed over with its whole subtree, text included; the head
// is among them, which is why parse reads the title on its own.
bool isSkipped(GumboTag tag)
{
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
    return tag >= GUMBO_TAG_H1 && tag <= GUMBO_TAG_H6;
}

// Elements whose start and end close the pending block; headings come in through the default.
// Table cells are not listed, so the cells of one row run together into one block.
bool isBlock(GumboTag tag)
{
    switch (tag)
    {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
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

// Walks the body, collecting blocks.
class BlockReader
{
public:
    BlockReader(std::vector<WebPageText::Block>& blocks, const std::string& pageUrl)
        : m_blocks(blocks), m_pageUrl(pageUrl)
    {
    }

    void read(const GumboNode* node, int depth = 0)
    {
        if (depth > kMaxWalkDepth)
            return;
        // Text is only gathered here; it becomes a block when a block edge, a link or finish
        // flushes it.
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA)
        {
            appendCollapsed(m_text, node->v.text.text);
            return;
        }
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE && node->type != GUMBO_NODE_DOCUMENT)
            return;
        // The document node has no tag of its own; UNKNOWN is neither skipped nor a block, so only
        // its children count.
        const GumboTag tag = node->type == GUMBO_NODE_DOCUMENT ? GUMBO_TAG_UNKNOWN : node->v.element.tag;
        if (isSkipped(tag))
            return;
        // Only the outermost link starts a link block; an anchor inside a link is read like an
        // inline element, its text joining the outer link.
        if (tag == GUMBO_TAG_A && !m_inLink)
        {
            readLink(node, depth);
            return;
        }
        const bool block = isBlock(tag);
        // The break before the children flushes text gathered before the element; the one after
        // flushes the element's own text, marked as a heading when the element is one. Text that a
        // nested block inside a heading has already flushed is not marked.
        if (block)
            breakBlock(false);
        if (tag == GUMBO_TAG_IMG)
        {
            // A picture stands in the text by its description.
            if (const GumboAttribute* alt = gumbo_get_attribute(&node->v.element.attributes, "alt"))
                appendCollapsed(m_text, alt->value);
        }
        const GumboVector& children =
            node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            read(static_cast<const GumboNode*>(children.data[i]), depth + 1);
        if (block)
            breakBlock(isHeading(tag));
    }

    void finish() { endBlock(); }

private:
    void readLink(const GumboNode* node, int depth)
    {
        // A link without href, or one that resolves to empty such as an in-page "#" link, gets an
        // empty address and so becomes a plain text block.
        const GumboAttribute* href = gumbo_get_attribute(&node->v.element.attributes, "href");
        const std::string link = href ? WebPageText::resolve(href->value, m_pageUrl) : std::string();
        endBlock();
        m_inLink = true;
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            read(static_cast<const GumboNode*>(children.data[i]), depth + 1);
        m_inLink = false;
        // A link with no text shows its address instead, so it can still be tapped; one with
        // neither text nor address leaves no block.
        if (!link.empty() && trimmed(m_text).empty())
            m_text = link;
        endBlock(false, link);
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
        // Empty text adds no block, and the heading flag or link passed with it is dropped.
        std::string text = trimmed(m_text);
        m_text.clear();
        if (text.empty())
            return;
        m_blocks.push_back({text, link, heading});
    }

    std::vector<WebPageText::Block>& m_blocks;
    const std::string& m_pageUrl;
    std::string m_text;
    bool m_inLink = false;
};

// Depth-first search for the first title element in document order, whether in head or body;
// template nodes are not entered and an SVG subtree is passed over.
const GumboNode* findTitle(const GumboNode* node, int depth = 0)
{
    if (depth > kMaxWalkDepth)
        return nullptr;
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
        return nullptr;
    if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_TITLE)
        return node;
    if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_SVG)
        return nullptr; // an SVG picture's own title is not the page's
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
    {
        if (const GumboNode* title = findTitle(static_cast<const GumboNode*>(children.data[i]), depth + 1))
            return title;
    }
    return nullptr;
}

bool hasScheme(const std::string& href)
{
    const size_t colon = href.find(':');
    // A scheme is a letter, then letters, digits, '+', '-' or '.', up to the first colon. Example:
    // "mailto:x" has one; "a/b:c" does not, since '/' comes before the colon, so it resolves as a
    // relative path.
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(href[0])))
        return false;
    return std::all_of(href.begin(), href.begin() + static_cast<std::ptrdiff_t>(colon),
                       [](char c)
                       { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; });
}

} // namespace

WebPageText WebPageText::parse(const std::string& html, const std::string& pageUrl)
{
    WebPageText page;
    size_t dropped = 0;
    const std::string bounded = HtmlDepthBound::apply(html, kMaxNesting, &dropped);
    if (dropped > 0)
        engine::logInfo("WebPageText: the page nests deeper than %zu elements; %zu tags past that are left out",
                        kMaxNesting, dropped);
    const BoundedHtmlParse parsed(bounded, kMaxTreeDepth);
    if (parsed.hasFailed())
        engine::logInfo("WebPageText: the HTML parser gave up on the page; nothing of it is shown");
    else if (parsed.wasCut())
        engine::logInfo("WebPageText: the page nests deeper than %zu elements; what follows that point is left out",
                        kMaxTreeDepth);
    const GumboNode* document = parsed.getDocument();
    if (const GumboNode* title = findTitle(document))
    {
        std::string text;
        const GumboVector& children = title->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
        {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                appendCollapsed(text, child->v.text.text);
        }
        page.m_title = trimmed(text);
    }
    BlockReader reader(page.m_blocks, pageUrl);
    reader.read(document);
    reader.finish();
    return page;
}

std::string WebPageText::resolve(const std::string& href, const std::string& base)
{
    std::string link = href;
    // Attribute values keep their surrounding blanks and may hold line breaks.
    link.erase(std::remove_if(link.begin(), link.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }),
               link.end());
    link = trimmed(link);
    if (link.empty() || link[0] == '#')
        return std::string();
    if (hasScheme(link))
        return link;
    const size_t schemeEnd = base.find("://");
    // A base without "://" has no origin to build on, so every relative link resolves to empty.
    if (schemeEnd == std::string::npos)
        return std::string();
    // The authority ends at the first '/', '?' or '#' after "://", or at the end of the base; the
    // origin is everything before that point.
    const size_t authorityEnd = std::min(base.find_first_of("/?#", schemeEnd + 3), base.size());
    if (link.compare(0, 2, "//") == 0)
        return base.substr(0, schemeEnd + 1) + link;
    const std::string origin = base.substr(0, authorityEnd);
    if (link[0] == '/')
        return origin + link;
    const size_t pathEnd = std::min(base.find_first_of("?#", authorityEnd), base.size());
    const std::string path = base.substr(authorityEnd, pathEnd - authorityEnd);
    if (link[0] == '?')
        return origin + (path.empty() ? "/" : path) + link;
    const size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "/" : path.substr(0, slash + 1);
    // "./" and "../" steps, as far as the root.
    for (;;)
    {
        if (link.compare(0, 2, "./") == 0)
            link.erase(0, 2);
        else if (link.compare(0, 3, "../") == 0)
        {
            link.erase(0, 3);
            // A "../" drops the directory's last segment, and at "/" it drops nothing, so extra
            // steps stop at the root. Example: "/a/b/" becomes "/a/".
            if (directory.size() > 1)
                directory.erase(directory.rfind('/', directory.size() - 2) + 1);
        }
        else
            break;
    }
    return origin + directory + link;
}

std::string WebPageText::getText() const
{
    // Each block, the last one included, ends in a newline; a page with no blocks gives an empty
    // string.
    std::string text;
    for (const Block& block : m_blocks)
        text += block.text + "\n";
    return text;
}
