#include "game/screens/web/BoundedHtmlParse.h"

#include <gumbo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The parser makes every node as one block of exactly the size of a node, then fills it in and places it in the
// tree before it asks for the next block. Blocks of that size that hold something else (strings, arrays) are told
// apart by their first field, which for a node is its type: text never holds the zero bytes a type has.
struct BoundedHtmlParse::Watch
{
    explicit Watch(size_t bound) : maxDepth(bound) {}

    size_t maxDepth;
    std::jmp_buf exit{};
    bool cut = false;
    GumboOptions options = kGumboDefaultOptions;
    GumboOutput* output = nullptr;
    GumboNode* document = nullptr;
    std::unordered_set<void*> blocks;
    std::unordered_map<const GumboNode*, size_t> depths;
    // Node-sized blocks not yet placed in the tree.
    std::vector<GumboNode*> unplaced;

    static uint32_t typeOf(const GumboNode* node)
    {
        uint32_t type = 0;
        std::memcpy(&type, reinterpret_cast<const char*>(node) + offsetof(GumboNode, type), sizeof type);
        return type;
    }
    static const GumboNode* parentOf(const GumboNode* node)
    {
        const GumboNode* parent = nullptr;
        std::memcpy(&parent, reinterpret_cast<const char*>(node) + offsetof(GumboNode, parent), sizeof parent);
        return parent;
    }

    // The depth of `node` by its parents as they are now: the parser moves nodes, which the depths noted when
    // they were placed do not follow. A node whose line of parents does not reach the document yet is not in the
    // tree yet. Stops counting past the bound.
    size_t measure(const GumboNode* node, size_t noted) const
    {
        size_t depth = 0;
        for (const GumboNode* at = node; at != document; at = parentOf(at))
        {
            if (!at)
                return std::min(noted, maxDepth); // its children are measured again as they come
            if (blocks.find(const_cast<GumboNode*>(at)) == blocks.end())
                return noted;
            if (++depth > maxDepth)
                break;
        }
        return depth;
    }

    void leave()
    {
        cut = true;
        std::longjmp(exit, 1);
    }

    // Notes the depth of each node placed since the last look; leaves the parse at one past the bound.
    void placeNodes()
    {
        for (bool placed = true; placed;)
        {
            placed = false;
            for (size_t i = 0; i < unplaced.size();)
            {
                GumboNode* node = unplaced[i];
                if (typeOf(node) > GUMBO_NODE_TEMPLATE)
                {
                    forget(i);
                    continue;
                }
                const GumboNode* parent = parentOf(node);
                auto parentDepth = parent ? depths.find(parent) : depths.end();
                if (parentDepth == depths.end() && parent && isDocument(parent))
                {
                    // The first node placed shows which block is the document.
                    document = const_cast<GumboNode*>(parent);
                    depths[parent] = 0;
                    const auto at = std::find(unplaced.begin(), unplaced.end(), parent);
                    if (at != unplaced.end())
                        forget(static_cast<size_t>(at - unplaced.begin()));
                    placed = true;
                    break;
                }
                if (parentDepth == depths.end())
                {
                    ++i;
                    continue;
                }
                size_t depth = parentDepth->second + 1;
                forget(i);
                placed = true;
                if (depth > maxDepth)
                    depth = measure(node, depth);
                depths[node] = depth;
                if (depth > maxDepth)
                    leave();
            }
        }
    }

    bool isDocument(const GumboNode* block) const
    {
        return !document && blocks.count(const_cast<GumboNode*>(block)) != 0 && typeOf(block) == GUMBO_NODE_DOCUMENT &&
               !parentOf(block);
    }

    void forget(size_t unplacedIndex)
    {
        unplaced[unplacedIndex] = unplaced.back();
        unplaced.pop_back();
    }

    // Kept apart from any object with a destructor, as leaving the parser by a long jump requires.
    static bool run(Watch& watch, const std::string& html)
    {
        if (setjmp(watch.exit) != 0)
            return false;
        watch.output = gumbo_parse_with_options(&watch.options, html.data(), html.size());
        return true;
    }

    static void* allocate(void* userdata, size_t size)
    {
        Watch& watch = *static_cast<Watch*>(userdata);
        watch.placeNodes();
        // Zeroed, so that a node's fields read as unset until the parser sets them.
        void* block = std::calloc(1, std::max<size_t>(size, 1));
        if (!block)
            watch.leave(); // out of memory: what was read stands
        watch.blocks.insert(block);
        if (size == sizeof(GumboNode))
            watch.unplaced.push_back(static_cast<GumboNode*>(block));
        return block;
    }

    static void deallocate(void* userdata, void* block)
    {
        if (!block)
            return;
        Watch& watch = *static_cast<Watch*>(userdata);
        watch.blocks.erase(block);
        watch.depths.erase(static_cast<const GumboNode*>(block));
        const auto found = std::find(watch.unplaced.begin(), watch.unplaced.end(), block);
        if (found != watch.unplaced.end())
            watch.unplaced.erase(found);
        std::free(block);
    }
};

namespace
{

const GumboNode& emptyDocument()
{
    static const GumboNode document = []
    {
        GumboNode node{};
        node.type = GUMBO_NODE_DOCUMENT;
        return node;
    }();
    return document;
}

} // namespace

BoundedHtmlParse::BoundedHtmlParse(const std::string& html, size_t maxDepth)
    : m_watch(std::make_unique<Watch>(maxDepth))
{
    Watch& watch = *m_watch;
    watch.options.allocator = &Watch::allocate;
    watch.options.deallocator = &Watch::deallocate;
    watch.options.userdata = &watch;
    watch.options.max_errors = 0; // the errors are not read, and recording each one copies the open elements
    if (Watch::run(watch, html) && watch.output)
        watch.document = watch.output->document;
}

BoundedHtmlParse::~BoundedHtmlParse()
{
    // Every block the parser holds, whether it finished or was left.
    for (void* block : m_watch->blocks)
        std::free(block);
}

const GumboInternalNode* BoundedHtmlParse::getDocument() const
{
    return m_watch->document ? m_watch->document : &emptyDocument();
}

bool BoundedHtmlParse::wasCut() const
{
    return m_watch->cut;
}

template <typename Visit> void BoundedHtmlParse::walk(Visit visit) const
{
    std::vector<std::pair<const GumboNode*, size_t>> toVisit{{getDocument(), 0}};
    while (!toVisit.empty())
    {
        const auto [node, depth] = toVisit.back();
        toVisit.pop_back();
        visit(depth);
        const GumboVector* children = nullptr;
        if (node->type == GUMBO_NODE_DOCUMENT)
            children = &node->v.document.children;
        else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
            children = &node->v.element.children;
        for (unsigned i = 0; children && i < children->length; ++i)
            toVisit.emplace_back(static_cast<const GumboNode*>(children->data[i]), depth + 1);
    }
}

size_t BoundedHtmlParse::getDepth() const
{
    size_t deepest = 0;
    walk([&deepest](size_t depth) { deepest = std::max(deepest, depth); });
    return deepest;
}

size_t BoundedHtmlParse::getNodeCount() const
{
    size_t count = 0;
    walk([&count](size_t) { ++count; });
    return count;
}
