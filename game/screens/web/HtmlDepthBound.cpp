#include "game/screens/web/HtmlDepthBound.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

// The scan keeps its own copy of the parser's open elements and list of formatting elements, and follows the
// page's tags through them as the parser's tree builder would. Where it cannot be sure what the parser does, it
// keeps more open, never less: counting too deep costs a tag on an odd page, counting too shallow lets a deep
// tree through. Where even that cannot be told (a tag whose text the parser may or may not read as markup), the
// tag is left out, so that the parser and the scan read the rest alike.

namespace
{

// The name of an element no end tag matches.
constexpr int kNoName = -1;

// Formatting elements opened again that any page may have, and how many more each start tag allows.
constexpr size_t kReopenedFree = 10000;
constexpr size_t kReopenedPerTag = 2;

// Levels past the bound that links may still open.
constexpr size_t kLinkRoom = 8;

enum Space : uint8_t
{
    kHtml,
    kSvg,
    kMathMl,
};

struct Element
{
    int name;     // the tag, or a key of its own for a name the parser does not know
    GumboTag tag; // GUMBO_TAG_UNKNOWN for such names
    Space space;
    bool htmlPoint; // an annotation-xml whose content is HTML
    uint32_t id;
    unsigned traits; // set when it opens
};

enum Trait : unsigned
{
    kSpecialTrait = 1u << 0,   // where the searches for an element to end give up
    kScopeEdgeTrait = 1u << 1, // where a search in the default scope gives up
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isHtml(const Element& element, GumboTag tag)
{
    return element.space == kHtml && element.tag == tag;
}

bool isOneOf(GumboTag tag, std::initializer_list<GumboTag> tags)
{
    for (GumboTag t : tags)
    {
        if (t == tag)
            return true;
    }
    return false;
}

bool isVoid(GumboTag tag)
{
    return isOneOf(tag, {GUMBO_TAG_AREA,  GUMBO_TAG_BASE,   GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BR,
                         GUMBO_TAG_COL,   GUMBO_TAG_EMBED,  GUMBO_TAG_FRAME,    GUMBO_TAG_HR,      GUMBO_TAG_IMAGE,
                         GUMBO_TAG_IMG,   GUMBO_TAG_INPUT,  GUMBO_TAG_KEYGEN,   GUMBO_TAG_LINK,    GUMBO_TAG_META,
                         GUMBO_TAG_PARAM, GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK,    GUMBO_TAG_WBR,     GUMBO_TAG_MENUITEM});
}

// Elements whose contents the tokenizer reads as text up to their end tag.
bool isRawText(GumboTag tag)
{
    return isOneOf(tag, {GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_XMP, GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED,
                         GUMBO_TAG_NOFRAMES, GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE, GUMBO_TAG_PLAINTEXT});
}

bool isHeading(GumboTag tag)
{
    return tag >= GUMBO_TAG_H1 && tag <= GUMBO_TAG_H6;
}

// Start tags that end an open paragraph. A table does not: without a doctype the parser keeps the paragraph.
bool closesParagraph(GumboTag tag)
{
    return isHeading(tag) ||
           isOneOf(tag,
                   {GUMBO_TAG_ADDRESS,    GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,  GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_CENTER,
                    GUMBO_TAG_DETAILS,    GUMBO_TAG_DIR,     GUMBO_TAG_DIV,    GUMBO_TAG_DL,         GUMBO_TAG_FIELDSET,
                    GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER, GUMBO_TAG_HEADER,     GUMBO_TAG_HGROUP,
                    GUMBO_TAG_MENU,       GUMBO_TAG_NAV,     GUMBO_TAG_OL,     GUMBO_TAG_P,          GUMBO_TAG_SECTION,
                    GUMBO_TAG_SUMMARY,    GUMBO_TAG_UL,      GUMBO_TAG_PRE,    GUMBO_TAG_LISTING,    GUMBO_TAG_FORM,
                    GUMBO_TAG_LI,         GUMBO_TAG_DD,      GUMBO_TAG_DT,     GUMBO_TAG_HR,         GUMBO_TAG_XMP,
                    GUMBO_TAG_PLAINTEXT,  GUMBO_TAG_MAIN});
}

// End tags that close their element wherever it is open within the default scope.
bool closesInScope(GumboTag tag)
{
    return isOneOf(tag,
                   {GUMBO_TAG_ADDRESS,  GUMBO_TAG_ARTICLE,    GUMBO_TAG_ASIDE,   GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BUTTON,
                    GUMBO_TAG_CENTER,   GUMBO_TAG_DETAILS,    GUMBO_TAG_DIR,     GUMBO_TAG_DIV,        GUMBO_TAG_DL,
                    GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER,     GUMBO_TAG_HEADER,
                    GUMBO_TAG_HGROUP,   GUMBO_TAG_LISTING,    GUMBO_TAG_MENU,    GUMBO_TAG_NAV,        GUMBO_TAG_OL,
                    GUMBO_TAG_PRE,      GUMBO_TAG_SECTION,    GUMBO_TAG_SUMMARY, GUMBO_TAG_UL,         GUMBO_TAG_DD,
                    GUMBO_TAG_DT,       GUMBO_TAG_MAIN});
}

bool isTablePart(GumboTag tag)
{
    return isOneOf(tag, {GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT, GUMBO_TAG_TR, GUMBO_TAG_TD, GUMBO_TAG_TH,
                         GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP, GUMBO_TAG_COL});
}

// Elements the parser opens again after an end tag of another closed them.
bool isFormatting(GumboTag tag)
{
    return isOneOf(tag, {GUMBO_TAG_A, GUMBO_TAG_B, GUMBO_TAG_BIG, GUMBO_TAG_CODE, GUMBO_TAG_EM, GUMBO_TAG_FONT,
                         GUMBO_TAG_I, GUMBO_TAG_NOBR, GUMBO_TAG_S, GUMBO_TAG_SMALL, GUMBO_TAG_STRIKE, GUMBO_TAG_STRONG,
                         GUMBO_TAG_TT, GUMBO_TAG_U});
}

// Start tags that take the parser out of svg and math.
bool breaksOut(GumboTag tag)
{
    return isHeading(tag) ||
           isOneOf(tag, {GUMBO_TAG_B,      GUMBO_TAG_BIG,  GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,    GUMBO_TAG_BR,
                         GUMBO_TAG_CENTER, GUMBO_TAG_CODE, GUMBO_TAG_DD,         GUMBO_TAG_DIV,     GUMBO_TAG_DL,
                         GUMBO_TAG_DT,     GUMBO_TAG_EM,   GUMBO_TAG_EMBED,      GUMBO_TAG_HEAD,    GUMBO_TAG_HR,
                         GUMBO_TAG_I,      GUMBO_TAG_IMG,  GUMBO_TAG_LI,         GUMBO_TAG_LISTING, GUMBO_TAG_MENU,
                         GUMBO_TAG_META,   GUMBO_TAG_NOBR, GUMBO_TAG_OL,         GUMBO_TAG_P,       GUMBO_TAG_PRE,
                         GUMBO_TAG_RUBY,   GUMBO_TAG_S,    GUMBO_TAG_SMALL,      GUMBO_TAG_SPAN,    GUMBO_TAG_STRONG,
                         GUMBO_TAG_STRIKE, GUMBO_TAG_SUB,  GUMBO_TAG_SUP,        GUMBO_TAG_TABLE,   GUMBO_TAG_TT,
                         GUMBO_TAG_U,      GUMBO_TAG_UL,   GUMBO_TAG_VAR});
}

bool isMathTextPoint(const Element& element)
{
    return element.space == kMathMl &&
           isOneOf(element.tag, {GUMBO_TAG_MI, GUMBO_TAG_MO, GUMBO_TAG_MN, GUMBO_TAG_MS, GUMBO_TAG_MTEXT});
}

bool isHtmlPoint(const Element& element)
{
    return (element.space == kSvg &&
            isOneOf(element.tag, {GUMBO_TAG_FOREIGNOBJECT, GUMBO_TAG_DESC, GUMBO_TAG_TITLE})) ||
           (element.space == kMathMl && element.htmlPoint);
}

bool computeScopeEdge(const Element& element)
{
    if (element.space != kHtml)
        return isMathTextPoint(element) || (element.space == kMathMl && element.tag == GUMBO_TAG_ANNOTATION_XML) ||
               isHtmlPoint(element);
    // The names of the svg and math edges count in HTML too, in case the parser goes by name alone.
    return isOneOf(element.tag, {GUMBO_TAG_APPLET, GUMBO_TAG_CAPTION, GUMBO_TAG_HTML, GUMBO_TAG_TABLE, GUMBO_TAG_TD,
                                 GUMBO_TAG_TH, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_TEMPLATE, GUMBO_TAG_MI,
                                 GUMBO_TAG_MO, GUMBO_TAG_MN, GUMBO_TAG_MS, GUMBO_TAG_MTEXT, GUMBO_TAG_ANNOTATION_XML,
                                 GUMBO_TAG_FOREIGNOBJECT, GUMBO_TAG_DESC, GUMBO_TAG_TITLE});
}

// Special elements are taken wide: a search that stops early keeps more open.
bool computeSpecial(const Element& element)
{
    if (element.space != kHtml)
        return computeScopeEdge(element);
    if (element.tag == GUMBO_TAG_UNKNOWN)
        return false;
    return computeScopeEdge(element) || closesParagraph(element.tag) || closesInScope(element.tag) ||
           isTablePart(element.tag) || isVoid(element.tag) || isRawText(element.tag) ||
           isOneOf(element.tag, {GUMBO_TAG_BODY, GUMBO_TAG_HEAD, GUMBO_TAG_FRAMESET, GUMBO_TAG_NOSCRIPT,
                                 GUMBO_TAG_SELECT, GUMBO_TAG_TABLE, GUMBO_TAG_BUTTON});
}

unsigned traitsOf(const Element& element)
{
    // The HTML elements' traits, worked out once: the scan asks for them at every step of its searches.
    static const std::array<unsigned, GUMBO_TAG_LAST> htmlTraits = []
    {
        std::array<unsigned, GUMBO_TAG_LAST> traits{};
        for (int tag = 0; tag < GUMBO_TAG_LAST; ++tag)
        {
            const Element html{tag, static_cast<GumboTag>(tag), kHtml, false, 0, 0};
            traits[static_cast<size_t>(tag)] =
                (computeSpecial(html) ? kSpecialTrait : 0u) | (computeScopeEdge(html) ? kScopeEdgeTrait : 0u);
        }
        return traits;
    }();
    if (element.space == kHtml)
        return element.tag < GUMBO_TAG_LAST ? htmlTraits[element.tag] : 0u;
    return (computeSpecial(element) ? kSpecialTrait : 0u) | (computeScopeEdge(element) ? kScopeEdgeTrait : 0u);
}

bool isSpecial(const Element& element)
{
    return (element.traits & kSpecialTrait) != 0;
}

bool isScopeEdge(const Element& element)
{
    return (element.traits & kScopeEdgeTrait) != 0;
}

// Elements that end a formatting element's reach in the list: each opens a new run of it.
bool setsMarker(const Element& element)
{
    return element.space == kHtml &&
           isOneOf(element.tag, {GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_CAPTION, GUMBO_TAG_APPLET, GUMBO_TAG_MARQUEE,
                                 GUMBO_TAG_OBJECT, GUMBO_TAG_TEMPLATE});
}

enum class Scope
{
    Default,
    Button,
    ListItem,
    Table,
};

bool endsScope(const Element& element, Scope scope)
{
    switch (scope)
    {
    case Scope::Default:
        return isScopeEdge(element);
    case Scope::Button:
        return isScopeEdge(element) || isHtml(element, GUMBO_TAG_BUTTON);
    case Scope::ListItem:
        return isScopeEdge(element) || isHtml(element, GUMBO_TAG_OL) || isHtml(element, GUMBO_TAG_UL);
    case Scope::Table:
        return isHtml(element, GUMBO_TAG_HTML) || isHtml(element, GUMBO_TAG_TABLE) ||
               isHtml(element, GUMBO_TAG_TEMPLATE);
    }
    return true;
}

// What a start tag does to the open elements, worked out before any of it is done: a tag left out does nothing.
struct Plan
{
    size_t cut = 0;           // the open elements from here up close
    bool reconstruct = false; // the closed formatting elements open again before the element
    std::vector<GumboTag> implied;
    bool opens = false;
    Space space = kHtml;
    bool marker = false;
    bool ignored = false;
    int adopt = -1; // the name of a formatting element whose misnesting is mended first
};

class Scanner
{
public:
    Scanner(const std::string& html, size_t maxDepth) : m_html(html), m_maxDepth(maxDepth) {}

    void run()
    {
        const size_t size = m_html.size();
        size_t at = 0;
        while (at < size)
        {
            size_t open = m_html.find('<', at);
            if (open == std::string::npos)
                open = size;
            if (open > at)
                text(at, open);
            if (open >= size)
                return;
            at = markup(open);
        }
    }

    const std::vector<std::pair<size_t, size_t>>& droppedRanges() const { return m_dropped; }

private:
    struct Formatting
    {
        int identity; // -1 for a marker
        Element element;
    };

    // ---- reading the page

    size_t markup(size_t open)
    {
        const size_t size = m_html.size();
        const char next = open + 1 < size ? m_html[open + 1] : '\0';
        if (m_html.compare(open, 4, "<!--") == 0)
            return commentEnd(open + 2);
        if (m_html.compare(open, 9, "<![CDATA[") == 0 && !m_open.empty() && m_open.back().space != kHtml)
        {
            const size_t end = m_html.find("]]>", open + 9);
            if (end != std::string::npos && end > open + 9)
                text(open + 9, end);
            return end == std::string::npos ? size : end + 3;
        }
        if (next == '!' || next == '?')
            return findOr(open + 2, ">", 1);
        const bool endTag = next == '/';
        const size_t nameStart = open + (endTag ? 2 : 1);
        if (nameStart >= size || !isAsciiLetter(m_html[nameStart]))
        {
            // "</" before anything else is a bogus comment up to the next ">"; a lone "<" is text. The parser
            // takes an empty "</>" into the name of a tag right after it, which then matches no element in svg
            // or math.
            if (endTag && nameStart < size && m_html[nameStart] == '>')
                m_nameSpoilt = true;
            if (endTag)
                return findOr(nameStart, ">", 1);
            text(open, open + 1);
            return open + 1;
        }
        size_t nameEnd = nameStart;
        while (nameEnd < size && !isSpace(m_html[nameEnd]) && m_html[nameEnd] != '/' && m_html[nameEnd] != '>')
            ++nameEnd;
        const size_t close = tagEnd(nameEnd);
        if (close >= size)
            return size; // a tag cut off by the end of the page is no tag
        const int name = nameOf(nameStart, nameEnd);
        const auto tag = static_cast<GumboTag>(name < GUMBO_TAG_UNKNOWN ? name : GUMBO_TAG_UNKNOWN);
        const bool nameSpoilt = m_nameSpoilt;
        m_nameSpoilt = false;
        if (endTag)
        {
            endElement(name, tag, m_open.size(), nameSpoilt);
            return close + 1;
        }
        m_spoiltName = nameSpoilt;
        m_selfClosing = close > nameEnd && m_html[close - 1] == '/';
        m_attributes.clear();
        readAttributes(nameEnd, close);
        const Space space = startElement(name, tag, open, close + 1);
        if (space == kHtml && isRawText(tag) && m_lastKept)
        {
            if (tag == GUMBO_TAG_PLAINTEXT)
                return size;
            if (tag == GUMBO_TAG_SCRIPT)
                return scriptEnd(close + 1);
            return rawTextEnd(close + 1, m_name);
        }
        return close + 1;
    }

    // A run of text from `begin` to `end`: the parser opens the closed formatting elements again before it,
    // unless it is the white space between a table's tags, or in svg or math.
    void text(size_t begin, size_t end)
    {
        m_nameSpoilt = m_nameSpoilt && begin == end;
        if (m_open.empty())
        {
            reconstruct();
            return;
        }
        const Element& current = m_open.back();
        if (current.space != kHtml && !isMathTextPoint(current) && !isHtmlPoint(current))
            return;
        if (current.space == kHtml &&
            isOneOf(current.tag, {GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT, GUMBO_TAG_TR}))
        {
            bool blank = true;
            for (size_t i = begin; i < end && blank; ++i)
                blank = isSpace(m_html[i]);
            if (blank)
                return;
        }
        reconstruct();
    }

    // The end of the tag whose name ends at `at`: the position of its '>', past the attributes and their
    // quoted values; the page's size when it has none.
    size_t tagEnd(size_t at) const
    {
        const size_t size = m_html.size();
        while (at < size)
        {
            const char c = m_html[at];
            if (c == '>')
                return at;
            if (c == '/' || isSpace(c))
            {
                ++at;
                continue;
            }
            // An attribute name ("=" may start one), then maybe a value.
            ++at;
            while (at < size && !isSpace(m_html[at]) && m_html[at] != '/' && m_html[at] != '>' && m_html[at] != '=')
                ++at;
            while (at < size && isSpace(m_html[at]))
                ++at;
            if (at >= size || m_html[at] != '=')
                continue;
            ++at;
            while (at < size && isSpace(m_html[at]))
                ++at;
            if (at < size && (m_html[at] == '"' || m_html[at] == '\''))
            {
                const size_t quote = m_html.find(m_html[at], at + 1);
                if (quote == std::string::npos)
                    return size;
                at = quote + 1;
                continue;
            }
            while (at < size && !isSpace(m_html[at]) && m_html[at] != '>')
                ++at;
        }
        return size;
    }

    // The attributes between `at` and the tag's '>' at `close`, as names and values (the first of a name
    // stands), read the way tagEnd reads them.
    void readAttributes(size_t at, size_t close)
    {
        while (at < close)
        {
            const char c = m_html[at];
            if (c == '/' || isSpace(c))
            {
                ++at;
                continue;
            }
            const size_t nameBegin = at++;
            while (at < close && !isSpace(m_html[at]) && m_html[at] != '/' && m_html[at] != '=')
                ++at;
            std::string name;
            for (size_t i = nameBegin; i < at; ++i)
                name += lower(m_html[i]);
            while (at < close && isSpace(m_html[at]))
                ++at;
            std::string value;
            if (at < close && m_html[at] == '=')
            {
                ++at;
                while (at < close && isSpace(m_html[at]))
                    ++at;
                if (at < close && (m_html[at] == '"' || m_html[at] == '\''))
                {
                    const size_t quote = m_html.find(m_html[at], at + 1);
                    value = m_html.substr(at + 1, quote - at - 1);
                    at = quote + 1;
                }
                else
                {
                    const size_t valueBegin = at;
                    while (at < close && !isSpace(m_html[at]))
                        ++at;
                    value = m_html.substr(valueBegin, at - valueBegin);
                }
            }
            bool known = false;
            for (const auto& attribute : m_attributes)
                known = known || attribute.first == name;
            if (!known)
                m_attributes.emplace_back(std::move(name), std::move(value));
        }
    }

    const std::string* attribute(const char* name) const
    {
        for (const auto& attribute : m_attributes)
        {
            if (attribute.first == name)
                return &attribute.second;
        }
        return nullptr;
    }

    size_t commentEnd(size_t from)
    {
        // Each ending is looked for again only once the scan has passed the last one found, so that a run of
        // comments with the other ending stays linear.
        if (m_plainEnd != std::string::npos && m_plainEnd < from)
            m_plainEnd = m_html.find("-->", from);
        if (m_bangEnd != std::string::npos && m_bangEnd < from)
            m_bangEnd = m_html.find("--!>", from);
        if (m_plainEnd == std::string::npos && m_bangEnd == std::string::npos)
            return m_html.size();
        return m_plainEnd < m_bangEnd ? m_plainEnd + 3 : m_bangEnd + 4;
    }

    size_t findOr(size_t from, const char* text, size_t length) const
    {
        const size_t found = m_html.find(text, from);
        return found == std::string::npos ? m_html.size() : found + length;
    }

    // Whether an end tag named `name` stands at `at` (a "</").
    bool endTagAt(size_t at, const std::string& name) const
    {
        const size_t size = m_html.size();
        if (at + 2 + name.size() > size)
            return false;
        for (size_t i = 0; i < name.size(); ++i)
        {
            if (lower(m_html[at + 2 + i]) != name[i])
                return false;
        }
        const char after = at + 2 + name.size() < size ? m_html[at + 2 + name.size()] : '\0';
        return isSpace(after) || after == '/' || after == '>';
    }

    // Where the raw text that starts at `from` ends: at the end tag named as its element.
    size_t rawTextEnd(size_t from, const std::string& name) const
    {
        for (size_t at = m_html.find("</", from); at != std::string::npos; at = m_html.find("</", at + 2))
        {
            if (endTagAt(at, name))
                return at;
        }
        return m_html.size();
    }

    // A script's text ends at its end tag, except inside "<!--" where a "<script" begins a stretch that an
    // end tag only closes.
    size_t scriptEnd(size_t from) const
    {
        static const std::string script = "script";
        const size_t size = m_html.size();
        bool escaped = false;
        bool doubled = false;
        size_t at = from;
        while (at < size)
        {
            const size_t next = m_html.find_first_of(escaped ? "<->" : "<", at);
            if (next == std::string::npos)
                return size;
            at = next;
            if (m_html[at] == '<')
            {
                if (!doubled && m_html.compare(at, 2, "</") == 0 && endTagAt(at, script))
                    return at;
                if (!escaped && m_html.compare(at, 4, "<!--") == 0)
                {
                    escaped = true;
                    at += 4;
                    // "<!--" right before "-" or ">" sits in the dash states, as "<!---" would.
                    at -= 2;
                    continue;
                }
                if (escaped && (m_html.compare(at, 8, "<script") == 0 || startsName(at + 1, script)) && !doubled &&
                    nameEndsAt(at + 1 + script.size()))
                {
                    doubled = true;
                    at += 1 + script.size();
                    continue;
                }
                if (doubled && m_html.compare(at, 2, "</") == 0 && endTagAt(at, script))
                {
                    doubled = false;
                    at += 2 + script.size();
                    continue;
                }
                ++at;
                continue;
            }
            if (m_html.compare(at, 3, "-->") == 0)
            {
                escaped = false;
                doubled = false;
                at += 3;
                continue;
            }
            ++at;
        }
        return size;
    }

    bool startsName(size_t at, const std::string& name) const
    {
        if (at + name.size() > m_html.size())
            return false;
        for (size_t i = 0; i < name.size(); ++i)
        {
            if (lower(m_html[at + i]) != name[i])
                return false;
        }
        return true;
    }

    bool nameEndsAt(size_t at) const
    {
        if (at >= m_html.size())
            return false;
        const char c = m_html[at];
        return isSpace(c) || c == '/' || c == '>';
    }

    int nameOf(size_t begin, size_t end)
    {
        m_name.clear();
        for (size_t i = begin; i < end; ++i)
            m_name += lower(m_html[i]);
        const GumboTag tag = gumbo_tagn_enum(m_name.data(), static_cast<unsigned>(m_name.size()));
        if (tag != GUMBO_TAG_UNKNOWN)
            return tag;
        // Names the parser does not know are told apart by their text.
        const auto found =
            m_unknownNames.emplace(m_name, GUMBO_TAG_UNKNOWN + 1 + static_cast<int>(m_unknownNames.size()));
        return found.first->second;
    }

    // Formatting elements alike have the same name and the same attributes, in any order.
    int identityOf()
    {
        std::vector<std::pair<std::string, std::string>> attributes = m_attributes;
        std::sort(attributes.begin(), attributes.end());
        std::string identity = m_name;
        for (const auto& attribute : attributes)
            identity.append(1, '\0').append(attribute.first).append(1, '\0').append(attribute.second);
        const auto found = m_identities.emplace(std::move(identity), static_cast<int>(m_identities.size()));
        return found.first->second;
    }

    // ---- the open elements

    bool isOpen(uint32_t id) const { return id < m_isOpen.size() && m_isOpen[id]; }

    void push(Element element)
    {
        element.id = static_cast<uint32_t>(m_isOpen.size());
        element.traits = traitsOf(element);
        if (isHtml(element, GUMBO_TAG_SELECT))
            ++m_selects;
        m_isOpen.push_back(1);
        m_positions.push_back(static_cast<uint32_t>(m_open.size()));
        m_open.push_back(element);
    }

    void popTo(size_t position)
    {
        while (m_open.size() > position)
        {
            const Element element = m_open.back();
            m_open.pop_back();
            m_isOpen[element.id] = 0;
            if (isHtml(element, GUMBO_TAG_SELECT))
                --m_selects;
            if (setsMarker(element))
                clearToMarker();
        }
    }

    void removeListed(size_t index) { m_formatting.erase(m_formatting.begin() + static_cast<std::ptrdiff_t>(index)); }

    void clearToMarker()
    {
        while (!m_formatting.empty())
        {
            const bool marker = m_formatting.back().identity < 0;
            removeListed(m_formatting.size() - 1);
            if (marker)
                return;
        }
    }

    void reconstruct()
    {
        size_t first = m_formatting.size();
        while (first > 0 && m_formatting[first - 1].identity >= 0 && !isOpen(m_formatting[first - 1].element.id))
            --first;
        for (size_t i = first; i < m_formatting.size(); ++i)
        {
            push(m_formatting[i].element);
            ++m_reopened;
            m_formatting[i].element = m_open.back();
        }
    }

    // How many formatting elements the parser would open again at the next text, once the open elements from
    // `cut` up have closed.
    size_t waitingAfter(size_t cut) const
    {
        size_t waiting = 0;
        for (size_t i = m_formatting.size(); i > 0; --i)
        {
            const Formatting& entry = m_formatting[i - 1];
            if (entry.identity < 0 || (isOpen(entry.element.id) && m_positions[entry.element.id] < cut))
                break;
            ++waiting;
        }
        return waiting;
    }

    // The last formatting element named `name` after the last marker; -1 if none.
    long listedAfterMarker(int name) const
    {
        for (size_t i = m_formatting.size(); i > 0; --i)
        {
            const Formatting& entry = m_formatting[i - 1];
            if (entry.identity < 0)
                return -1;
            if (entry.element.name == name)
                return static_cast<long>(i - 1);
        }
        return -1;
    }

    // The topmost HTML element named `name` below `top` within `scope`; -1 if none.
    long inScope(GumboTag tag, Scope scope, size_t top) const
    {
        for (size_t i = top; i > 0; --i)
        {
            const Element& element = m_open[i - 1];
            if (isHtml(element, tag))
                return static_cast<long>(i - 1);
            if (endsScope(element, scope))
                return -1;
        }
        return -1;
    }

    // The nearest open element below `top` that decides how the parser reads table tags.
    const Element* tableContext(size_t top) const
    {
        for (size_t i = top; i > 0; --i)
        {
            const Element& element = m_open[i - 1];
            if (element.space == kHtml &&
                isOneOf(element.tag,
                        {GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_TR, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT,
                         GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP, GUMBO_TAG_TABLE, GUMBO_TAG_TEMPLATE, GUMBO_TAG_SELECT}))
                return &element;
        }
        return nullptr;
    }

    bool anyOpen(GumboTag tag) const
    {
        for (const Element& element : m_open)
        {
            if (isHtml(element, tag))
                return true;
        }
        return false;
    }

    // ---- start tags

    // Applies a start tag, or leaves it out; the space of the element it opens.
    Space startElement(int name, GumboTag tag, size_t begin, size_t end)
    {
        m_lastKept = true;
        ++m_startTags;
        Plan plan;
        plan.cut = m_open.size();
        const Element* current = m_open.empty() ? nullptr : &m_open.back();
        const bool foreign =
            current && current->space != kHtml &&
            !(isMathTextPoint(*current) && tag != GUMBO_TAG_MGLYPH && tag != GUMBO_TAG_MALIGNMARK) &&
            !(current->space == kMathMl && current->tag == GUMBO_TAG_ANNOTATION_XML && tag == GUMBO_TAG_SVG) &&
            !isHtmlPoint(*current);
        bool html = true;
        if (foreign)
        {
            const bool fontBreaks =
                tag == GUMBO_TAG_FONT && (attribute("color") || attribute("face") || attribute("size"));
            if (breaksOut(tag) || fontBreaks)
            {
                while (plan.cut > 0 && m_open[plan.cut - 1].space != kHtml && !isMathTextPoint(m_open[plan.cut - 1]) &&
                       !isHtmlPoint(m_open[plan.cut - 1]))
                    --plan.cut;
            }
            else
            {
                html = false;
                plan.opens = !m_selfClosing;
                plan.space = current->space;
            }
        }
        if (html && (tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_BODY))
        {
            popTo(plan.cut); // the parser holds one of each, whatever the page says
            return kHtml;
        }
        if (html && m_selects > 0)
        {
            // Inside a select the parser takes only options and a few more; the scan leaves the rest out, so that
            // nothing the parser passes over opens in the scan.
            long select = -1;
            for (size_t i = plan.cut; i > 0; --i)
            {
                const Element& element = m_open[i - 1];
                if (isHtml(element, GUMBO_TAG_SELECT))
                {
                    select = static_cast<long>(i - 1);
                    break;
                }
                if (!isHtml(element, GUMBO_TAG_OPTION) && !isHtml(element, GUMBO_TAG_OPTGROUP))
                    break;
            }
            bool inTable = false;
            for (size_t i = select > 0 ? static_cast<size_t>(select) : 0; i > 0 && !inTable; --i)
            {
                if (isHtml(m_open[i - 1], GUMBO_TAG_TEMPLATE))
                    break;
                inTable = isHtml(m_open[i - 1], GUMBO_TAG_TABLE);
            }
            const bool endsSelect = tag == GUMBO_TAG_SELECT || tag == GUMBO_TAG_INPUT || tag == GUMBO_TAG_KEYGEN ||
                                    tag == GUMBO_TAG_TEXTAREA ||
                                    (inTable && (isTablePart(tag) || tag == GUMBO_TAG_TABLE));
            if (endsSelect && select >= 0)
            {
                plan.cut = static_cast<size_t>(select);
                if (tag == GUMBO_TAG_SELECT)
                {
                    popTo(plan.cut); // ends the select and opens none
                    return kHtml;
                }
            }
            else if (tag != GUMBO_TAG_OPTION && tag != GUMBO_TAG_OPTGROUP && tag != GUMBO_TAG_SCRIPT &&
                     tag != GUMBO_TAG_TEMPLATE)
                return drop(begin, end);
        }
        if (html)
            planHtml(name, tag, plan);
        if (plan.ignored)
            return kHtml;
        // Tags whose contents the parser may or may not read as text (inside a select it leaves most of them
        // out): without them, it reads what follows as the scan does.
        if (plan.space == kHtml && isRawText(tag) && m_selects > 0 && tag != GUMBO_TAG_SCRIPT &&
            tag != GUMBO_TAG_TEXTAREA)
            return drop(begin, end);
        // A frameset page has no text to show, and in one the parser leaves out all but frames; without its
        // framesets the page reads as any other.
        if (plan.space == kHtml && tag == GUMBO_TAG_FRAMESET)
            return drop(begin, end);

        // The depth after the tag, with the formatting elements the parser opens again before it or before the
        // next text.
        const size_t waiting = waitingAfter(plan.cut);
        const size_t added = plan.implied.size() + (plan.opens ? 1 : 0);
        const size_t limit = tag == GUMBO_TAG_A && plan.space == kHtml ? m_maxDepth + kLinkRoom : m_maxDepth;
        if (added > 0 && plan.cut + waiting + added > limit)
            return drop(begin, end);
        // The parser makes a new element for each formatting element it opens again; a page that has it open
        // the same ones over and over (each closed again by the element around it) would make it build
        // millions. Past a share of the page's own tags, no element opens while formatting elements wait to
        // open again.
        if (added > 0 && waiting > 0 && m_reopened > kReopenedFree + kReopenedPerTag * m_startTags)
            return drop(begin, end);

        popTo(plan.cut);
        if (plan.adopt >= 0)
        {
            if (tag == GUMBO_TAG_NOBR)
                reconstruct();
            const long listed = listedAfterMarker(plan.adopt);
            const uint32_t old = listed >= 0 ? m_formatting[static_cast<size_t>(listed)].element.id : 0;
            adopt(plan.adopt);
            // The link itself goes, wherever it stands.
            if (tag == GUMBO_TAG_A && listed >= 0)
            {
                const long entry = listIndexOf(old);
                if (entry >= 0)
                    removeListed(static_cast<size_t>(entry));
                if (isOpen(old))
                    eraseFromStack(m_positions[old]);
            }
        }
        if (plan.reconstruct)
            reconstruct();
        for (GumboTag implied : plan.implied)
            push({implied, implied, kHtml, false, 0, 0});
        if (plan.space == kHtml && tag == GUMBO_TAG_FORM && !anyOpen(GUMBO_TAG_TEMPLATE))
            m_formPointer = true;
        if (!plan.opens)
            return plan.space;
        const bool htmlPoint = plan.space == kMathMl && tag == GUMBO_TAG_ANNOTATION_XML && encodingIsHtml();
        push({plan.space != kHtml && m_spoiltName ? kNoName : name, tag, plan.space, htmlPoint, 0, 0});
        if (plan.space == kHtml && isFormatting(tag))
            addFormatting();
        else if (plan.marker)
            m_formatting.push_back({-1, m_open.back()});
        return plan.space;
    }

    Space drop(size_t begin, size_t end)
    {
        m_lastKept = false;
        m_dropped.emplace_back(begin, end);
        return kHtml;
    }

    bool encodingIsHtml() const
    {
        const std::string* encoding = attribute("encoding");
        if (!encoding)
            return false;
        std::string value;
        for (char c : *encoding)
            value += lower(c);
        return value == "text/html" || value == "application/xhtml+xml";
    }

    void addFormatting()
    {
        const int identity = identityOf();
        // The parser keeps the last three alike after the last marker.
        size_t alike = 0;
        size_t earliest = 0;
        for (size_t i = m_formatting.size(); i > 0 && m_formatting[i - 1].identity >= 0; --i)
        {
            if (m_formatting[i - 1].identity == identity)
            {
                ++alike;
                earliest = i - 1;
            }
        }
        if (alike >= 3)
            removeListed(earliest);
        m_formatting.push_back({identity, m_open.back()});
    }

    void closeParagraph(Plan& plan) const
    {
        const long p = inScope(GUMBO_TAG_P, Scope::Button, plan.cut);
        if (p >= 0)
            plan.cut = static_cast<size_t>(p);
    }

    // A start tag read by the HTML rules, on the open elements below `plan.cut`.
    void planHtml(int name, GumboTag tag, Plan& plan)
    {
        plan.space = kHtml;
        plan.opens = !isVoid(tag);
        if (tag == GUMBO_TAG_SVG || tag == GUMBO_TAG_MATH)
        {
            plan.reconstruct = true;
            plan.space = tag == GUMBO_TAG_SVG ? kSvg : kMathMl;
            plan.opens = !m_selfClosing;
            return;
        }
        if (isTablePart(tag) || tag == GUMBO_TAG_TABLE)
        {
            planTable(tag, plan);
            return;
        }
        if (tag == GUMBO_TAG_FORM)
        {
            // One form at a time, unless in a template.
            if (m_formPointer && !anyOpen(GUMBO_TAG_TEMPLATE))
            {
                plan.ignored = true;
                return;
            }
        }
        if (closesParagraph(tag))
            closeParagraph(plan);
        switch (tag)
        {
        case GUMBO_TAG_LI:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_DT:
            // The nearest open item of the kind ends, unless something other than a paragraph or division
            // stands between.
            for (size_t i = plan.cut; i > 0; --i)
            {
                const Element& element = m_open[i - 1];
                const bool item = tag == GUMBO_TAG_LI ? isHtml(element, GUMBO_TAG_LI)
                                                      : isHtml(element, GUMBO_TAG_DD) || isHtml(element, GUMBO_TAG_DT);
                if (item)
                {
                    plan.cut = std::min(plan.cut, i - 1);
                    break;
                }
                if (isSpecial(element) && !isHtml(element, GUMBO_TAG_ADDRESS) && !isHtml(element, GUMBO_TAG_DIV) &&
                    !isHtml(element, GUMBO_TAG_P))
                    break;
            }
            return;
        case GUMBO_TAG_OPTION:
        case GUMBO_TAG_OPTGROUP:
            if (plan.cut > 0 && isHtml(m_open[plan.cut - 1], GUMBO_TAG_OPTION))
                --plan.cut;
            plan.reconstruct = true;
            return;
        case GUMBO_TAG_BUTTON:
        {
            const long button = inScope(GUMBO_TAG_BUTTON, Scope::Default, plan.cut);
            if (button >= 0)
                plan.cut = static_cast<size_t>(button);
            plan.reconstruct = true;
            return;
        }
        case GUMBO_TAG_A:
            // An open link ends where a new one starts.
            if (listedAfterMarker(name) >= 0)
                plan.adopt = name;
            plan.reconstruct = true;
            return;
        case GUMBO_TAG_NOBR:
            if (inScope(GUMBO_TAG_NOBR, Scope::Default, plan.cut) >= 0)
                plan.adopt = name;
            plan.reconstruct = true;
            return;
        case GUMBO_TAG_RB:
        case GUMBO_TAG_RTC:
        case GUMBO_TAG_RP:
        case GUMBO_TAG_RT:
            // Within a ruby, the parser first ends the elements whose end it may leave out.
            if (inScope(GUMBO_TAG_RUBY, Scope::Default, plan.cut) >= 0)
            {
                while (plan.cut > 0 && m_open[plan.cut - 1].space == kHtml &&
                       isOneOf(m_open[plan.cut - 1].tag, {GUMBO_TAG_DD, GUMBO_TAG_DT, GUMBO_TAG_LI, GUMBO_TAG_OPTION,
                                                          GUMBO_TAG_OPTGROUP, GUMBO_TAG_P, GUMBO_TAG_RP, GUMBO_TAG_RT}))
                    --plan.cut;
            }
            return;
        case GUMBO_TAG_APPLET:
        case GUMBO_TAG_MARQUEE:
        case GUMBO_TAG_OBJECT:
            plan.reconstruct = true;
            plan.marker = true;
            return;
        case GUMBO_TAG_TEMPLATE:
            plan.marker = true;
            return;
        default:
            break;
        }
        if (isHeading(tag) && plan.cut > 0 && m_open[plan.cut - 1].space == kHtml &&
            isHeading(m_open[plan.cut - 1].tag))
            --plan.cut; // a heading right inside another ends it
        // The parser opens the formatting elements again before these, not before blocks and the head's tags.
        const bool block = closesParagraph(tag) || tag == GUMBO_TAG_TEXTAREA || tag == GUMBO_TAG_IFRAME ||
                           tag == GUMBO_TAG_NOEMBED || tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE ||
                           tag == GUMBO_TAG_TITLE || tag == GUMBO_TAG_NOFRAMES || tag == GUMBO_TAG_FRAMESET ||
                           tag == GUMBO_TAG_BASE || tag == GUMBO_TAG_BASEFONT || tag == GUMBO_TAG_BGSOUND ||
                           tag == GUMBO_TAG_LINK || tag == GUMBO_TAG_META || tag == GUMBO_TAG_PARAM ||
                           tag == GUMBO_TAG_SOURCE || tag == GUMBO_TAG_TRACK || tag == GUMBO_TAG_FRAME;
        plan.reconstruct = !block || tag == GUMBO_TAG_XMP;
    }

    // Table tags: the parser reads them only inside a table (or a template), and then opens the body and row
    // a cell needs.
    void planTable(GumboTag tag, Plan& plan)
    {
        const Element* context = tableContext(plan.cut);
        if (tag == GUMBO_TAG_TABLE)
        {
            // A table in a table's own level ends the first.
            if (context && isOneOf(context->tag, {GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT,
                                                  GUMBO_TAG_TR, GUMBO_TAG_COLGROUP}))
            {
                const long table = inScope(GUMBO_TAG_TABLE, Scope::Table, plan.cut);
                if (table >= 0)
                    plan.cut = static_cast<size_t>(table);
            }
            return;
        }
        if (!context)
        {
            plan.ignored = true;
            return;
        }
        if (isHtml(*context, GUMBO_TAG_SELECT) || isHtml(*context, GUMBO_TAG_TEMPLATE))
        {
            // Kept open with all the parser might add.
            plan.implied = {GUMBO_TAG_TBODY, GUMBO_TAG_TR};
            plan.marker = tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH || tag == GUMBO_TAG_CAPTION;
            return;
        }
        // Out of a cell or a caption first, when the tag belongs to the table's own level.
        if (isHtml(*context, GUMBO_TAG_TD) || isHtml(*context, GUMBO_TAG_TH))
        {
            long cell = inScope(GUMBO_TAG_TD, Scope::Table, plan.cut);
            const long header = inScope(GUMBO_TAG_TH, Scope::Table, plan.cut);
            cell = std::max(cell, header);
            if (cell < 0)
            {
                plan.ignored = true;
                return;
            }
            plan.cut = static_cast<size_t>(cell);
        }
        else if (isHtml(*context, GUMBO_TAG_CAPTION))
        {
            const long caption = inScope(GUMBO_TAG_CAPTION, Scope::Table, plan.cut);
            if (caption < 0)
            {
                plan.ignored = true;
                return;
            }
            plan.cut = static_cast<size_t>(caption);
        }
        // Back to the nearest row, body or table, as the tag needs; the table's own parts above it close. Where
        // anything else stands above them, the scan keeps it and counts all the parser might add.
        const bool cellTag = tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH;
        const bool rowTag = tag == GUMBO_TAG_TR;
        if (cellTag)
            plan.implied = {GUMBO_TAG_TBODY, GUMBO_TAG_TR};
        else if (rowTag)
            plan.implied = {GUMBO_TAG_TBODY};
        else if (tag == GUMBO_TAG_COL)
            plan.implied = {GUMBO_TAG_COLGROUP};
        for (size_t i = plan.cut; i > 0; --i)
        {
            const Element& element = m_open[i - 1];
            if (element.space != kHtml || !isOneOf(element.tag, {GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT,
                                                                 GUMBO_TAG_TR, GUMBO_TAG_COLGROUP, GUMBO_TAG_TABLE}))
                break;
            if (element.tag == GUMBO_TAG_TR && cellTag)
            {
                plan.cut = i;
                plan.implied.clear();
                break;
            }
            if (element.tag != GUMBO_TAG_TR && element.tag != GUMBO_TAG_COLGROUP && element.tag != GUMBO_TAG_TABLE &&
                (cellTag || rowTag))
            {
                plan.cut = i;
                plan.implied = cellTag ? std::vector<GumboTag>{GUMBO_TAG_TR} : std::vector<GumboTag>{};
                break;
            }
            if (element.tag == GUMBO_TAG_TABLE)
            {
                plan.cut = i;
                break;
            }
        }
        plan.marker = cellTag || tag == GUMBO_TAG_CAPTION;
    }

    // ---- end tags

    void endElement(int name, GumboTag tag, size_t top, bool nameSpoilt)
    {
        if (top == 0)
            return;
        // In svg and math an end tag closes the nearest element of its name, down to the first HTML element;
        // the HTML rules take it from there.
        for (size_t i = top; i > 0 && m_open[i - 1].space != kHtml; --i)
        {
            if (!nameSpoilt && m_open[i - 1].name == name)
            {
                popTo(i - 1);
                return;
            }
        }
        endHtml(name, tag, top);
    }

    void endHtml(int name, GumboTag tag, size_t top)
    {
        const auto closeAt = [this](long at)
        {
            if (at >= 0)
                popTo(static_cast<size_t>(at));
        };
        if (tag == GUMBO_TAG_BR)
        {
            reconstruct(); // read as a line break
            return;
        }
        if (tag == GUMBO_TAG_FORM)
            m_formPointer = false;
        // Inside a select, the parser leaves all but a few end tags alone.
        for (size_t i = top; i > 0 && m_selects > 0; --i)
        {
            if (isHtml(m_open[i - 1], GUMBO_TAG_SELECT))
            {
                if (tag == GUMBO_TAG_SELECT)
                {
                    bool reach = true;
                    for (size_t j = i; j < top && reach; ++j)
                        reach = isHtml(m_open[j], GUMBO_TAG_OPTION) || isHtml(m_open[j], GUMBO_TAG_OPTGROUP);
                    if (reach)
                        popTo(i - 1);
                    return;
                }
                if (tag == GUMBO_TAG_OPTION || tag == GUMBO_TAG_OPTGROUP)
                {
                    if (isHtml(m_open[top - 1], tag))
                        popTo(top - 1);
                    return;
                }
                if ((isTablePart(tag) || tag == GUMBO_TAG_TABLE) && inScope(tag, Scope::Table, i - 1) >= 0)
                {
                    popTo(i - 1);
                    endHtml(name, tag, m_open.size());
                }
                return;
            }
        }
        if (isFormatting(tag))
        {
            adopt(name);
            return;
        }
        if (tag == GUMBO_TAG_P)
            closeAt(inScope(GUMBO_TAG_P, Scope::Button, top));
        else if (tag == GUMBO_TAG_LI)
            closeAt(inScope(GUMBO_TAG_LI, Scope::ListItem, top));
        else if (isHeading(tag))
        {
            for (size_t i = top; i > 0; --i)
            {
                const Element& element = m_open[i - 1];
                if (element.space == kHtml && isHeading(element.tag))
                {
                    popTo(i - 1);
                    return;
                }
                if (endsScope(element, Scope::Default))
                    return;
            }
        }
        else if (isTablePart(tag) || tag == GUMBO_TAG_TABLE)
            closeAt(inScope(tag, Scope::Table, top));
        else if (closesInScope(tag) || tag == GUMBO_TAG_APPLET || tag == GUMBO_TAG_MARQUEE || tag == GUMBO_TAG_OBJECT)
            closeAt(inScope(tag, Scope::Default, top));
        else if (tag == GUMBO_TAG_TEMPLATE)
        {
            for (size_t i = top; i > 0; --i)
            {
                if (isHtml(m_open[i - 1], GUMBO_TAG_TEMPLATE))
                {
                    popTo(i - 1);
                    return;
                }
            }
        }
        else if (tag == GUMBO_TAG_FORM)
        {
            if (isHtml(m_open[top - 1], GUMBO_TAG_FORM)) // one with more inside is left open
                popTo(top - 1);
        }
        else if (tag != GUMBO_TAG_BODY && tag != GUMBO_TAG_HTML)
            endOther(name, tag, top);
    }

    // The parser tells end tags apart by its own names for them, so one it does not know ends any element it
    // does not know.
    static bool sameName(const Element& element, int name, GumboTag tag)
    {
        return tag == GUMBO_TAG_UNKNOWN ? element.tag == GUMBO_TAG_UNKNOWN : element.name == name;
    }

    // Any other end tag closes the nearest HTML element of its name, unless a special element stands between.
    void endOther(int name, GumboTag tag, size_t top)
    {
        for (size_t i = top; i > 0; --i)
        {
            const Element& element = m_open[i - 1];
            if (element.space == kHtml && sameName(element, name, tag))
            {
                popTo(i - 1);
                return;
            }
            if (isSpecial(element))
                return;
        }
    }

    long listIndexOf(uint32_t id) const
    {
        for (size_t i = m_formatting.size(); i > 0; --i)
        {
            if (m_formatting[i - 1].identity >= 0 && m_formatting[i - 1].element.id == id)
                return static_cast<long>(i - 1);
        }
        return -1;
    }

    void notePositions(size_t from)
    {
        for (size_t i = from; i < m_open.size(); ++i)
            m_positions[m_open[i].id] = static_cast<uint32_t>(i);
    }

    void eraseFromStack(size_t position)
    {
        m_isOpen[m_open[position].id] = 0;
        m_open.erase(m_open.begin() + static_cast<std::ptrdiff_t>(position));
        notePositions(position);
    }

    // A new element in place of the one at `position`, as the parser's clones are.
    Element renew(size_t position)
    {
        Element element = m_open[position];
        m_isOpen[element.id] = 0;
        element.id = static_cast<uint32_t>(m_isOpen.size());
        m_isOpen.push_back(1);
        m_positions.push_back(static_cast<uint32_t>(position));
        m_open[position] = element;
        return element;
    }

    // The parser's mending of misnested formatting for an end tag of `name`, as far as the open elements and
    // the formatting list go: the misnested element closes, the nearest block above it stays open with a new
    // copy of the element inside it, and what lay between is dropped or copied.
    void adopt(int name)
    {
        for (int outer = 0; outer < 8; ++outer)
        {
            const long listed = listedAfterMarker(name);
            if (listed < 0)
                return; // one not in the list is left alone: the parser leaves it open
            const Element formatting = m_formatting[static_cast<size_t>(listed)].element;
            if (!isOpen(formatting.id))
            {
                removeListed(static_cast<size_t>(listed));
                return;
            }
            const size_t at = m_positions[formatting.id];
            for (size_t i = at + 1; i < m_open.size(); ++i)
            {
                if (isScopeEdge(m_open[i]))
                    return;
            }
            size_t block = at + 1;
            while (block < m_open.size() && !isSpecial(m_open[block]))
                ++block;
            if (block == m_open.size())
            {
                popTo(at);
                removeListed(static_cast<size_t>(listed));
                return;
            }
            const uint32_t blockId = m_open[block].id;
            size_t bookmark = static_cast<size_t>(listed);
            bool lastIsBlock = true;
            size_t node = block;
            for (int inner = 1;; ++inner)
            {
                --node;
                if (m_open[node].id == formatting.id)
                    break;
                long entry = listIndexOf(m_open[node].id);
                if (inner > 3 && entry >= 0)
                {
                    removeListed(static_cast<size_t>(entry));
                    if (static_cast<size_t>(entry) < bookmark)
                        --bookmark;
                    entry = -1;
                }
                if (entry < 0)
                {
                    eraseFromStack(node);
                    continue;
                }
                m_formatting[static_cast<size_t>(entry)].element = renew(node);
                if (lastIsBlock)
                    bookmark = static_cast<size_t>(entry) + 1;
                lastIsBlock = false;
            }
            const long formattingEntry = listIndexOf(formatting.id);
            Formatting copy = m_formatting[static_cast<size_t>(formattingEntry)];
            removeListed(static_cast<size_t>(formattingEntry));
            if (static_cast<size_t>(formattingEntry) < bookmark)
                --bookmark;
            eraseFromStack(m_positions[formatting.id]);
            const size_t above = m_positions[blockId] + 1;
            m_open.insert(m_open.begin() + static_cast<std::ptrdiff_t>(above), formatting);
            copy.element = renew(above);
            notePositions(above);
            m_formatting.insert(m_formatting.begin() + static_cast<std::ptrdiff_t>(bookmark), copy);
        }
    }

    const std::string& m_html;
    const size_t m_maxDepth;
    std::vector<Element> m_open;
    std::vector<Formatting> m_formatting;
    std::vector<uint8_t> m_isOpen;
    std::vector<uint32_t> m_positions; // of each element while it is open
    bool m_formPointer = false;
    size_t m_startTags = 0;
    size_t m_reopened = 0;     // formatting elements opened again
    bool m_nameSpoilt = false; // an empty end tag stands right before the next tag
    bool m_spoiltName = false; // the start tag being read has such a name
    size_t m_selects = 0;
    bool m_selfClosing = false;
    bool m_lastKept = true;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    std::unordered_map<std::string, int> m_unknownNames;
    std::unordered_map<std::string, int> m_identities;
    std::string m_name;
    std::vector<std::pair<size_t, size_t>> m_dropped;
    // The next comment endings at or after the scan, once looked for; npos when there are none.
    size_t m_plainEnd = 0;
    size_t m_bangEnd = 0;
};

} // namespace

std::string HtmlDepthBound::apply(const std::string& html, size_t maxDepth, size_t* dropped)
{
    Scanner scanner(html, maxDepth);
    scanner.run();
    const auto& ranges = scanner.droppedRanges();
    if (dropped)
        *dropped = ranges.size();
    if (ranges.empty())
        return html;
    std::string bounded;
    bounded.reserve(html.size());
    size_t at = 0;
    for (const auto& range : ranges)
    {
        bounded.append(html, at, range.first - at);
        // A "<" right before a tag left out must not begin a tag with the text after it.
        if (!bounded.empty() && bounded.back() == '<')
            bounded += ' ';
        at = range.second;
    }
    bounded.append(html, at, std::string::npos);
    return bounded;
}
