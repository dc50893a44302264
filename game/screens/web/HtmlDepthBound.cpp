#include "game/screens/web/HtmlDepthBound.h"

#include <gumbo.h>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

// The groups of elements that stop the searches of the tree builder.
enum Group : unsigned
{
    kScope = 1u << 0,       // the default scope's boundaries
    kButtonScope = 1u << 1, // the default scope and button
    kListScope = 1u << 2,   // the default scope, ol and ul
    kTableScope = 1u << 3,  // html, table, template
    kSpecial = 1u << 4,     // where a search for an unknown end tag's element gives up
    kHeading = 1u << 5,
    kForeign = 1u << 6,  // svg and math: raw text elements are none inside them
    kItemStop = 1u << 7, // where the search for a list item to end gives up
    kGroupCount = 8,
};

// Levels past the bound that links may still open.
constexpr size_t kLinkRoom = 8;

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

bool isVoid(GumboTag tag)
{
    switch (tag)
    {
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BASEFONT:
    case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMAGE:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR:
        return true;
    default:
        return false;
    }
}

// Elements whose contents the tokenizer reads as text up to their end tag.
bool isRawText(GumboTag tag)
{
    switch (tag)
    {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_TITLE:
        return true;
    default:
        return false;
    }
}

// Start tags that end an open paragraph.
bool closesParagraph(GumboTag tag)
{
    switch (tag)
    {
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HGROUP:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_P:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
        return true;
    default:
        return false;
    }
}

// End tags that close their element wherever it is open within the default scope.
bool closesInScope(GumboTag tag)
{
    return closesParagraph(tag) || tag == GUMBO_TAG_BUTTON || tag == GUMBO_TAG_APPLET || tag == GUMBO_TAG_MARQUEE ||
           tag == GUMBO_TAG_OBJECT || tag == GUMBO_TAG_SELECT;
}

bool isTablePart(GumboTag tag)
{
    switch (tag)
    {
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_TEMPLATE:
        return true;
    default:
        return false;
    }
}

unsigned groupsOf(GumboTag tag)
{
    unsigned groups = 0;
    switch (tag)
    {
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_MARQUEE:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH:
        groups |= kScope | kButtonScope | kListScope | kSpecial;
        break;
    default:
        break;
    }
    if (tag == GUMBO_TAG_BUTTON)
        groups |= kButtonScope;
    if (tag == GUMBO_TAG_OL || tag == GUMBO_TAG_UL)
        groups |= kListScope;
    if (tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_TEMPLATE)
        groups |= kTableScope;
    if (tag >= GUMBO_TAG_H1 && tag <= GUMBO_TAG_H6)
        groups |= kHeading;
    if (tag == GUMBO_TAG_SVG || tag == GUMBO_TAG_MATH)
        groups |= kForeign;
    if (closesInScope(tag) || isTablePart(tag) || isRawText(tag) || tag == GUMBO_TAG_NOSCRIPT ||
        tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_FRAMESET || tag == GUMBO_TAG_PLAINTEXT)
        groups |= kSpecial;
    if ((groups & kSpecial) && tag != GUMBO_TAG_ADDRESS && tag != GUMBO_TAG_DIV && tag != GUMBO_TAG_P)
        groups |= kItemStop;
    return groups;
}

// Elements the parser opens again after an end tag of another closed them.
bool isFormatting(GumboTag tag)
{
    switch (tag)
    {
    case GUMBO_TAG_A:
    case GUMBO_TAG_B:
    case GUMBO_TAG_BIG:
    case GUMBO_TAG_CODE:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_FONT:
    case GUMBO_TAG_I:
    case GUMBO_TAG_NOBR:
    case GUMBO_TAG_S:
    case GUMBO_TAG_SMALL:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_TT:
    case GUMBO_TAG_U:
        return true;
    default:
        return false;
    }
}

// The elements the scan holds open, with the positions of each name and group so that every search is one
// look at the back of a list.
class OpenElements
{
public:
    size_t depth() const { return m_stack.size(); }

    /// Position of the topmost open element of `key`, or -1.
    long topmost(int key) const
    {
        const auto found = m_byKey.find(key);
        return found == m_byKey.end() || found->second.empty() ? -1 : static_cast<long>(found->second.back());
    }
    long topmostOf(unsigned group) const
    {
        const std::vector<uint32_t>& positions = m_byGroup[groupIndex(group)];
        return positions.empty() ? -1 : static_cast<long>(positions.back());
    }
    /// The topmost element of `key`, when no element of `stops` lies above it; else -1.
    long reachable(int key, unsigned stops) const
    {
        const long at = topmost(key);
        return at >= 0 && topmostOf(stops) <= at ? at : -1;
    }
    /// `identity` tells formatting elements apart (their name and attributes), -1 for any other.
    void push(int key, unsigned groups, int identity)
    {
        const auto position = static_cast<uint32_t>(m_stack.size());
        m_stack.push_back({key, groups, identity});
        m_byKey[key].push_back(position);
        if (identity >= 0)
            m_byIdentity[identity].push_back(position);
        for (unsigned i = 0; i < kGroupCount; ++i)
        {
            if (groups & (1u << i))
                m_byGroup[i].push_back(position);
        }
    }

    /// Closes the element at `position` and every one above it. The formatting elements above it open
    /// again, as the parser reopens them (at most three alike, as it keeps).
    void popTo(size_t position)
    {
        m_reopened.clear();
        while (m_stack.size() > position)
        {
            const Entry entry = m_stack.back();
            m_stack.pop_back();
            m_byKey[entry.key].pop_back();
            if (entry.identity >= 0)
                m_byIdentity[entry.identity].pop_back();
            for (unsigned i = 0; i < kGroupCount; ++i)
            {
                if (entry.groups & (1u << i))
                    m_byGroup[i].pop_back();
            }
            if (entry.identity >= 0 && m_stack.size() > position)
                m_reopened.push_back(entry);
        }
        // The parser remembers the last three alike; the scan reopens those, from the top down.
        m_alike.clear();
        for (Entry& reopened : m_reopened)
        {
            if (++m_alike[reopened.identity] > 3)
                reopened.identity = -2;
        }
        for (auto reopened = m_reopened.rbegin(); reopened != m_reopened.rend(); ++reopened)
        {
            if (reopened->identity >= 0)
                push(reopened->key, reopened->groups, reopened->identity);
        }
    }

private:
    struct Entry
    {
        int key;
        unsigned groups;
        int identity;
    };

    static unsigned groupIndex(unsigned group)
    {
        unsigned index = 0;
        while (!(group & 1u))
        {
            group >>= 1;
            ++index;
        }
        return index;
    }

    std::vector<Entry> m_stack;
    std::unordered_map<int, std::vector<uint32_t>> m_byKey;
    std::unordered_map<int, std::vector<uint32_t>> m_byIdentity;
    std::vector<uint32_t> m_byGroup[kGroupCount];
    std::vector<Entry> m_reopened;
    std::unordered_map<int, int> m_alike;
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
            const size_t open = m_html.find('<', at);
            if (open == std::string::npos)
                return;
            at = markup(open);
        }
    }

    const std::vector<std::pair<size_t, size_t>>& droppedRanges() const { return m_dropped; }

private:
    // Reads the markup at `open` (a '<'); where the scan goes on.
    size_t markup(size_t open)
    {
        const size_t size = m_html.size();
        const char next = open + 1 < size ? m_html[open + 1] : '\0';
        if (m_html.compare(open, 4, "<!--") == 0)
            return commentEnd(open + 2);
        // Character data sections count as bogus comments, which end sooner: never a tag missed.
        if (next == '!' || next == '?')
            return findOr(open + 2, ">", 1);
        const bool endTag = next == '/';
        const size_t nameStart = open + (endTag ? 2 : 1);
        if (nameStart >= size || !isAsciiLetter(m_html[nameStart]))
        {
            // "</" before anything else is a bogus comment up to the next ">"; a lone "<" is text.
            return endTag ? findOr(nameStart, ">", 1) : open + 1;
        }
        size_t nameEnd = nameStart;
        while (nameEnd < size && !isSpace(m_html[nameEnd]) && m_html[nameEnd] != '/' && m_html[nameEnd] != '>')
            ++nameEnd;
        const size_t close = tagEnd(nameEnd);
        if (close >= size)
            return size; // a tag cut off by the end of the page is no tag
        const int key = keyOf(nameStart, nameEnd);
        if (endTag)
        {
            closeElement(key);
            return close + 1;
        }
        const auto tag = static_cast<GumboTag>(key < GUMBO_TAG_UNKNOWN ? key : GUMBO_TAG_UNKNOWN);
        const bool kept = openElement(key, tag, identityOf(tag, nameEnd, close), open, close + 1);
        if (kept && tag == GUMBO_TAG_PLAINTEXT && m_open.topmostOf(kForeign) < 0)
            return size;
        if (kept && isRawText(tag) && m_open.topmostOf(kForeign) < 0)
            return rawTextEnd(close + 1, nameEnd - nameStart);
        return close + 1;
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

    // Where the raw text that starts at `from` ends: at the "</" of the end tag named as its element
    // (`nameLength` letters, which stand just before `from`'s tag).
    size_t rawTextEnd(size_t from, size_t nameLength) const
    {
        const size_t size = m_html.size();
        for (size_t at = m_html.find("</", from); at != std::string::npos; at = m_html.find("</", at + 2))
        {
            if (at + 2 + nameLength > size)
                return size;
            bool same = true;
            for (size_t i = 0; i < nameLength && same; ++i)
                same = lower(m_html[at + 2 + i]) == m_rawName[i];
            const char after = at + 2 + nameLength < size ? m_html[at + 2 + nameLength] : '>';
            if (same && (isSpace(after) || after == '/' || after == '>'))
                return at;
        }
        return size;
    }

    int keyOf(size_t begin, size_t end)
    {
        m_name.clear();
        for (size_t i = begin; i < end; ++i)
            m_name += lower(m_html[i]);
        m_rawName = m_name;
        const GumboTag tag = gumbo_tagn_enum(m_name.data(), static_cast<unsigned>(m_name.size()));
        if (tag != GUMBO_TAG_UNKNOWN)
            return tag;
        // Names the parser does not know are told apart by their text.
        const auto found =
            m_unknownKeys.emplace(m_name, GUMBO_TAG_UNKNOWN + 1 + static_cast<int>(m_unknownKeys.size()));
        return found.first->second;
    }

    // Formatting elements alike are those of the same name and attribute text.
    int identityOf(GumboTag tag, size_t attributesBegin, size_t attributesEnd)
    {
        if (!isFormatting(tag))
            return -1;
        std::string identity = m_name;
        identity.append(1, '\0').append(m_html, attributesBegin, attributesEnd - attributesBegin);
        const auto found = m_identities.emplace(std::move(identity), static_cast<int>(m_identities.size()));
        return found.first->second;
    }

    // Applies a start tag; false when it is left out.
    bool openElement(int key, GumboTag tag, int identity, size_t begin, size_t end)
    {
        if (tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_BODY)
            return true; // the parser holds one of each, whatever the page says
        size_t cut = m_open.depth();
        auto closeFrom = [&cut](long position)
        {
            if (position >= 0 && static_cast<size_t>(position) < cut)
                cut = static_cast<size_t>(position);
        };
        if (closesParagraph(tag))
            closeFrom(m_open.reachable(GUMBO_TAG_P, kButtonScope));
        switch (tag)
        {
        case GUMBO_TAG_LI:
            closeFrom(m_open.reachable(GUMBO_TAG_LI, kItemStop));
            break;
        case GUMBO_TAG_DD:
        case GUMBO_TAG_DT:
            closeFrom(m_open.reachable(GUMBO_TAG_DD, kItemStop));
            closeFrom(m_open.reachable(GUMBO_TAG_DT, kItemStop));
            break;
        case GUMBO_TAG_TR:
            closeFrom(m_open.reachable(GUMBO_TAG_TR, kTableScope));
            break;
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
            closeFrom(m_open.reachable(GUMBO_TAG_TD, kTableScope));
            closeFrom(m_open.reachable(GUMBO_TAG_TH, kTableScope));
            break;
        case GUMBO_TAG_OPTION:
        case GUMBO_TAG_OPTGROUP:
            // Only the current element ends.
            if (m_open.topmost(GUMBO_TAG_OPTION) + 1 == static_cast<long>(cut))
                closeFrom(static_cast<long>(cut) - 1);
            if (tag == GUMBO_TAG_OPTGROUP && m_open.topmost(GUMBO_TAG_OPTGROUP) + 1 == static_cast<long>(cut))
                closeFrom(static_cast<long>(cut) - 1);
            break;
        case GUMBO_TAG_A:
        case GUMBO_TAG_NOBR:
            // Only where nothing the parser would have to rearrange lies above: counting deeper is safe.
            closeFrom(m_open.reachable(key, kSpecial));
            break;
        case GUMBO_TAG_BUTTON:
            closeFrom(m_open.reachable(GUMBO_TAG_BUTTON, kScope));
            break;
        default:
            break;
        }
        // A heading right inside another ends it.
        if ((groupsOf(tag) & kHeading) && cut == m_open.depth() && cut > 0 &&
            m_open.topmostOf(kHeading) == static_cast<long>(cut) - 1)
            --cut;
        // A self-closing slash closes nothing outside svg and math, and inside them the scan may be wrong
        // about where they end: it counts the element open.
        const bool opens = !isVoid(tag);
        // A link is what a reader taps: one right at the bound still opens, within a little room.
        const size_t limit = tag == GUMBO_TAG_A ? m_maxDepth + kLinkRoom : m_maxDepth;
        if (opens && cut + 1 > limit)
        {
            m_dropped.emplace_back(begin, end);
            return false;
        }
        m_open.popTo(cut);
        if (opens)
            m_open.push(key, tag == GUMBO_TAG_UNKNOWN ? 0u : groupsOf(tag), identity);
        return true;
    }

    void closeElement(int key)
    {
        const auto tag = static_cast<GumboTag>(key < GUMBO_TAG_UNKNOWN ? key : GUMBO_TAG_UNKNOWN);
        long at = -1;
        if (tag >= GUMBO_TAG_H1 && tag <= GUMBO_TAG_H6)
            at = m_open.topmostOf(kHeading) >= m_open.topmostOf(kScope) ? m_open.topmostOf(kHeading) : -1;
        else if (tag == GUMBO_TAG_P)
            at = m_open.reachable(key, kButtonScope);
        else if (tag == GUMBO_TAG_LI)
            at = m_open.reachable(key, kListScope);
        else if (isTablePart(tag))
            at = m_open.reachable(key, kTableScope);
        else if (tag == GUMBO_TAG_FORM)
            at = m_open.topmost(key) + 1 == static_cast<long>(m_open.depth()) ? m_open.topmost(key)
                                                                              : -1; // leaves what is inside
        else if (closesInScope(tag))
            at = m_open.reachable(key, kScope);
        else
            at = m_open.reachable(key, kSpecial);
        if (at >= 0)
            m_open.popTo(static_cast<size_t>(at));
    }

    const std::string& m_html;
    const size_t m_maxDepth;
    OpenElements m_open;
    std::unordered_map<std::string, int> m_unknownKeys;
    std::unordered_map<std::string, int> m_identities;
    std::string m_name;
    std::string m_rawName;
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
        at = range.second;
    }
    bounded.append(html, at, std::string::npos);
    return bounded;
}
