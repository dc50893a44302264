#pragma once

#include <cstddef>
#include <string>

/// Keeps the element nesting of an HTML page within a bound before it goes
/// to the HTML parser, whose work per tag grows with the depth of the open
/// elements: a page of a few hundred kilobytes nested a hundred thousand deep
/// would take it minutes.
///
/// A scan follows the tags as the parser's tree builder would: the open
/// elements, the formatting elements it opens again before text, svg and
/// math with their text sections and the HTML tags that end them, raw text
/// such as scripts, the implied ends and a table's implied body and row. It
/// leaves out each start tag that would open an element past `maxDepth` (a
/// link has a few levels more), counting the closed formatting elements the
/// parser may still open again; the tag's text stays, so the page reads as a
/// flatter one. Where the parser's course cannot be told, the scan counts
/// deeper, or leaves the tag out so that both read on alike. A page within
/// the bound comes back unchanged. Linear in the page's length times the
/// bound. The parse itself is watched as well (BoundedHtmlParse).
class HtmlDepthBound
{
public:
    /// `html` with the start tags that would nest past `maxDepth` left out;
    /// `dropped` (optional) receives how many were.
    static std::string apply(const std::string& html, size_t maxDepth, size_t* dropped = nullptr);
};
