#pragma once

#include "game/pagereader/HtmlTreeText.h"
#include "game/pagereader/WebPageText.h"

#include <gumbo.h>

#include <cstdlib>
#include <string>
#include <unordered_set>

namespace test
{

/// A page read in this process straight from the parser's whole tree, with no bound of any kind: what the page
/// reader must give back. The tree's blocks are freed together at the end (the parser's own teardown recurses as
/// deep as the tree).
inline WebPageText readDirectly(const std::string& html, const std::string& pageUrl)
{
    std::unordered_set<void*> blocks;
    GumboOptions options = kGumboDefaultOptions;
    options.userdata = &blocks;
    options.allocator = [](void* held, size_t size)
    {
        void* block = std::malloc(size);
        static_cast<std::unordered_set<void*>*>(held)->insert(block);
        return block;
    };
    options.deallocator = [](void* held, void* block)
    {
        static_cast<std::unordered_set<void*>*>(held)->erase(block);
        std::free(block);
    };
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    WebPageText page = HtmlTreeText::read(output->document, pageUrl);
    for (void* block : blocks)
        std::free(block);
    return page;
}

} // namespace test
