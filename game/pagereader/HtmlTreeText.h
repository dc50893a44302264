#pragma once

#include "game/pagereader/WebPageText.h"

#include <string>

struct GumboInternalNode;

/// The page text of an HTML parser's tree (gumbo's), walked without
/// recursion, so a tree of any depth is read. Relative links resolve against
/// `pageUrl`.
class HtmlTreeText
{
public:
    static WebPageText read(const GumboInternalNode* document, const std::string& pageUrl);
};
