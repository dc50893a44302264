#include "game/screens/web/BoundedHtmlParse.h"

#include <gumbo.h>

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The parser makes every node as one block of exactly the size of a node, then fills it in and places it in the
// tree before it asks for the next block. Blocks of that size that hold something else (strings, arrays) are told
// apart by their first field, which for a node is its type: text never holds the zero bytes a type has.
//
// The parser's own checks stop the process on some pages it cannot handle; while it runs, such a stop on its thread
// leaves the parse instead, as the watch does.
struct BoundedHtmlParse::Watch
{
    explicit Watch(size_t bound) : maxDepth(bound) {}

    size_t maxDepth;
    sigjmp_buf exit{};
    bool cut = false;
    bool failed = false;
    GumboOptions options = kGumboDefaultOptions;
    GumboOutput* output = nullptr;
    GumboNode* document = nullptr;
    std::unordered_set<void*> blocks;
    std::unordered_map<const GumboNode*, size_t> depths;
    // Node-sized blocks not yet placed in the tree.
    std::vector<GumboNode*> unplaced;
    void* lastBlock = nullptr;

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
        size_t depth = 1;
        for (const GumboNode* at = parentOf(node); at != document; at = parentOf(at))
        {
            if (!at)
                return std::min(noted, maxDepth); // its children are measured again as they come
            if (depths.find(at) == depths.end() && !isUnplaced(at))
                return noted;
            if (++depth > maxDepth)
                break;
        }
        return depth;
    }

    void leave()
    {
        cut = true;
        siglongjmp(exit, 1);
    }

    // Notes the depth of each node placed since the last look; marks the parse cut at one past the bound.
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
                {
                    cut = true;
                    return;
                }
            }
        }
    }

    bool isDocument(const GumboNode* block) const
    {
        return !document && isUnplaced(block) && typeOf(block) == GUMBO_NODE_DOCUMENT && !parentOf(block);
    }

    // Whether `block` is a node-sized block not yet placed; only such blocks are read as nodes.
    bool isUnplaced(const GumboNode* block) const
    {
        return std::find(unplaced.begin(), unplaced.end(), block) != unplaced.end();
    }

    void forget(size_t unplacedIndex)
    {
        unplaced[unplacedIndex] = unplaced.back();
        unplaced.pop_back();
    }

    // Kept apart from any object with a destructor, as leaving the parser by a long jump requires.
    static bool run(Watch& watch, const std::string& html)
    {
        guardStops();
        if (sigsetjmp(watch.exit, 1) != 0)
        {
            s_parsing = nullptr;
            return false;
        }
        s_parsing = &watch;
        watch.output = gumbo_parse_with_options(&watch.options, html.data(), html.size());
        s_parsing = nullptr;
        return true;
    }

    // The parse running on this thread, if any.
    static thread_local Watch* s_parsing;
    static struct sigaction s_previousStop;

    static void onStop(int signal)
    {
        if (Watch* watch = s_parsing)
        {
            s_parsing = nullptr;
            watch->failed = true;
            siglongjmp(watch->exit, 1);
        }
        // Not the parser's: the stop goes on as it would have.
        sigaction(SIGABRT, &s_previousStop, nullptr);
        raise(signal);
    }

    static void guardStops()
    {
        static std::once_flag once;
        std::call_once(once,
                       []
                       {
                           struct sigaction action
                           {
                           };
                           action.sa_handler = &Watch::onStop;
                           sigemptyset(&action.sa_mask);
                           sigaction(SIGABRT, &action, &s_previousStop);
                       });
    }

    // Marks the watch's own code while the parser calls it: a stop there is the watch's fault, not the
    // parser's, and goes on as any other.
    class OwnCode
    {
    public:
        OwnCode() : m_parsing(s_parsing) { s_parsing = nullptr; }
        ~OwnCode() { s_parsing = m_parsing; }
        OwnCode(const OwnCode&) = delete;
        OwnCode& operator=(const OwnCode&) = delete;

    private:
        Watch* m_parsing;
    };

    static void* allocate(void* userdata, size_t size)
    {
        Watch& watch = *static_cast<Watch*>(userdata);
        if (!note(watch, size))
            watch.leave();
        return watch.lastBlock;
    }

    // Notes a new block of `size` in `lastBlock`; false when the parse is to be left.
    static bool note(Watch& watch, size_t size)
    {
        const OwnCode own;
        // Out of memory, here or in the watch's own notes: what was read stands. Exceptions cannot pass through
        // the parser, and the parse is left only once none is in flight.
        void* block = nullptr;
        try
        {
            watch.placeNodes();
            block = std::calloc(1, std::max<size_t>(size, 1)); // zeroed: a node's fields read as unset until set
            if (block)
            {
                watch.blocks.insert(block);
                if (size == sizeof(GumboNode))
                    watch.unplaced.push_back(static_cast<GumboNode*>(block));
            }
        }
        catch (const std::bad_alloc&)
        {
            if (block && watch.blocks.count(block) == 0)
                std::free(block);
            block = nullptr;
        }
        if (block && watch.cut)
        {
            forgetBlock(watch, block);
            block = nullptr;
        }
        watch.lastBlock = block;
        return block != nullptr;
    }

    static void deallocate(void* userdata, void* block)
    {
        if (!block)
            return;
        const OwnCode own;
        forgetBlock(*static_cast<Watch*>(userdata), block);
    }

    static void forgetBlock(Watch& watch, void* block)
    {
        watch.blocks.erase(block);
        watch.depths.erase(static_cast<const GumboNode*>(block));
        const auto found = std::find(watch.unplaced.begin(), watch.unplaced.end(), block);
        if (found != watch.unplaced.end())
            watch.unplaced.erase(found);
        std::free(block);
    }
};

thread_local BoundedHtmlParse::Watch* BoundedHtmlParse::Watch::s_parsing = nullptr;
struct sigaction BoundedHtmlParse::Watch::s_previousStop
{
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
    else if (watch.failed)
        watch.document = nullptr; // how far it got cannot be trusted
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

bool BoundedHtmlParse::hasFailed() const
{
    return m_watch->failed;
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
