// The removal rule (see Node.h) where notices change the tree: a seeded random model test, and the cases it
// grew from.
#include "engine/core/RefPtr.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/actions/CallFunc.h"

#include "NodeRemovalModel.h"
#include "SceneFixture.h"
#include "support/LogCapture.h"

#include <cstdlib>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

using engine::ClippingNode;
using engine::Node;
using engine::ProtectedNode;
using engine::RefPtr;
using engine::Sprite;
using engine::SpriteBatchNode;

namespace
{

/// Counts its notices; each hook runs inside the notice, before the node's own work.
template <class Base> class Counted : public Base
{
public:
    void onEnter() override
    {
        ++enters;
        if (onEnterHook)
            onEnterHook();
        Base::onEnter();
    }
    void onExit() override
    {
        ++exits;
        if (onExitHook)
            onExitHook();
        Base::onExit();
    }
    void cleanup() override
    {
        ++cleanups;
        if (onCleanupHook)
            onCleanupHook();
        Base::cleanup();
    }
    ~Counted() override
    {
        if (destroyed)
            *destroyed = true;
    }

    int enters = 0;
    int exits = 0;
    int cleanups = 0;
    bool* destroyed = nullptr;
    std::function<void()> onEnterHook;
    std::function<void()> onExitHook;
    std::function<void()> onCleanupHook;
};

/// A new autoreleased `T`, set up by `init`.
template <class T, class Init> T* created(Init init)
{
    auto* node = new (std::nothrow) T();
    init(node);
    node->autorelease();
    return node;
}

class CountedNode : public Counted<Node>
{
public:
    static CountedNode* create()
    {
        return created<CountedNode>([](CountedNode* n) { n->init(); });
    }
};

class CountedControl : public Counted<ProtectedNode>
{
public:
    static CountedControl* create()
    {
        return created<CountedControl>([](CountedControl* n) { n->init(); });
    }
};

class CountedSprite : public Counted<Sprite>
{
public:
    static CountedSprite* create(engine::Texture2D* texture)
    {
        return created<CountedSprite>([texture](CountedSprite* n) { n->initWithTexture(texture); });
    }
};

class NodeRemovalRuleTest : public test::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        if (HasFatalFailure())
            return;
        scene = runScene();
        texture = RefPtr<engine::Texture2D>::adopt(new (std::nothrow) engine::Texture2D());
    }

    /// Every descendant at its own index, one quad each, and exactly the batch's sprites.
    static void expectBatchWhole(SpriteBatchNode* batch, size_t sprites)
    {
        const auto& descendants = batch->getDescendants();
        ASSERT_EQ(descendants.size(), sprites);
        EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), static_cast<ssize_t>(sprites));
        for (size_t i = 0; i < descendants.size(); ++i)
        {
            EXPECT_EQ(descendants[i]->getAtlasIndex(), static_cast<ssize_t>(i));
            EXPECT_EQ(descendants[i]->getBatchNode(), batch);
        }
    }

    engine::Scene* scene = nullptr;
    RefPtr<engine::Texture2D> texture;
};

// A removal of all empties the atlas before the notices: a sprite that an exit moves out and back meanwhile keeps
// one quad at its own index, and the sort and draw after its end read only live sprites.
TEST_F(NodeRemovalRuleTest, ASpriteAnExitTakesOutAndAddsBackDuringARemovalOfAllKeepsItsQuad)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture.get());
    scene->addChild(batch);
    CountedSprite* one = CountedSprite::create(texture.get());
    bool twoGone = false;
    CountedSprite* two = CountedSprite::create(texture.get());
    two->destroyed = &twoGone;
    batch->addChild(one);
    batch->addChild(two);
    one->onExitHook = [batch, two]()
    {
        two->removeFromParent();
        batch->addChild(two);
    };

    batch->removeAllChildren();

    ASSERT_EQ(batch->getChildrenCount(), 1);
    EXPECT_EQ(batch->getChildren().at(0), two);
    expectBatchWhole(batch, 1);
    EXPECT_EQ(two->exits, 1);
    EXPECT_EQ(two->enters, 2);
    EXPECT_TRUE(two->isRunning());

    // Its last reference goes; the next sort and draw read only live sprites.
    two->removeFromParent();
    frame();
    EXPECT_TRUE(twoGone);
    expectBatchWhole(batch, 0);
    batch->addChild(CountedSprite::create(texture.get()), -1);
    batch->addChild(CountedSprite::create(texture.get()), 1);
    batch->sortAllChildren();
    expectBatchWhole(batch, 2);
}

// A sprite whose enter sorts its batch before the add has given it a quad is passed over by that sort and
// placed by the next one.
TEST_F(NodeRemovalRuleTest, ASpriteWhoseEnterSortsItsBatchIsPlacedByTheNextSort)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture.get());
    scene->addChild(batch);
    CountedSprite* one = CountedSprite::create(texture.get());
    batch->addChild(one, 1);
    CountedSprite* two = CountedSprite::create(texture.get());
    CountedSprite* below = CountedSprite::create(texture.get());
    two->addChild(below);
    two->onEnterHook = [batch]()
    {
        batch->reorderBatch(true);
        batch->sortAllChildren();
    };
    test::LogCapture log;

    batch->addChild(two, -1);
    frame();

    EXPECT_EQ(log.problems(), std::vector<std::string>{});
    expectBatchWhole(batch, 3);
    EXPECT_EQ(batch->getDescendants().at(0), two);
    EXPECT_EQ(batch->getDescendants().at(1), below);
    EXPECT_EQ(batch->getDescendants().at(2), one);
}

// An enter walk goes only to a child still in the list when the walk reaches it: one an earlier sibling's enter
// took out is not entered, or is entered once by the add that moved it under a running node.
TEST_F(NodeRemovalRuleTest, AChildAnEarlierSiblingsEnterTakesOutIsNotEntered)
{
    for (bool moveUnderARunningNode : {false, true})
    {
        SCOPED_TRACE(moveUnderARunningNode ? "moved under a running node" : "removed");
        Node* other = Node::create();
        scene->addChild(other);
        Node* parent = Node::create();
        CountedNode* a = CountedNode::create();
        CountedNode* b = CountedNode::create();
        CountedNode* c = CountedNode::create();
        parent->addChild(a);
        parent->addChild(b);
        parent->addChild(c);
        RefPtr<Node> keepC(c);
        a->onEnterHook = [c, other, moveUnderARunningNode]()
        {
            c->removeFromParent();
            if (moveUnderARunningNode)
                other->addChild(c);
        };

        scene->addChild(parent);

        EXPECT_TRUE(b->isRunning());
        EXPECT_EQ(c->enters, moveUnderARunningNode ? 1 : 0);
        EXPECT_EQ(c->isRunning(), moveUnderARunningNode);
        EXPECT_EQ(c->getParent(), moveUnderARunningNode ? other : nullptr);
        EXPECT_EQ(parent->getChildrenCount(), 2);
    }
}

// A removal's cleanup walk passes over a node a notice cleaned after the removal took it out, in either list.
TEST_F(NodeRemovalRuleTest, AGrandchildANoticeCleanedUpIsCleanedUpOnce)
{
    for (bool isProtected : {false, true})
    {
        SCOPED_TRACE(isProtected ? "protected" : "ordinary");
        CountedControl* parent = CountedControl::create();
        scene->addChild(parent);
        CountedNode* a = CountedNode::create();
        CountedControl* b = CountedControl::create();
        CountedNode* b1 = CountedNode::create();
        CountedNode* b2 = CountedNode::create();
        b->addChild(b1);
        b->addProtectedChild(b2);
        if (isProtected)
        {
            parent->addProtectedChild(a);
            parent->addProtectedChild(b);
        }
        else
        {
            parent->addChild(a);
            parent->addChild(b);
        }
        RefPtr<Node> keepB(b);
        a->onExitHook = [b1, b2]()
        {
            b1->cleanup();
            b2->cleanup();
        };

        if (isProtected)
            parent->removeAllProtectedChildren();
        else
            parent->removeAllChildren();

        EXPECT_EQ(b->cleanups, 1);
        EXPECT_EQ(b1->cleanups, 1);
        EXPECT_EQ(b2->cleanups, 1);
        EXPECT_EQ(a->cleanups, 1);
    }
}

// enumerateChildren holds the node it runs on: a callback that drops its last reference ends the walk safely.
TEST_F(NodeRemovalRuleTest, EnumerationWhoseCallbackDropsTheEnumeratingNodeFinishes)
{
    bool gone = false;
    CountedNode* parent = CountedNode::create();
    parent->destroyed = &gone;
    scene->addChild(parent);
    for (const char* name : {"x", "y", "z"})
    {
        Node* child = Node::create();
        child->setName(name);
        parent->addChild(child);
    }
    frame(); // the pool lets go: the scene holds the node alone

    int calls = 0;
    parent->enumerateChildren(".*",
                              [&calls, parent](Node*)
                              {
                                  ++calls;
                                  if (calls == 1)
                                      parent->removeFromParent();
                                  return false;
                              });

    EXPECT_TRUE(gone);
    EXPECT_EQ(calls, 3); // the walk ends over the children it started with, which it held
}

// A node a cleanup notice takes out (cleaning it) and adds below a node the walk has yet to reach is unclean
// again, and that walk cleans it up a second time.
TEST_F(NodeRemovalRuleTest, ANodeACleanupAddsElsewhereIsCleanedUpAgainByTheWalkThatReachesIt)
{
    Node* parent = Node::create();
    CountedNode* a = CountedNode::create();
    CountedNode* b = CountedNode::create();
    CountedNode* c = CountedNode::create();
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(c);
    RefPtr<Node> keepB(b);
    a->onCleanupHook = [b, c]()
    {
        b->removeFromParent(); // cleaned up here
        c->addChild(b);        // and back in the tree, below a node the walk has yet to reach
    };

    parent->cleanup();

    EXPECT_EQ(a->cleanups, 1);
    EXPECT_EQ(c->cleanups, 1);
    EXPECT_EQ(b->cleanups, 2);
    EXPECT_EQ(b->getParent(), c);
}

// Where no notice changes the tree, isRunning turns as the notices are ordered: a child enters before its parent
// runs, and a node still runs in its own exit callback.
TEST_F(NodeRemovalRuleTest, IsRunningTurnsAtTheEndOfEnterAndAfterThePauseInExit)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    std::string seen;
    const auto note = [&seen](const char* at, const Node* n)
    { seen += std::string(at) + (n->isRunning() ? "1 " : "0 "); };
    parent->setOnEnterCallback([&]() { note("parent-enter:", parent); });
    child->setOnEnterCallback(
        [&]()
        {
            note("child-enter:", child);
            note("its-parent:", parent);
        });
    parent->setOnExitCallback([&]() { note("parent-exit:", parent); });
    child->setOnExitCallback(
        [&]()
        {
            note("child-exit:", child);
            note("its-parent:", parent);
        });

    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    parent->removeFromParent();

    EXPECT_EQ(seen, "parent-enter:0 child-enter:0 its-parent:0 parent-exit:1 child-exit:1 its-parent:0 ");
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(child->isRunning());
}

// Where no notice intervenes, a removal with cleanup cleans the child up even when it was cleaned up already.
TEST_F(NodeRemovalRuleTest, ARemovalWithCleanupCleansUpAChildCleanedUpBefore)
{
    const std::function<void(CountedControl*, CountedNode*)> removals[] = {
        [](CountedControl*, CountedNode* child) { child->removeFromParent(); },
        [](CountedControl* parent, CountedNode*) { parent->removeAllChildren(); },
        [](CountedControl* parent, CountedNode* child) { parent->removeProtectedChild(child); },
        [](CountedControl* parent, CountedNode*) { parent->removeAllProtectedChildren(); },
    };
    for (size_t i = 0; i < std::size(removals); ++i)
    {
        SCOPED_TRACE("removal " + std::to_string(i));
        CountedControl* parent = CountedControl::create();
        scene->addChild(parent);
        CountedNode* child = CountedNode::create();
        if (i < 2)
            parent->addChild(child);
        else
            parent->addProtectedChild(child);

        child->cleanup();
        removals[i](parent, child);

        EXPECT_EQ(child->cleanups, 2);
        EXPECT_EQ(child->getParent(), nullptr);
    }
}

// Where no notice intervenes, a cleanup and a removal with cleanup clean every node below, even nodes cleaned up
// before: an action given since straight through the action manager stops.
TEST_F(NodeRemovalRuleTest, ACleanupReachesEveryNodeBelowEvenOnesCleanedUpBefore)
{
    const std::function<void(CountedControl*, CountedControl*)> cleanups[] = {
        [](CountedControl*, CountedControl* child) { child->cleanup(); },
        [](CountedControl*, CountedControl* child) { child->removeFromParent(); },
        [](CountedControl* parent, CountedControl*) { parent->removeAllChildren(); },
        [](CountedControl* parent, CountedControl*) { parent->cleanup(); },
    };
    engine::ActionManager* actions = director->getActionManager();
    for (size_t i = 0; i < std::size(cleanups); ++i)
    {
        SCOPED_TRACE("cleanup " + std::to_string(i));
        CountedControl* parent = CountedControl::create();
        scene->addChild(parent);
        CountedControl* child = CountedControl::create();
        parent->addChild(child);
        CountedNode* grandchild = CountedNode::create();
        CountedNode* shielded = CountedNode::create();
        child->addChild(grandchild);
        child->addProtectedChild(shielded);
        RefPtr<Node> keep(child);

        child->cleanup();
        int stepped = 0;
        actions->addAction(engine::CallFunc::create([&stepped]() { ++stepped; }), grandchild, false);
        actions->addAction(engine::CallFunc::create([&stepped]() { ++stepped; }), shielded, false);
        cleanups[i](parent, child);
        frame();

        EXPECT_EQ(child->cleanups, 2);
        EXPECT_EQ(grandchild->cleanups, 2);
        EXPECT_EQ(shielded->cleanups, 2);
        EXPECT_EQ(stepped, 0);
        parent->removeFromParent();
    }
}

// An override that takes its node out before its base call meets it already exited (or, in an enter, already
// entered): each removal sends it no second exit, and the node ends out of the tree and not running.
TEST_F(NodeRemovalRuleTest, AnExitOverrideThatTakesItsNodeOutBeforeItsBaseCallGetsOneExit)
{
    // `node` sits in the subtree of a clipping node's stencil, which the clipping node's exit reaches before its
    // base call: the clipping node is an ancestor in the drawn tree.
    struct Removal
    {
        const char* name;
        std::function<void(CountedNode* node, ClippingNode* clip)> takeOut;
    };
    const Removal removals[] = {
        {"removeFromParent", [](CountedNode* node, ClippingNode*) { node->removeFromParent(); }},
        {"its parent's removeAllChildren",
         [](CountedNode* node, ClippingNode*) { node->getParent()->removeAllChildren(); }},
        {"an ancestor's removal", [](CountedNode*, ClippingNode* clip) { clip->removeFromParent(); }},
    };
    for (const Removal& removal : removals)
    {
        SCOPED_TRACE(removal.name);
        Node* parent = Node::create();
        ClippingNode* clip = ClippingNode::create();
        parent->addChild(clip);
        Node* stencil = Node::create();
        clip->setStencil(stencil);
        CountedNode* node = CountedNode::create();
        stencil->addChild(node);
        clip->addChild(Node::create());
        RefPtr<Node> keep(node);
        scene->addChild(parent);
        ASSERT_TRUE(node->isRunning());
        node->onExitHook = [&removal, node, clip]()
        {
            if (node->exits == 1)
                removal.takeOut(node, clip);
        };

        parent->removeFromParent();

        EXPECT_EQ(node->enters, 1);
        EXPECT_EQ(node->exits, 1);
        EXPECT_FALSE(node->isRunning());
        EXPECT_FALSE(clip->isRunning());
    }
}

TEST_F(NodeRemovalRuleTest, AnExitOverrideThatTakesItsNodeOutOfAPlainTreeBeforeItsBaseCallGetsOneExit)
{
    const std::function<void(CountedNode*)> removals[] = {
        [](CountedNode* node) { node->removeFromParent(); },
        [](CountedNode* node) { node->getParent()->removeAllChildren(); },
    };
    for (size_t i = 0; i < std::size(removals); ++i)
    {
        SCOPED_TRACE("removal " + std::to_string(i));
        Node* grandparent = Node::create();
        scene->addChild(grandparent);
        Node* parent = Node::create();
        grandparent->addChild(parent);
        CountedNode* node = CountedNode::create();
        parent->addChild(node);
        CountedNode* below = CountedNode::create();
        node->addChild(below);
        RefPtr<Node> keep(node);
        node->onExitHook = [&removals, i, node]() { removals[i](node); };

        grandparent->removeFromParent();

        EXPECT_EQ(node->exits, 1);
        EXPECT_EQ(below->exits, 1);
        EXPECT_FALSE(node->isRunning());
        EXPECT_FALSE(below->isRunning());
        EXPECT_EQ(node->getParent(), nullptr);
    }
}

// The same for an enter override: the node it takes out before its base call was entered, so the removal exits
// it, and the base call that follows leaves it out and not running.
TEST_F(NodeRemovalRuleTest, AnEnterOverrideThatTakesItsNodeOutBeforeItsBaseCallEndsNotRunning)
{
    const std::function<void(CountedNode*, Node*)> removals[] = {
        [](CountedNode* node, Node*) { node->removeFromParent(); },
        [](CountedNode* node, Node*) { node->getParent()->removeAllChildren(); },
        [](CountedNode*, Node* ancestor) { ancestor->removeFromParent(); },
    };
    for (size_t i = 0; i < std::size(removals); ++i)
    {
        SCOPED_TRACE("removal " + std::to_string(i));
        Node* ancestor = Node::create();
        Node* parent = Node::create();
        ancestor->addChild(parent);
        CountedNode* node = CountedNode::create();
        parent->addChild(node);
        CountedNode* below = CountedNode::create();
        node->addChild(below);
        RefPtr<Node> keep(node);
        node->onEnterHook = [&removals, i, node, ancestor]() { removals[i](node, ancestor); };

        scene->addChild(ancestor);

        EXPECT_EQ(node->enters, 1);
        EXPECT_EQ(node->exits, 1);
        EXPECT_FALSE(node->isRunning());
        EXPECT_EQ(below->enters, 0);
        EXPECT_FALSE(below->isRunning());
    }
}

// A clipping node holds its stencil while it sends it a notice: a stencil whose exit drops it lives to its end.
TEST_F(NodeRemovalRuleTest, AStencilWhoseExitDropsItFromItsClippingNodeFinishesItsExit)
{
    ClippingNode* clip = ClippingNode::create();
    clip->addChild(Node::create());
    bool gone = false;
    CountedNode* stencil = CountedNode::create();
    stencil->destroyed = &gone;
    clip->setStencil(stencil);
    scene->addChild(clip);
    frame(); // the pool lets go: the clipping node holds the stencil alone
    ASSERT_TRUE(stencil->isRunning());
    stencil->onExitHook = [clip]() { clip->setStencil(nullptr); };

    clip->removeFromParent();

    EXPECT_TRUE(gone);
}

// A node added during a cleanup walk below the child of a node a notice cleaned, ahead of the walk, is cleaned by
// it: the add makes every clean node above it unclean again, so the walk does not pass over that node.
TEST_F(NodeRemovalRuleTest, ANodeAddedBelowACleanedNodeAheadOfACleanupWalkIsCleanedUp)
{
    Node* parent = Node::create();
    CountedNode* first = CountedNode::create();
    CountedNode* cleaned = CountedNode::create();
    CountedNode* child = CountedNode::create();
    parent->addChild(first);
    parent->addChild(cleaned);
    cleaned->addChild(child);
    CountedNode* added = CountedNode::create();
    first->onCleanupHook = [cleaned, child, added]()
    {
        cleaned->cleanup(); // cleaned by a notice: the walk would pass over it
        child->addChild(added);
    };

    parent->cleanup();

    EXPECT_EQ(added->cleanups, 1);
    EXPECT_EQ(child->cleanups, 2);
    EXPECT_EQ(cleaned->cleanups, 2);
}

// A walked cleanup whose override, before its base call, has the walk of an ancestor reach the node again stays a
// walked one: the node below, cleaned by that inner walk, is not cleaned again by the outer one.
TEST_F(NodeRemovalRuleTest, AWalkedCleanupReachedAgainBeforeItsBaseCallCleansBelowOnce)
{
    Node* parent = Node::create();
    CountedNode* child = CountedNode::create();
    CountedNode* grandchild = CountedNode::create();
    parent->addChild(child);
    child->addChild(grandchild);
    child->onCleanupHook = [child, parent]()
    {
        if (child->cleanups == 1)
            parent->cleanup();
    };

    parent->cleanup();

    EXPECT_EQ(child->cleanups, 2);
    EXPECT_EQ(grandchild->cleanups, 1);
}

// A few seconds of the model under the sanitizers; MODEL_SEEDS=N runs more. A failure prints its steps.
TEST_F(NodeRemovalRuleTest, RandomGamesKeepTheModel)
{
    int seeds = 1000;
    if (const char* more = std::getenv("MODEL_SEEDS"))
        seeds = std::atoi(more);
    long operations = 0;
    for (int seed = 1; seed <= seeds; ++seed)
    {
        const test::RemovalModelRun run = test::runRemovalModelSeed(static_cast<uint32_t>(seed), 120);
        operations += run.operations;
        ASSERT_EQ(run.failure, "");
    }
    RecordProperty("operations", std::to_string(operations));
}

} // namespace
