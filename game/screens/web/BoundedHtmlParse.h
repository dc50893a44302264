#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct GumboInternalNode;

/// One run of the HTML parser over a page, watched as it builds the tree: an
/// element placed deeper than `maxDepth` (the document at 0, the page's root
/// element at 1) ends the parse there, and what was built so far is the
/// result. The parser's work per tag grows with the depth of its open
/// elements, so this bounds a parse in time and depth whatever the page, as a
/// guard behind the scan that keeps pages shallow before they are parsed
/// (HtmlDepthBound).
///
/// The parser has no depth limit and no way to be stopped, so the watch sits
/// in its allocator: every node it makes is seen there, and the parse is left
/// from there, every block it holds then freed. Out of memory ends the parse
/// the same way. Where the parser's own checks would stop the process on a
/// page it cannot handle, the parse is left as well, with nothing of the page.
class BoundedHtmlParse
{
public:
    BoundedHtmlParse(const std::string& html, size_t maxDepth);
    ~BoundedHtmlParse();
    BoundedHtmlParse(const BoundedHtmlParse&) = delete;
    BoundedHtmlParse& operator=(const BoundedHtmlParse&) = delete;

    /// The document node (never null), valid while this object lives.
    const GumboInternalNode* getDocument() const;
    /// True when the page went deeper than the bound and the rest was not read.
    bool wasCut() const;
    /// True when the parser gave up on the page (its own checks failed); the
    /// document is then empty.
    bool hasFailed() const;
    /// The depth of the deepest node in the tree.
    size_t getDepth() const;
    /// How many nodes the tree holds, the document's among them.
    size_t getNodeCount() const;

private:
    struct Watch;
    // Visits every node with its depth.
    template <typename Visit> void walk(Visit visit) const;

    std::unique_ptr<Watch> m_watch;
};
