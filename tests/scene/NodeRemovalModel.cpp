#include "NodeRemovalModel.h"

#include "engine/core/Log.h"
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"

#include <algorithm>
#include <new>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace test
{

namespace
{

using engine::Node;
using engine::ProtectedNode;
using engine::RefPtr;
using engine::Sprite;
using engine::SpriteBatchNode;

enum class Kind
{
    Plain,
    Protected,
    Batch,
    Sprite,
};

enum Notice
{
    Enter,
    Exit,
    ExitStart,
    Cleanup,
    NoticeCount
};

const char* const kNoticeNames[] = {"enter", "exit", "exit-start", "cleanup"};

// Where a handler runs: in the node's override before its base call, inside Node's notice as its callback, or in
// the override after the base call. A cleanup has no callback: its handler runs after the base call there.
enum Place
{
    BeforeBase,
    Inside,
    AfterBase,
    PlaceCount
};

const char* const kPlaceNames[] = {"before the base call", "inside", "after the base call"};

// What a handler or an operation does.
enum Action
{
    RemoveFromParent,
    RemoveAll,
    Add,
    Move,
    CleanUp,
    Release,
    Enumerate,
    ReplaceScene,
    Sort,
    ActionCount
};

constexpr int kMaxNodes = 40;
constexpr int kMaxDepth = 4;       // handlers inside handlers
constexpr int kHandlerBudget = 48; // handler actions per operation

class Model;

struct Record
{
    Node* node = nullptr;
    Kind kind = Kind::Plain;
    bool alive = true;
    RefPtr<Node> hold;           // the model's own reference, when it keeps one
    bool running = false;        // by the notices it got
    bool finished = false;       // told its transition finished since its last enter
    bool heardEnter = false;     // by its enter and exit callbacks
    bool componentEnter = false; // by its component's enter and exit
    int cleanSinceAdd = 0;       // cleanups since it was last added or entered
    long cleanedAt = 0;          // the model's clock at its last cleanup
    long touched = 0;            // the step it was last added or entered at
    int handler[NoticeCount] = {-1, -1, -1, -1};
    Place place[NoticeCount] = {Inside, Inside, Inside, AfterBase};
    int owedBy = -1;           // the cleanup walk its last add or enter came ahead of, during this operation
    long owedAt = 0;           // the model's clock at that add or enter
    std::vector<int> owedPath; // it and its ancestors up to that walk's node, then
};

// A cleanup under way: its node's handler before the base call, Node's cleanup walking the children (in the order
// of `order`, the lists when it began), or the handler after it.
struct CleanupFrame
{
    int id = -1;
    bool walked = false; // reached by a walk (its parent's cleanup or a removal), not called
    Place phase = BeforeBase;
    std::vector<int> order;
};

template <class Base> class Probe : public Base
{
public:
    Probe(Model* model, int id) : m_model(model), m_id(id) {}
    ~Probe() override;
    void onEnter() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void onEnterTransitionDidFinish() override;
    void cleanup() override;

private:
    Model* m_model;
    int m_id;
};

class WarningCounter : public engine::LogSink
{
public:
    void write(engine::LogLevel level, const std::string& line) override
    {
        if (level <= engine::LogLevel::Warning && first.empty()) // errors and warnings
            first = line;
    }
    std::string first;
};

// Tells the model what a node's component hears.
class Listener : public engine::Component
{
public:
    Listener(Model* model, int id);
    void onEnter() override;
    void onExit() override;

private:
    Model* m_model;
    int m_id;
};

class Model
{
public:
    Model(const std::function<int(int)>& choose) : m_choose(choose) {}

    RemovalModelRun run(int steps)
    {
        WarningCounter warnings;
        engine::LogSink* previous = engine::setLogSink(&warnings);
        m_texture = RefPtr<engine::Texture2D>::adopt(new (std::nothrow) engine::Texture2D());
        m_scene = make(Kind::Plain);
        m_spare = make(Kind::Plain);
        m_detached = make(Kind::Plain);
        node(m_scene)->onEnter();
        node(m_scene)->onEnterTransitionDidFinish();
        drain();
        for (long step = 0; step < steps && m_failure.empty(); ++step)
        {
            m_step = step + 1;
            m_trace.str("");
            m_opStart = ++m_clock;
            m_removedWithCleanup.clear();
            m_removedTops.clear();
            m_takenByNotice.clear();
            for (Record& r : m_records)
                r.owedBy = -1;
            m_budget = kHandlerBudget;
            if (!operate())
            {
                m_log.push_back(m_trace.str());
                break;
            }
            if (m_replace)
            {
                m_replace = false;
                replaceScene();
            }
            drain();
            if (m_failure.empty())
                check();
            if (m_failure.empty() && !warnings.first.empty())
                fail("a warning was logged: " + warnings.first);
            m_log.push_back(m_trace.str());
        }
        // Tear down, handlers off: every tree goes, so that the next run starts clean.
        for (Record& r : m_records)
        {
            for (int& h : r.handler)
                h = -1;
        }
        for (int root : {m_scene, m_spare, m_detached})
        {
            if (!alive(root))
                continue;
            for (const Node* child : node(root)->getChildren())
                takenWithCleanup(child);
            node(root)->removeAllChildren();
        }
        if (alive(m_scene))
            node(m_scene)->onExit();
        for (Record& r : m_records)
        {
            if (r.alive && r.node->getParent())
            {
                takenWithCleanup(r.node);
                r.node->removeFromParent();
            }
        }
        for (Record& r : m_records)
            r.hold = nullptr;
        drain();
        if (m_failure.empty() && !warnings.first.empty())
        {
            m_log.push_back("  take every tree down\n");
            fail("a warning was logged while the trees were taken down: " + warnings.first);
        }
        RemovalModelRun result;
        result.operations = m_operations;
        if (!m_failure.empty())
        {
            std::ostringstream out;
            out << m_failure << "\nat step " << m_step << "; the steps:\n";
            for (const std::string& line : m_log)
                out << line;
            result.failure = out.str();
        }
        engine::setLogSink(previous);
        return result;
    }

    void destroyed(int id) { m_records[static_cast<size_t>(id)].alive = false; }

    void finishNotice(int id)
    {
        Record& r = m_records[static_cast<size_t>(id)];
        ++m_operations;
        m_trace << std::string(static_cast<size_t>(2 * m_depth + 4), ' ') << "finish n" << id << "\n";
        if (!r.running)
            fail("n" + std::to_string(id) + " was told its transition finished while exited");
        else if (r.finished)
            fail("n" + std::to_string(id) + " was told its transition finished twice in one enter");
        r.finished = true;
    }

    // Its enter or exit callback (`callback`), or its component's, heard `enter` or the exit.
    void heard(int id, bool enter, bool callback)
    {
        Record& r = m_records[static_cast<size_t>(id)];
        bool& state = callback ? r.heardEnter : r.componentEnter;
        if (state == enter)
            fail("n" + std::to_string(id) + "'s " + (callback ? "callbacks" : "component") + " heard " +
                 (enter ? "enter" : "exit") + " twice in a row");
        state = enter;
    }

    void notice(int id, Notice notice)
    {
        Record& r = m_records[static_cast<size_t>(id)];
        ++m_operations;
        const bool direct = m_direct == id;
        m_direct = -1;
        m_trace << std::string(static_cast<size_t>(2 * m_depth + 4), ' ') << kNoticeNames[notice] << " n" << id << "\n";
        switch (notice)
        {
        case Enter:
            if (r.running)
                fail("n" + std::to_string(id) + " entered twice");
            r.running = true;
            r.finished = false;
            unclean(id);
            r.touched = ++m_clock;
            owe(id);
            break;
        case Exit:
            if (!r.running)
                fail("n" + std::to_string(id) + " exited without an enter");
            r.running = false;
            break;
        case Cleanup:
        {
            if (!direct && r.cleanSinceAdd > 0)
                fail("n" + std::to_string(id) + " cleaned up twice");
            ++r.cleanSinceAdd;
            r.cleanedAt = ++m_clock;
            CleanupFrame frame;
            frame.id = id;
            frame.walked = !direct;
            // Called on a node whose walked cleanup has yet to reach Node's (from its handler before it): Node
            // cannot tell the two apart, and takes this call for the walk's and the walk's for a call. Only the
            // node's innermost cleanup counts: one that has reached Node's has used the walk's mark, even when
            // a cleanup further out is still before its base call.
            const auto inner = std::find_if(m_frames.rbegin(), m_frames.rend(),
                                            [id](const CleanupFrame& outer) { return outer.id == id; });
            if (direct && inner != m_frames.rend() && inner->walked && inner->phase == BeforeBase)
            {
                inner->walked = false;
                frame.walked = true;
                m_absorbed = true;
            }
            m_frames.push_back(std::move(frame));
            break;
        }
        default:
            break;
        }
    }

    // Node's cleanup begins (its children as they stand) or has ended; the cleanup is over.
    void cleanupBase(int id, bool begins)
    {
        if (m_frames.empty() || m_frames.back().id != id)
            return;
        CleanupFrame& frame = m_frames.back();
        frame.phase = begins ? Inside : AfterBase;
        if (begins && alive(id))
        {
            // Called from outside a walk, Node's cleanup cleans every node below again, even one the handler
            // before it cleaned.
            if (!frame.walked)
                takenBelowWithCleanup(node(id));
            for (const Node* child : node(id)->getChildren())
                frame.order.push_back(idOf(child));
            if (const auto* p = dynamic_cast<const ProtectedNode*>(node(id)))
            {
                for (const Node* child : p->getProtectedChildren())
                    frame.order.push_back(idOf(child));
            }
        }
    }
    void cleanupOver(int id)
    {
        if (!m_frames.empty() && m_frames.back().id == id)
            m_frames.pop_back();
    }

    void handle(int id, Notice notice, Place place)
    {
        if (!alive(id) || m_records[static_cast<size_t>(id)].place[notice] != place)
            return;
        const int handler = m_records[static_cast<size_t>(id)].handler[notice];
        if (handler >= 0 && m_depth < kMaxDepth && m_budget > 0 && m_failure.empty())
        {
            --m_budget;
            ++m_depth;
            act(handler, id);
            --m_depth;
        }
    }

private:
    int pick(int n)
    {
        const int value = m_choose(n);
        if (value < 0)
            m_outOfInput = true;
        return value < 0 ? 0 : value % n;
    }

    bool chance() { return pick(2) == 1; }

    Node* node(int id) const { return m_records[static_cast<size_t>(id)].node; }
    bool alive(int id) const { return id >= 0 && m_records[static_cast<size_t>(id)].alive; }

    void fail(const std::string& what)
    {
        if (m_failure.empty())
            m_failure = what;
    }

    int idOf(const Node* n) const
    {
        for (size_t i = 0; i < m_records.size(); ++i)
        {
            if (m_records[i].alive && m_records[i].node == n)
                return static_cast<int>(i);
        }
        return -1;
    }

    int make(Kind kind)
    {
        const int id = static_cast<int>(m_records.size());
        Record r;
        r.kind = kind;
        Node* n = nullptr;
        switch (kind)
        {
        case Kind::Plain:
        {
            auto* p = new Probe<Node>(this, id);
            p->init();
            n = p;
            break;
        }
        case Kind::Protected:
        {
            auto* p = new Probe<ProtectedNode>(this, id);
            p->init();
            n = p;
            break;
        }
        case Kind::Batch:
        {
            auto* p = new Probe<SpriteBatchNode>(this, id);
            p->initWithTexture(m_texture.get(), 0);
            n = p;
            break;
        }
        case Kind::Sprite:
        {
            auto* p = new Probe<Sprite>(this, id);
            p->initWithTexture(m_texture.get());
            n = p;
            break;
        }
        }
        n->setName("n" + std::to_string(id));
        // Handlers run where a game's own do: inside the node's notices, as its callbacks.
        n->setOnEnterCallback(
            [this, id]()
            {
                heard(id, true, true);
                handle(id, Enter, Inside);
            });
        n->setOnExitCallback(
            [this, id]()
            {
                heard(id, false, true);
                handle(id, Exit, Inside);
            });
        n->addComponent(new Listener(this, id));
        n->setOnExitTransitionDidStartCallback([this, id]() { handle(id, ExitStart, Inside); });
        r.node = n;
        r.hold = RefPtr<Node>::adopt(n);
        m_records.push_back(std::move(r));
        return id;
    }

    static void drain() { engine::PoolManager::getInstance()->getCurrentPool()->clear(); }

    std::vector<int> aliveIds() const
    {
        std::vector<int> ids;
        for (size_t i = 0; i < m_records.size(); ++i)
        {
            if (m_records[i].alive)
                ids.push_back(static_cast<int>(i));
        }
        return ids;
    }

    int pickAlive()
    {
        const std::vector<int> ids = aliveIds();
        return ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))];
    }

    // A node to act on: the one notified, its parent, or any.
    int pickTarget(int self)
    {
        if (self >= 0)
        {
            const int which = pick(3);
            if (which == 0)
                return self;
            if (which == 1)
            {
                const int parent = idOf(node(self)->getParent());
                if (parent >= 0)
                    return parent;
            }
        }
        return pickAlive();
    }

    bool isRoot(int id) const { return id == m_scene || id == m_spare || id == m_detached; }

    static bool allSprites(const Node* n)
    {
        if (!dynamic_cast<const Sprite*>(n))
            return false;
        for (const Node* child : n->getChildren())
        {
            if (!allSprites(child))
                return false;
        }
        if (const auto* p = dynamic_cast<const ProtectedNode*>(n))
            return p->getProtectedChildren().empty();
        return true;
    }

    // Whether `child` may go under `parent` without a warning: no parent yet, no cycle, and only sprites of the
    // batch's texture below a batch.
    bool canAdd(int child, int parent) const
    {
        if (!alive(child) || !alive(parent) || isRoot(child))
            return false;
        const Node* c = node(child);
        if (c->getParent())
            return false;
        for (const Node* up = node(parent); up; up = up->getParent())
        {
            if (up == c)
                return false;
        }
        const Kind kind = m_records[static_cast<size_t>(parent)].kind;
        const auto* sprite = dynamic_cast<const Sprite*>(node(parent));
        if (kind == Kind::Batch || (sprite && sprite->getBatchNode()))
            return allSprites(c);
        return true;
    }

    // A node given something to clean up again, and its ancestors.
    void unclean(int id)
    {
        for (const Node* n = node(id); n; n = n->getParent())
        {
            const int up = idOf(n);
            if (up < 0)
                break;
            m_records[static_cast<size_t>(up)].cleanSinceAdd = 0;
            m_records[static_cast<size_t>(up)].touched = ++m_clock;
        }
    }

    void add(int child, int parent, bool toProtected)
    {
        Record& r = m_records[static_cast<size_t>(child)];
        r.touched = ++m_clock;
        r.cleanSinceAdd = 0;
        unclean(parent);
        owe(child, parent);
        m_trace << std::string(static_cast<size_t>(2 * m_depth + 2), ' ') << "add n" << child << " to n" << parent
                << (toProtected ? " (protected)" : "") << "\n";
        if (toProtected)
            static_cast<ProtectedNode*>(node(parent))->addProtectedChild(node(child));
        else
            node(parent)->addChild(node(child));
    }

    // Whether the cleanup of frame `f`, under way, has yet to reach its node's child `k` (or that child's place).
    bool ahead(size_t f, int k) const
    {
        const CleanupFrame& frame = m_frames[f];
        if (frame.phase != Inside)
            return frame.phase == BeforeBase;
        // Its walk is at the child whose cleanup is the next one under way.
        if (f + 1 >= m_frames.size() || !m_frames[f + 1].walked)
            return false;
        const auto at = std::find(frame.order.begin(), frame.order.end(), k);
        const auto walking = std::find(frame.order.begin(), frame.order.end(), m_frames[f + 1].id);
        return at != frame.order.end() && walking != frame.order.end() && at > walking;
    }

    // Node `id`, just added (below `parent`) or entered: a cleanup walk under way that has yet to reach its place
    // owes it a cleanup, as the add or enter made every clean node above it unclean.
    void owe(int id, int parent = -1)
    {
        Record& r = m_records[static_cast<size_t>(id)];
        r.owedBy = -1;
        r.owedPath.clear();
        std::vector<int> path{id};
        for (const Node* n = parent >= 0 ? node(parent) : node(id)->getParent(); n; n = n->getParent())
            path.push_back(idOf(n));
        for (size_t f = 0; f < m_frames.size(); ++f)
        {
            const auto top = std::find(path.begin(), path.end(), m_frames[f].id);
            if (top == path.begin() || top == path.end() || !ahead(f, *(top - 1)))
                continue;
            r.owedBy = m_frames[f].id;
            r.owedAt = r.touched;
            r.owedPath.assign(path.begin(), top + 1);
            return;
        }
    }

    // A removal with cleanup, and a cleanup called outside a walk, clean each node below, even one clean
    // already: each starts its count again.
    void takenWithCleanup(const Node* n)
    {
        const int id = idOf(n);
        if (id >= 0)
            m_records[static_cast<size_t>(id)].cleanSinceAdd = 0;
        for (const Node* child : n->getChildren())
            takenWithCleanup(child);
        if (const auto* p = dynamic_cast<const ProtectedNode*>(n))
        {
            for (const Node* child : p->getProtectedChildren())
                takenWithCleanup(child);
        }
    }

    void takenBelowWithCleanup(const Node* n)
    {
        for (const Node* child : n->getChildren())
            takenWithCleanup(child);
        if (const auto* p = dynamic_cast<const ProtectedNode*>(n))
        {
            for (const Node* child : p->getProtectedChildren())
                takenWithCleanup(child);
        }
    }

    void remember(Node* n, std::set<int>& into) const
    {
        into.insert(idOf(n));
        for (Node* child : n->getChildren())
            remember(child, into);
        if (auto* p = dynamic_cast<ProtectedNode*>(n))
        {
            for (Node* child : p->getProtectedChildren())
                remember(child, into);
        }
    }

    // One action, from an operation (self -1) or from the handler of node `self`.
    void act(int action, int self)
    {
        if (m_failure.empty() == false)
            return;
        ++m_operations;
        const std::string indent(static_cast<size_t>(2 * m_depth + 2), ' ');
        switch (action)
        {
        case RemoveFromParent:
        {
            const int target = pickTarget(self);
            const bool cleanup = chance();
            Node* parent = node(target)->getParent();
            m_trace << indent << "n" << target << "->removeFromParentAndCleanup(" << cleanup << ")\n";
            auto* protectedParent = dynamic_cast<ProtectedNode*>(parent);
            const bool viaProtected = protectedParent && chance();
            // removeFromParent looks in the ordinary list only: a protected child stays where it is.
            const bool listed = parent && (viaProtected ? protectedParent->getProtectedChildren().contains(node(target))
                                                        : parent->getChildren().contains(node(target)));
            if (self >= 0)
                m_takenByNotice.insert(target); // the notice's own removal takes it, with its own cleanup flag
            if (cleanup && listed)
                takenWithCleanup(node(target));
            if (cleanup && self < 0 && listed)
            {
                remember(node(target), m_removedWithCleanup);
                m_removedTops.insert(target);
            }
            if (viaProtected)
                protectedParent->removeProtectedChild(node(target), cleanup);
            else
                node(target)->removeFromParentAndCleanup(cleanup);
            break;
        }
        case RemoveAll:
        {
            const int target = pickTarget(self);
            const bool cleanup = chance();
            auto* p = dynamic_cast<ProtectedNode*>(node(target));
            const bool protectedList = p && chance();
            m_trace << indent << "n" << target << "->removeAll" << (protectedList ? "Protected" : "")
                    << "ChildrenWithCleanup(" << cleanup << ")\n";
            if (cleanup)
            {
                for (Node* child : protectedList ? p->getProtectedChildren() : node(target)->getChildren())
                    takenWithCleanup(child);
            }
            if (cleanup && self < 0)
            {
                for (Node* child : protectedList ? p->getProtectedChildren() : node(target)->getChildren())
                {
                    remember(child, m_removedWithCleanup);
                    m_removedTops.insert(idOf(child));
                }
            }
            RefPtr<Node> hold(node(target)); // the caller's own reference, as a game's code would hold it
            if (protectedList)
                p->removeAllProtectedChildrenWithCleanup(cleanup);
            else
                node(target)->removeAllChildrenWithCleanup(cleanup);
            break;
        }
        case Add:
        {
            int child = -1;
            if (static_cast<int>(m_records.size()) < kMaxNodes && pick(3) == 0)
                child = make(static_cast<Kind>(pick(4)));
            else
                child = pickAlive();
            const int parent = self >= 0 && chance() ? self : pickAlive();
            if (!canAdd(child, parent))
                break;
            const bool toProtected = m_records[static_cast<size_t>(parent)].kind == Kind::Protected && chance();
            add(child, parent, toProtected);
            // A node made here belongs to the tree alone, unless the model keeps it.
            if (chance())
                m_records[static_cast<size_t>(child)].hold = nullptr;
            break;
        }
        case Move:
        {
            const int child = pickTarget(self);
            const int parent = pickAlive();
            if (isRoot(child))
                break;
            const bool cleanup = chance();
            m_trace << indent << "move n" << child << " to n" << parent << " (cleanup " << cleanup << ")\n";
            RefPtr<Node> hold(node(child)); // a move keeps its node
            m_takenByNotice.insert(child);
            if (cleanup && node(child)->getParent() && node(child)->getParent()->getChildren().contains(node(child)))
                takenWithCleanup(node(child));
            node(child)->removeFromParentAndCleanup(cleanup);
            if (canAdd(child, parent))
                add(child, parent, m_records[static_cast<size_t>(parent)].kind == Kind::Protected && chance());
            break;
        }
        case CleanUp:
        {
            const int target = pickTarget(self);
            m_trace << indent << "n" << target << "->cleanup()\n";
            m_direct = target;
            RefPtr<Node> hold(node(target)); // the caller's own reference
            takenWithCleanup(node(target));
            std::set<int> below;
            remember(node(target), below);
            const long start = ++m_clock;
            // Whether this call was taken for a walk's is settled by its first notice; a cleanup its handlers call
            // meanwhile has its own.
            const bool outerAbsorbed = m_absorbed;
            m_absorbed = false;
            node(target)->cleanup();
            m_direct = -1;
            const bool absorbed = m_absorbed;
            m_absorbed = outerAbsorbed;
            if (absorbed)
                below.clear();
            // Every node still below it (neither it nor a node between moved by a notice), and not added or
            // entered since, has been cleaned since the call began.
            for (int id : below)
            {
                const Record& r = m_records[static_cast<size_t>(id)];
                if (!alive(id) || !alive(target) || r.cleanedAt > start || r.touched > m_opStart || !m_failure.empty())
                    continue;
                const Node* up = r.node;
                bool moved = false;
                while (up && up != node(target))
                {
                    moved = moved || m_takenByNotice.count(idOf(up)) > 0;
                    up = up->getParent();
                }
                if (up && !moved)
                    fail(r.node->getName() + " is below n" + std::to_string(target) +
                         ", whose cleanup did not clean it");
            }
            break;
        }
        case Release:
        {
            const int target = pickTarget(self);
            if (isRoot(target))
                break;
            m_trace << indent << "release n" << target << "\n";
            m_records[static_cast<size_t>(target)].hold = nullptr;
            break;
        }
        case Enumerate:
        {
            const int target = pickTarget(self);
            const int what = pick(3);
            const bool recursive = chance();
            m_trace << indent << "n" << target << "->enumerateChildren(" << (recursive ? "//.*" : ".*") << ", "
                    << (what == 0   ? "remove it"
                        : what == 1 ? "remove the enumerating node"
                                    : "remove all")
                    << ")\n";
            Node* enumerating = node(target);
            // Only the tree holds the enumerating node, unless the caller does.
            enumerating->enumerateChildren(recursive ? "//.*" : ".*",
                                           [this, what, enumerating, target](Node* found)
                                           {
                                               ++m_operations;
                                               if (what == 0)
                                               {
                                                   m_takenByNotice.insert(idOf(found));
                                                   if (found->getParent() &&
                                                       found->getParent()->getChildren().contains(found))
                                                       takenWithCleanup(found);
                                                   found->removeFromParent();
                                               }
                                               else if (what == 1 && alive(target))
                                               {
                                                   const Node* parent = enumerating->getParent();
                                                   if (parent && parent->getChildren().contains(enumerating))
                                                       takenWithCleanup(enumerating);
                                                   enumerating->removeFromParent();
                                               }
                                               else if (alive(target))
                                               {
                                                   for (const Node* child : enumerating->getChildren())
                                                       takenWithCleanup(child);
                                                   enumerating->removeAllChildren();
                                               }
                                               return pick(4) == 0;
                                           });
            break;
        }
        case ReplaceScene:
            m_trace << indent << "replace the running scene\n";
            m_replace = true;
            break;
        case Sort:
        {
            const int target = pickTarget(self);
            m_trace << indent << "n" << target << "->sortAllChildren()\n";
            node(target)->sortAllChildren();
            break;
        }
        default:
            break;
        }
    }

    // One operation of the game's own; false when the input ran out.
    bool operate()
    {
        const int what = pick(ActionCount + 2);
        if (m_outOfInput)
            return false;
        m_trace << "step " << m_step << ":\n";
        if (what == ActionCount || what == ActionCount + 1)
        {
            const int target = pickAlive();
            const auto notice = static_cast<Notice>(pick(NoticeCount));
            const int action = pick(ActionCount + 3); // some handlers do nothing
            auto place = static_cast<Place>(pick(PlaceCount));
            if (notice == Cleanup && place == Inside)
                place = AfterBase;
            m_records[static_cast<size_t>(target)].handler[notice] = action < ActionCount ? action : -1;
            m_records[static_cast<size_t>(target)].place[notice] = place;
            m_trace << "  n" << target << " on " << kNoticeNames[notice] << " " << kPlaceNames[place] << ": action "
                    << action << "\n";
            return !m_outOfInput;
        }
        act(what, -1);
        return !m_outOfInput;
    }

    void replaceScene()
    {
        m_trace << "  the spare scene n" << m_spare << " replaces n" << m_scene << "\n";
        RefPtr<Node> old(node(m_scene));
        RefPtr<Node> next(node(m_spare));
        std::swap(m_scene, m_spare);
        old->onExitTransitionDidStart();
        old->onExit();
        m_direct = idOf(old.get());
        takenWithCleanup(old.get());
        old->cleanup();
        m_direct = -1;
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }

    void reach(const Node* n, std::set<const Node*>& into) const
    {
        into.insert(n);
        for (const Node* child : n->getChildren())
            reach(child, into);
        if (const auto* p = dynamic_cast<const ProtectedNode*>(n))
        {
            for (const Node* child : p->getProtectedChildren())
                reach(child, into);
        }
    }

    void checkLists(const Node* parent, const engine::Vector<Node*>& list, const std::string& which)
    {
        for (const Node* child : list)
        {
            if (child->getParent() != parent)
                fail(which + " of " + parent->getName() + " lists " + child->getName() + ", whose parent is not it");
        }
    }

    void check()
    {
        std::set<const Node*> running;
        reach(node(m_scene), running);
        std::set<const Node*> anywhere = running;
        reach(node(m_spare), anywhere);
        reach(node(m_detached), anywhere);
        for (size_t i = 0; i < m_records.size() && m_failure.empty(); ++i)
        {
            Record& r = m_records[i];
            if (!r.alive)
                continue;
            const Node* n = r.node;
            const std::string name = n->getName();
            const bool reachable = running.count(n) > 0;
            if (n->isRunning() != reachable)
                fail(name + (reachable ? " is reachable from the running scene but not running"
                                       : " is running but not reachable from the running scene"));
            if (r.running != reachable)
                fail(name + "'s enters and exits leave it " + (r.running ? "entered" : "exited") +
                     " against its place");
            if (r.heardEnter != r.running || r.componentEnter != r.running)
                fail(name + "'s " + (r.heardEnter != r.running ? "callbacks" : "component") + " last heard " +
                     (r.running ? "its exit" : "its enter") + ", its notices leave it " +
                     (r.running ? "entered" : "exited"));
            if (const Node* parent = n->getParent())
            {
                int listed = 0;
                for (const Node* child : parent->getChildren())
                    listed += child == n;
                if (const auto* p = dynamic_cast<const ProtectedNode*>(parent))
                {
                    for (const Node* child : p->getProtectedChildren())
                        listed += child == n;
                }
                if (listed != 1)
                    fail(name + " is listed " + std::to_string(listed) + " times by its parent " + parent->getName());
            }
            checkLists(n, n->getChildren(), "the list");
            if (const auto* p = dynamic_cast<const ProtectedNode*>(n))
                checkLists(n, p->getProtectedChildren(), "the protected list");
            if (r.kind == Kind::Batch)
                checkBatch(static_cast<const SpriteBatchNode*>(n));
        }
        // A removal with cleanup: each node it took out, still below what it took out (neither it nor a node
        // above it moved by a notice) and not added or entered since, has been cleaned up.
        for (int id : m_removedWithCleanup)
        {
            if (!alive(id) || !m_failure.empty())
                continue;
            const Record& r = m_records[static_cast<size_t>(id)];
            const Node* top = r.node;
            bool moved = m_takenByNotice.count(id) > 0;
            while (top->getParent())
            {
                top = top->getParent();
                moved = moved || m_takenByNotice.count(idOf(top)) > 0;
            }
            if (anywhere.count(top) > 0 || m_removedTops.count(idOf(top)) == 0 || moved || r.touched > m_opStart)
                continue;
            if (r.cleanSinceAdd == 0)
                fail(r.node->getName() + " was taken out by a removal with cleanup and not cleaned up");
        }
        // A node added or entered ahead of a cleanup walk, still where it was then (nothing on the way moved by a
        // notice), has been cleaned up since.
        for (size_t i = 0; i < m_records.size() && m_failure.empty(); ++i)
        {
            const Record& r = m_records[i];
            if (r.owedBy < 0 || !r.alive || !alive(r.owedBy) || r.cleanedAt > r.owedAt)
                continue;
            bool still = true;
            const Node* n = r.node;
            for (int id : r.owedPath)
            {
                still = still && n && idOf(n) == id && m_takenByNotice.count(id) == 0;
                n = n ? n->getParent() : nullptr;
            }
            if (still)
                fail(r.node->getName() + " was added or entered ahead of n" + std::to_string(r.owedBy) +
                     "'s cleanup walk, which did not clean it up");
        }
    }

    // The sprites of a batch: every sprite below it reached through sprites.
    void batched(const Node* n, std::set<const Sprite*>& into)
    {
        for (const Node* child : n->getChildren())
        {
            if (const auto* sprite = dynamic_cast<const Sprite*>(child))
            {
                into.insert(sprite);
                batched(child, into);
            }
        }
    }

    void checkBatch(const SpriteBatchNode* batch)
    {
        std::set<const Sprite*> expected;
        batched(batch, expected);
        const std::vector<Sprite*>& descendants = batch->getDescendants();
        const std::set<const Sprite*> listed(descendants.begin(), descendants.end());
        const std::string name = batch->getName();
        if (listed != expected || listed.size() != descendants.size())
            fail(name + " lists " + std::to_string(descendants.size()) + " descendants, its tree has " +
                 std::to_string(expected.size()) + " sprites");
        if (batch->getTextureAtlas()->getTotalQuads() != static_cast<ssize_t>(descendants.size()))
            fail(name + " has " + std::to_string(batch->getTextureAtlas()->getTotalQuads()) + " quads for " +
                 std::to_string(descendants.size()) + " descendants");
        for (size_t i = 0; i < descendants.size() && m_failure.empty(); ++i)
        {
            if (descendants[i]->getAtlasIndex() != static_cast<ssize_t>(i) || descendants[i]->getBatchNode() != batch)
                fail(descendants[i]->getName() + " is at " + std::to_string(i) + " of " + name +
                     " but has atlas index " + std::to_string(descendants[i]->getAtlasIndex()));
        }
    }

    std::function<int(int)> m_choose;
    bool m_outOfInput = false;
    RefPtr<engine::Texture2D> m_texture;
    std::vector<Record> m_records;
    int m_scene = -1;
    int m_spare = -1;
    int m_detached = -1;
    int m_depth = 0;
    int m_budget = 0;
    int m_direct = -1;
    bool m_replace = false;
    bool m_absorbed = false; // a called cleanup was taken for a walk's
    long m_step = 0;
    long m_clock = 0;
    long m_opStart = 0;
    long m_operations = 0;
    std::set<int> m_removedWithCleanup; // what the operation's removal with cleanup took out, subtrees included
    std::set<int> m_removedTops;        // the nodes it took out itself
    std::set<int> m_takenByNotice;      // nodes a notice or a callback removed or moved during the operation
    std::vector<CleanupFrame> m_frames; // the cleanups under way, outermost first
    std::string m_failure;
    std::ostringstream m_trace;
    std::vector<std::string> m_log;
};

template <class Base> void Probe<Base>::onEnterTransitionDidFinish()
{
    m_model->finishNotice(m_id);
    Base::onEnterTransitionDidFinish();
}

template <class Base> Probe<Base>::~Probe()
{
    m_model->destroyed(m_id);
}

// Each override runs its node's handler before its base call or after it, as a game's own overrides do (or the
// callback runs it inside). The base call may end the node's last reference: what follows it uses copies.

template <class Base> void Probe<Base>::onEnter()
{
    Model* model = m_model;
    const int id = m_id;
    model->notice(id, Enter);
    model->handle(id, Enter, BeforeBase);
    Base::onEnter();
    model->handle(id, Enter, AfterBase);
}

template <class Base> void Probe<Base>::onExit()
{
    Model* model = m_model;
    const int id = m_id;
    model->notice(id, Exit);
    model->handle(id, Exit, BeforeBase);
    Base::onExit();
    model->handle(id, Exit, AfterBase);
}

template <class Base> void Probe<Base>::onExitTransitionDidStart()
{
    Model* model = m_model;
    const int id = m_id;
    model->notice(id, ExitStart);
    model->handle(id, ExitStart, BeforeBase);
    Base::onExitTransitionDidStart();
    model->handle(id, ExitStart, AfterBase);
}

template <class Base> void Probe<Base>::cleanup()
{
    Model* model = m_model;
    const int id = m_id;
    model->notice(id, Cleanup);
    model->handle(id, Cleanup, BeforeBase);
    model->cleanupBase(id, true);
    Base::cleanup();
    model->cleanupBase(id, false);
    model->handle(id, Cleanup, AfterBase);
    model->cleanupOver(id);
}

Listener::Listener(Model* model, int id) : m_model(model), m_id(id)
{
    init();
    setName("model");
    autorelease();
}

void Listener::onEnter()
{
    m_model->heard(m_id, true, false);
}

void Listener::onExit()
{
    m_model->heard(m_id, false, false);
}

} // namespace

RemovalModelRun runRemovalModel(const std::function<int(int)>& choose, int steps)
{
    Model model(choose);
    return model.run(steps);
}

RemovalModelRun runRemovalModelSeed(uint32_t seed, int steps)
{
    std::mt19937 random(seed);
    RemovalModelRun run =
        runRemovalModel([&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }, steps);
    if (!run.failure.empty())
        run.failure = "seed " + std::to_string(seed) + ": " + run.failure;
    return run;
}

} // namespace test
