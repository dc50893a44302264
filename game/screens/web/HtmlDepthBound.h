#pragma once

#include <cstddef>
#include <string>

/// Keeps the element nesting of an HTML page within a bound before it goes
/// to the HTML parser, whose work per tag grows with the depth of the open
/// elements: a page of a few hundred kilobytes nested a hundred thousand deep
/// would take it minutes.
///
/// A light scan follows the tags as the parser would open and close them
/// (void elements, the implied ends of paragraphs, list items, table cells,
/// scopes, raw text such as scripts) and leaves out each start tag that would
/// open an element past `maxDepth` (a link has a few levels more); its text
/// stays, so the page reads as a flatter one. The scan errs towards counting too deep, never too shallow, so
/// the parser never sees a deeper tree than the bound allows (its own implied
/// elements, such as a table's body, aside). A page within the bound comes back
/// unchanged. Linear in the page's length.
class HtmlDepthBound
{
public:
    /// `html` with the start tags that would nest past `maxDepth` left out;
    /// `dropped` (optional) receives how many were.
    static std::string apply(const std::string& html, size_t maxDepth, size_t* dropped = nullptr);
};
