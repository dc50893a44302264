/*
 * Exercises the scene-graph Node through gtest cases run on a SceneFixture: child ordering, guards
 * on adding, tag and name lookup, pattern search, the order of lifecycle notices, colour and
 * opacity cascades, transforms, visits and camera masks, and the alias entries. RecordingNode
 * appends "name:notice" to the shared g_log. NodeTest clears that log in SetUp, and takeLog hands
 * it back and empties it, so each assertion sees only what happened since the previous take. Cases
 * that remove a node and then reuse it hold it in a RefPtr across the removal and drop that
 * reference at the end.
 */
#include "engine/scene/Node.h"

#include "engine/core/Mat4.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Camera.h"

#include "SceneFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using engine::Mat4;
using engine::Node;
using engine::Vec2;

namespace
{

// Shared by every RecordingNode, so entries from different nodes interleave in the exact order the
// calls happened, which is what the ordering assertions compare against.
std::vector<std::string> g_log;

// Records lifecycle notices and draws as "name:notice".
class RecordingNode : public Node
{
public:
    // Follows the usual factory shape of new, name, then autorelease. Until a parent adds the node
    // or the current pool is cleared, the pool holds its only reference.
    static RecordingNode* create(const std::string& name)
    {
        auto* node = new RecordingNode();
        node->setName(name);
        node->autorelease();
        return node;
    }
    // Each override logs before its base call. An entry therefore marks when Node dispatched the
    // notice to this node, ahead of anything the base then sends on to the children.
    void onEnter() override
    {
        g_log.push_back(getName() + ":enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        g_log.push_back(getName() + ":finish");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        g_log.push_back(getName() + ":exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override
    {
        g_log.push_back(getName() + ":exit");
        Node::onExit();
    }
    void cleanup() override
    {
        g_log.push_back(getName() + ":cleanup");
        Node::cleanup();
    }
    // The base draw is not called. The flags are kept so a case can read which dirty bits the
    // visit passed down, and onDraw lets a case change the tree in the middle of a visit.
    void draw(engine::Renderer*, const Mat4&, uint32_t flags) override
    {
        g_log.push_back(getName() + ":draw");
        lastFlags = flags;
        if (onDraw)
            onDraw();
    }
    uint32_t lastFlags = 0;
    std::function<void()> onDraw;
};

// Keeps the children's list order, so comparing the result checks the sort as well as which
// children are present.
std::vector<std::string> names(const engine::Vector<Node*>& nodes)
{
    std::vector<std::string> result;
    for (Node* node : nodes)
        result.push_back(node->getName());
    return result;
}

// The point goes through the full 4x4 matrix with z set to 0, and only x and y are kept, which is
// all these 2D cases check.
Vec2 apply(const Mat4& m, float x, float y)
{
    engine::Vec3 p(x, y, 0.0f);
    m.transformPoint(&p);
    return Vec2(p.x, p.y);
}

// A tolerance of 1e-3 absorbs float error from the trigonometry and the matrix products. The "x"
// and "y" tags tell which axis failed.
void expectNodeNear(const Vec2& actual, const Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << "y";
}

class NodeTest : public test::SceneFixture
{
protected:
    void SetUp() override
    {
        // The fixture's own setup runs first, and only then is the log emptied.
        SceneFixture::SetUp();
        g_log.clear();
    }
    std::vector<std::string> takeLog()
    {
        // Swapping leaves g_log empty, so the next takeLog starts from nothing.
        std::vector<std::string> log;
        log.swap(g_log);
        return log;
    }
};

} // namespace

// --- tree -------------------------------------------------------------------

TEST_F(NodeTest, ChildrenSortByLocalZThenOrderOfArrival)
{
    // Children sort by local z ascending, and equal z keeps order of arrival. With a=1, b=-1, c=1
    // and d=0 the order is b, d, a, c, because a arrived before c.
    Node* parent = Node::create();
    for (auto [name, z] : std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", -1}, {"c", 1}, {"d", 0}})
    {
        Node* child = Node::create();
        child->setName(name);
        parent->addChild(child, z);
    }
    parent->sortAllChildren();
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"b", "d", "a", "c"}));

    // Same z again: nothing moves, no new order of arrival.
    Node* a = parent->getChildByName("a");
    // The order of arrival is read before the setter so it can be compared afterwards.
    const int arrival = a->getOrderOfArrival();
    a->setLocalZOrder(1);
    EXPECT_EQ(a->getOrderOfArrival(), arrival);

    // reorderChild with the same z moves it behind its equal-z siblings.
    parent->reorderChild(a, 1);
    parent->sortAllChildren();
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"b", "d", "c", "a"}));

    // With z 5, b has the highest value and moves to the end.
    parent->getChildByName("b")->setLocalZOrder(5);
    parent->sortAllChildren();
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"d", "c", "a", "b"}));
}

TEST_F(NodeTest, AddRefusesNullSelfAncestorsAndParentedChildren)
{
    // Captures warnings so the null-child message can be asserted at the end.
    test::LogCapture log;
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);

    root->addChild(nullptr);
    root->addChild(nullptr, 0, 3);
    root->addChild(nullptr, 0, std::string("x"));
    // Adding a node to itself is refused, just like adding an ancestor or a child that already has
    // a parent. The counts below show that none of these adds changed the tree.
    mid->addChild(mid);
    leaf->addChild(root); // an ancestor: would make a cycle
    root->addChild(leaf); // still the child of mid

    EXPECT_EQ(root->getChildrenCount(), 1);
    EXPECT_EQ(mid->getChildrenCount(), 1);
    EXPECT_EQ(leaf->getChildrenCount(), 0);
    EXPECT_EQ(leaf->getParent(), mid);
    EXPECT_EQ(root->getParent(), nullptr);
    // Only the null case's warning text is checked. The other refusals are checked through the
    // counts and parents above.
    EXPECT_TRUE(log.contains("can't add a null child", engine::LogLevel::Warning));
}

TEST_F(NodeTest, ReorderChildOfAStrangerDoesNothing)
{
    Node* parent = Node::create();
    Node* stranger = Node::create();
    // The stranger's order of arrival is taken before the call so the case can show reorderChild
    // left it untouched.
    const int arrival = stranger->getOrderOfArrival();
    // A node that is not a child keeps z 0 and its order of arrival, and a null node is ignored
    // without effect.
    parent->reorderChild(stranger, 7);
    parent->reorderChild(nullptr, 7);
    EXPECT_EQ(stranger->getLocalZOrder(), 0);
    EXPECT_EQ(stranger->getOrderOfArrival(), arrival);
}

TEST_F(NodeTest, TagAndNameAddsKeepTheOtherIdentity)
{
    Node* parent = Node::create();
    Node* tagged = Node::create();
    tagged->setTag(7);
    // An add by name keeps the tag the node already had.
    parent->addChild(tagged, 0, std::string("named"));
    EXPECT_EQ(tagged->getTag(), 7);
    EXPECT_EQ(parent->getChildByName("named"), tagged);

    Node* named = Node::create();
    named->setName("keep");
    // An add by tag keeps the existing name, and a tag that no child has gives nullptr.
    parent->addChild(named, 0, 9);
    EXPECT_EQ(named->getName(), "keep");
    EXPECT_EQ(parent->getChildByTag(9), named);
    EXPECT_EQ(parent->getChildByTag(42), nullptr);
}

TEST_F(NodeTest, NameLookupNeedsAHashedName)
{
    Node* parent = Node::create();
    Node* viaPlainAdd = Node::create(); // name "" hashed by addChild(child)
    Node* viaTagAdd = Node::create();   // never named
    parent->addChild(viaTagAdd, 0, 1);
    parent->addChild(viaPlainAdd);
    // Only the node added by plain addChild can be found under the empty name. The tag add left
    // its node out of name lookup.
    EXPECT_EQ(parent->getChildByName(""), viaPlainAdd);
    parent->removeChild(viaPlainAdd);
    // Removal takes the name out of lookup as well as out of the list.
    EXPECT_EQ(parent->getChildByName(""), nullptr);
}

TEST_F(NodeTest, EnumerateChildrenPatterns)
{
    // Captures warnings so the invalid-pattern message can be asserted after the loop.
    test::LogCapture log;
    // root - a - b, a - item2, c - item, c - b
    Node* root = Node::create();
    // Each node is added by name, so name lookup and pattern matching can find it.
    auto add = [](Node* parent, const std::string& name)
    {
        Node* child = Node::create();
        parent->addChild(child, 0, name);
        return child;
    };
    Node* a = add(root, "a");
    Node* ab = add(a, "b");
    add(a, "item2");
    Node* c = add(root, "c");
    Node* citem = add(c, "item");
    Node* cb = add(c, "b");

    struct Case
    {
        std::string pattern;
        std::vector<Node*> expected;
    };
    const std::vector<Case> cases = {
        {"a/b", {ab}},      {"//item", {citem}}, // whole-name match: not item2
        {"//item.*", {}},                        // filled below
        {"b/..", {ab, cb}},                      // one level down, under any alphanumeric name
        {"x/b", {}},        {"[unclosed", {}},   // not a regular expression: nothing, no throw
        {"//(", {}},
    };
    // Every pattern runs against root with a callback that never stops the search, so found holds
    // every match in visit order.
    for (const Case& test : cases)
    {
        std::vector<Node*> found;
        root->enumerateChildren(test.pattern,
                                [&](Node* node)
                                {
                                    found.push_back(node);
                                    // Returning false asks the search to continue.
                                    return false;
                                });
        // This pattern matches both item and item2, and only the count is fixed, so the order of
        // the two is not assumed.
        if (test.pattern == "//item.*")
            EXPECT_EQ(found.size(), 2u) << test.pattern;
        else
            EXPECT_EQ(found, test.expected) << test.pattern;
    }

    // The callback stops the search.
    int calls = 0;
    // The callback returns true on its second call, and the search must stop there rather than run
    // on to the later matches.
    root->enumerateChildren("//.*", [&](Node*) { return ++calls == 2; });
    EXPECT_EQ(calls, 2);
    // At least one of the malformed patterns must log this warning, and none of them may throw.
    EXPECT_TRUE(log.contains("is not a valid regular expression", engine::LogLevel::Warning));
}

TEST_F(NodeTest, GetSceneWalksToTheRoot)
{
    engine::Scene* scene = engine::Scene::create();
    Node* child = Node::create();
    Node* grandChild = Node::create();
    scene->addChild(child);
    child->addChild(grandChild);
    // A scene asked for its scene gives nullptr, while a node two levels down gets the scene back
    // by walking up.
    EXPECT_EQ(scene->getScene(), nullptr);
    EXPECT_EQ(grandChild->getScene(), scene);
    Node* loose = Node::create();
    loose->addChild(Node::create());
    // A tree whose root is not a scene gives nullptr.
    EXPECT_EQ(loose->getChildren().at(0)->getScene(), nullptr);
}

TEST_F(NodeTest, DescriptionHasNoClosingBracket)
{
    Node* node = Node::create();
    node->setTag(5);
    // The expected text is the exact string the description produces, with no closing bracket.
    EXPECT_EQ(node->getDescription(), "<Node | Tag = 5");
}

// --- lifecycle ----------------------------------------------------------------

TEST_F(NodeTest, LifecycleOrderOfAddAndRemoveOnRunningNodes)
{
    // runScene comes from the fixture, and the scene it returns is running with its transition
    // finished.
    engine::Scene* scene = runScene();
    auto* parent = RecordingNode::create("p");
    auto* child = RecordingNode::create("c");
    parent->addChild(child);

    scene->addChild(parent); // the scene finished its transition
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"p:enter", "c:enter", "p:finish", "c:finish"}));
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());

    // The RefPtr keeps parent alive through the removal with cleanup below, so it can be added
    // again later.
    engine::RefPtr<RecordingNode> parentRef(parent);
    scene->removeChild(parent, true);
    // The removal with cleanup reaches the parent and then the child at each stage: exit start for
    // both, then exit for both, then cleanup for both.
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"p:exitStart", "c:exitStart", "p:exit", "c:exit", "p:cleanup", "c:cleanup"}));
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(parent->getParent(), nullptr);

    // Inside a transition (enter without finish) only onEnter reaches the child.
    auto* holder = RecordingNode::create("h");
    // Calling onEnter directly makes holder running without a finished transition.
    holder->onEnter();
    takeLog();
    holder->addChild(parent);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"p:enter", "c:enter"}));
    // Exit and remove the children before the reference is dropped, so the nodes are released
    // last.
    holder->onExit();
    holder->removeAllChildren();
    parentRef = nullptr;
}

TEST_F(NodeTest, NodeAddedFromAnExitCallbackDuringRemoveAllStaysAChild)
{
    // During removeAllChildren, a's exit callback adds late to the same parent. late must survive
    // as the only child, and it must be running.
    engine::Scene* scene = runScene();
    auto* parent = RecordingNode::create("p");
    scene->addChild(parent);
    auto* leaving = RecordingNode::create("a");
    auto* late = RecordingNode::create("late");
    parent->addChild(leaving);
    parent->addChild(RecordingNode::create("b"));
    leaving->setOnExitCallback([parent, late] { parent->addChild(late); });
    // lateRef holds late. Clearing the pool then removes the autorelease references, so the
    // reference counts below are exact and the children are held by parent alone.
    engine::RefPtr<RecordingNode> lateRef(late);
    engine::PoolManager::getInstance()->getCurrentPool()->clear();

    parent->removeAllChildren();
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"late"}));
    EXPECT_EQ(late->getParent(), parent);
    EXPECT_TRUE(late->isRunning());
    // Exactly 2 means the removeAll neither released late nor left an extra reference on it.
    EXPECT_EQ(late->getReferenceCount(), 2u) << "held by its parent and this test";
    lateRef = nullptr;
}

TEST_F(NodeTest, RemoveWithoutCleanupKeepsTimersPaused)
{
    engine::Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    // A running node's update is scheduled unpaused.
    node->scheduleUpdate();
    EXPECT_FALSE(director->getScheduler()->isTargetPaused(node));
    engine::RefPtr<Node> nodeRef(node);
    // Removing without cleanup keeps the per-frame entry but pauses it.
    node->removeFromParentAndCleanup(false);
    EXPECT_TRUE(director->getScheduler()->hasPerFrameEntry(node));
    EXPECT_TRUE(director->getScheduler()->isTargetPaused(node));
    // Adding the node back under the running scene resumes the entry.
    scene->addChild(node);
    EXPECT_FALSE(director->getScheduler()->isTargetPaused(node));
    // removeFromParent cleans up by default, which drops the entry altogether.
    node->removeFromParent();
    EXPECT_FALSE(director->getScheduler()->hasPerFrameEntry(node));
    nodeRef = nullptr;
}

// --- colour and opacity -------------------------------------------------------

TEST_F(NodeTest, OpacityCascadesWithTruncation)
{
    // When cascading is on, displayed opacity is own opacity times the parent's displayed opacity
    // divided by 255, truncated.
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64); // 128 x 128 / 255 = 64.25

    Node* grandChild = Node::create();
    child->setCascadeOpacityEnabled(true);
    child->addChild(grandChild);
    // The grandchild's own opacity is 255, so 255 * 64 / 255 gives 64.
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 64);

    // Switching off resets the node's own displayed value and frees the children.
    child->setCascadeOpacityEnabled(false);
    // The child's displayed value falls back to its own 128, and the grandchild's to its own 255.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 255);
}

TEST_F(NodeTest, ColourCascadesPerChannel)
{
    // Each channel is multiplied separately: 128*128/255 = 64, 255*100/255 = 100, 0*200/255 = 0.
    // The node's own colour stays as set.
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setCascadeColorEnabled(true);
    parent->setColor(engine::Color3B(128, 255, 0));
    child->setColor(engine::Color3B(128, 100, 200));
    EXPECT_EQ(child->getDisplayedColor(), engine::Color3B(64, 100, 0));
    EXPECT_EQ(child->getColor(), engine::Color3B(128, 100, 200));

    Node* grandChild = Node::create();
    child->setCascadeColorEnabled(true);
    child->addChild(grandChild);
    // The grandchild's own colour is white, so it takes the child's displayed colour unchanged.
    EXPECT_EQ(grandChild->getDisplayedColor(), engine::Color3B(64, 100, 0));

    // Unlike opacity, the node's own displayed colour stays.
    child->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), engine::Color3B(64, 100, 0));
    EXPECT_EQ(grandChild->getDisplayedColor(), engine::Color3B::WHITE);
}

// --- transforms -----------------------------------------------------------------

TEST_F(NodeTest, NodeToParentTable)
{
    // Each case gives where two corners of the content box land in the parent. The box's minimum x
    // and maximum y must match these corners as well.
    struct Case
    {
        const char* what;
        Vec2 position;
        Vec2 anchor;
        engine::Size size;
        float scale;
        bool ignoreAnchor;
        Vec2 origin;    // where the node's (0, 0) lands in the parent
        Vec2 farCorner; // where (width, height) lands
    };
    // Anchor middle, 20x10 at (100, 50): the anchor (10, 5) sits on the position, so (0, 0) lands
    // at (90, 45). Scale 2 about the anchor at the origin sends (0, 0) to -(10, 5)*2 = (-20, -10).
    // With no anchor, scale 3 sends (20, 10) to (5+60, 6+30).
    const std::vector<Case> cases = {
        {"anchor middle", {100, 50}, {0.5f, 0.5f}, {20, 10}, 1, false, {90, 45}, {110, 55}},
        {"ignore anchor", {100, 50}, {0.5f, 0.5f}, {20, 10}, 1, true, {100, 50}, {120, 60}},
        {"scale about anchor", {0, 0}, {0.5f, 0.5f}, {20, 10}, 2, false, {-20, -10}, {20, 10}},
        {"no anchor", {5, 6}, {0, 0}, {20, 10}, 3, false, {5, 6}, {65, 36}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setScale(c.scale);
        // The ignore flag is set after the position, and the expected corners show it still takes
        // effect.
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectNodeNear(apply(node->getNodeToParentTransform(), 0, 0), c.origin);
        expectNodeNear(apply(node->getNodeToParentTransform(), c.size.width, c.size.height), c.farCorner);
        // A node with no parent has a world transform equal to its node-to-parent transform.
        expectNodeNear(node->convertToWorldSpace(Vec2(0, 0)), c.origin);
        const engine::Rect box = node->getBoundingBox();
        EXPECT_NEAR(box.getMinX(), std::min(c.origin.x, c.farCorner.x), 1e-3f);
        EXPECT_NEAR(box.getMaxY(), std::max(c.origin.y, c.farCorner.y), 1e-3f);
    }
}

TEST_F(NodeTest, RotationIsClockwiseAndSkewRotationKeepsTheQuaternion)
{
    Node* node = Node::create();
    // Positive degrees turn clockwise, so (1, 0) goes to (0, -1) and (0, 1) goes to (1, 0).
    node->setRotation(90);
    // The node's x axis lands on the parent's negative y axis.
    expectNodeNear(apply(node->getNodeToParentTransform(), 1, 0), Vec2(0, -1));
    expectNodeNear(apply(node->getNodeToParentTransform(), 0, 1), Vec2(1, 0));

    Node* skewed = Node::create();
    skewed->setRotationSkewX(30);
    // Rotation-skew leaves the node's quaternion at identity. Only setRotation and the quaternion
    // paths change it.
    EXPECT_EQ(skewed->getRotationQuat(), engine::Quaternion::IDENTITY);
    // Rotation-skew X leans the y axis clockwise by 30 degrees; the x axis stays.
    const Mat4& m = skewed->getNodeToParentTransform();
    expectNodeNear(apply(m, 1, 0), Vec2(1, 0));
    expectNodeNear(apply(m, 0, 1), Vec2(std::sin(0.5235988f), std::cos(0.5235988f)));
}

TEST_F(NodeTest, SkewShearsAboutTheAnchor)
{
    Node* node = Node::create();
    // x' = x + tan(45) * y, so (0, 10) moves to (10, 10) while (10, 0), which has y = 0, stays.
    node->setContentSize(engine::Size(10, 10));
    node->setSkewX(45);
    // tan(45) = 1: y feeds x.
    expectNodeNear(apply(node->getNodeToParentTransform(), 0, 10), Vec2(10, 10));
    expectNodeNear(apply(node->getNodeToParentTransform(), 10, 0), Vec2(10, 0));
}

TEST_F(NodeTest, QuaternionAndAnglesConvertBothWays)
{
    Node* node = Node::create();
    // A 30-degree turn about x goes into a quaternion and is read back from another node as Euler
    // angles, checked to within 1e-3.
    node->setRotation3D(engine::Vec3(30, 0, 0));
    Node* viaQuat = Node::create();
    viaQuat->setRotationQuat(node->getRotationQuat());
    EXPECT_NEAR(viaQuat->getRotation3D().x, 30, 1e-3f);
    EXPECT_NEAR(viaQuat->getRotation3D().y, 0, 1e-3f);

    // A quaternion turning about z by -90 degrees (mathematical) is a clockwise 90.
    Node* fromQuat = Node::create();
    // An angle of -pi/2 about +z is counter-clockwise-negative, which is 90 in the node's
    // clockwise convention.
    fromQuat->setRotationQuat(engine::Quaternion(engine::Vec3(0, 0, 1), -1.5707964f));
    EXPECT_NEAR(fromQuat->getRotation(), 90, 1e-3f);
    expectNodeNear(apply(fromQuat->getNodeToParentTransform(), 1, 0), Vec2(0, -1));
}

TEST_F(NodeTest, ParentChainsAndPointConversions)
{
    Node* root = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);
    root->setPosition(10, 0);
    parent->setPosition(100, 100);
    parent->setScale(2);
    child->setPosition(5, 5);
    child->setRotation(90);

    // Child (1, 0) rotates clockwise to (0, -1), moves by (5, 5) to (5, 4), is scaled by 2 to (10,
    // 8), moves by (100, 100) to (110, 108), and moves by root's (10, 0) to (120, 108).
    expectNodeNear(child->convertToWorldSpace(Vec2(1, 0)), Vec2(120, 108));
    expectNodeNear(child->convertToNodeSpace(Vec2(120, 108)), Vec2(1, 0));
    // The chain stops below the given ancestor, so root's offset is left out: (110, 108).
    expectNodeNear(apply(child->getNodeToParentTransform(root), 1, 0), Vec2(110, 108));
    const engine::AffineTransform affine = child->getNodeToWorldAffineTransform();
    expectNodeNear(engine::PointApplyAffineTransform(Vec2(1, 0), affine), Vec2(120, 108));
    const engine::AffineTransform inverse = child->getWorldToNodeAffineTransform();
    expectNodeNear(engine::PointApplyAffineTransform(Vec2(120, 108), inverse), Vec2(1, 0));
    // Going back through the parent, (102, 104) minus (100, 100) is (2, 4), and halving for scale
    // 2 gives (1, 2).
    expectNodeNear(apply(parent->getParentToNodeTransform(), 102, 104), Vec2(1, 2));
}

TEST_F(NodeTest, SetNodeToParentTransformRefreshesTheInverse)
{
    Node* node = Node::create();
    node->setPosition(10, 0);
    expectNodeNear(apply(node->getParentToNodeTransform(), 10, 0), Vec2(0, 0));
    Mat4 moved;
    Mat4::createTranslation(0, 20, 0, &moved);
    // Setting the transform directly must update the cached inverse too. Otherwise (0, 20) would
    // still map by the old (10, 0) offset.
    node->setNodeToParentTransform(moved);
    expectNodeNear(apply(node->getParentToNodeTransform(), 0, 20), Vec2(0, 0));
}

TEST_F(NodeTest, VisitConsumesDirtyFlagsAndDrawsInZOrder)
{
    auto* parent = RecordingNode::create("p");
    auto* behind = RecordingNode::create("behind");
    auto* front = RecordingNode::create("front");
    // front has z 0 and behind has z -1. Negative z is drawn before the parent and the rest after
    // it.
    parent->addChild(front, 0);
    parent->addChild(behind, -1);
    parent->setPosition(10, 20);

    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"behind:draw", "p:draw", "front:draw"}));
    // A first visit passes both transform and content-size dirty, since neither had been computed
    // yet.
    EXPECT_EQ(parent->lastFlags, Node::FLAGS_TRANSFORM_DIRTY | Node::FLAGS_CONTENT_SIZE_DIRTY);
    // The parent's position reaches the child's model-view, so the child's origin lands at (10,
    // 20).
    expectNodeNear(apply(front->getModelViewTransform(), 0, 0), Vec2(10, 20));

    // Nothing changed: the flags are consumed.
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    takeLog();
    // Flags are cleared once a visit has used them, for both the node and its child.
    EXPECT_EQ(parent->lastFlags, 0u);
    EXPECT_EQ(front->lastFlags, 0u);

    // A change of the parent reaches the children as a flag.
    parent->setPositionX(30);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    takeLog();
    // Only the parent moved, yet the child gets the transform flag passed down from the parent's
    // visit.
    EXPECT_EQ(front->lastFlags, Node::FLAGS_TRANSFORM_DIRTY);
    expectNodeNear(apply(front->getModelViewTransform(), 0, 0), Vec2(30, 20));

    // Hidden: nothing of the subtree draws; shown again, the node is dirty.
    parent->setVisible(false);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_TRUE(takeLog().empty());
    parent->setVisible(true);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    takeLog();
    // After a hidden period, being shown again marks the transform dirty, even though the position
    // did not change.
    EXPECT_EQ(parent->lastFlags, Node::FLAGS_TRANSFORM_DIRTY);
    // The visit leaves the Director's model-view stack as it found it.
    EXPECT_EQ(director->getMatrix(engine::MatrixStackType::MODELVIEW), Mat4::IDENTITY);
}

TEST_F(NodeTest, ADrawThatRemovesLaterSiblingsEndsTheWalkSafely)
{
    auto* parent = RecordingNode::create("p");
    auto* first = RecordingNode::create("first");
    parent->addChild(first);
    parent->addChild(RecordingNode::create("second"));
    parent->addChild(RecordingNode::create("third"));
    // parentRef keeps parent alive after the pool clear below, which removes the autorelease
    // references.
    engine::RefPtr<RecordingNode> parentRef(parent);
    // The children are held by their parent alone.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    // The hook fires during first's draw, in the middle of the parent's walk over its children. It
    // clears itself so it runs only once.
    first->onDraw = [parent, first]
    {
        parent->removeChildByName("second");
        parent->removeChildByName("third");
        first->onDraw = nullptr;
    };

    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // Neither removed sibling is drawn. Each gets its cleanup when it is removed, and the walk
    // ends after first.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"p:draw", "first:draw", "second:cleanup", "third:cleanup"}));
    EXPECT_EQ(parent->getChildrenCount(), 1);
    parentRef = nullptr;
}

TEST_F(NodeTest, NormalizedPositionFollowsTheParentSize)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setContentSize(engine::Size(200, 100));
    child->setNormalizedPosition(Vec2(0.5f, 0.25f));
    // The normalized position turns into points during the visit: 0.5*200 = 100 and 0.25*100 = 25.
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(100, 25));
    parent->setContentSize(engine::Size(400, 100));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // Widening the parent to 400 moves the child to 200 on the next visit.
    EXPECT_EQ(child->getPosition(), Vec2(200, 25));

    // A root with a normalized position has nothing to measure against.
    Node* root = Node::create();
    root->setNormalizedPosition(Vec2(0.5f, 0.5f));
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(root->getPosition(), Vec2(0, 0));
}

TEST_F(NodeTest, CameraMaskSkipsOnlyTheNodesOwnDraw)
{
    engine::Camera* camera = engine::Camera::create();
    // The camera's flag is 2. A node draws only when its mask shares that bit.
    camera->setCameraFlag(2);
    auto* parent = RecordingNode::create("p");
    auto* child = RecordingNode::create("c");
    parent->addChild(child);
    parent->setCameraMask(1, false);
    child->setCameraMask(2, false);

    engine::Camera::setVisitingCamera(camera);
    // The camera being visited is set only for this visit and cleared straight after.
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    engine::Camera::setVisitingCamera(nullptr);
    // The parent's mask 1 skips only its own draw. The walk still reaches the child, whose mask 2
    // matches.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"c:draw"}));

    // With true, the mask reaches the children as well.
    parent->setCameraMask(3, true);
    EXPECT_EQ(child->getCameraMask(), 3);
}

TEST_F(NodeTest, SetterEdgeCases)
{
    Node* node = Node::create();
    // Two-argument setScale leaves z alone, while the one-argument form sets z too. That gives z 2
    // here and z 1 after the reset.
    node->setScale(2, 2);
    node->setScale(2);
    EXPECT_EQ(node->getScaleZ(), 2);
    node->setScaleZ(1);
    node->setScale(2, 2);
    EXPECT_EQ(node->getScaleZ(), 1);

    // A hidden node is not drawn; shown again, its next draw recomputes the transform.
    auto* recorder = RecordingNode::create("r");
    // A first visit computes the transform, so the flag is set. The second visit finds nothing
    // changed.
    recorder->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_NE(recorder->lastFlags & Node::FLAGS_TRANSFORM_DIRTY, 0u);
    recorder->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(recorder->lastFlags & Node::FLAGS_TRANSFORM_DIRTY, 0u);
    recorder->setVisible(false);
    takeLog();
    recorder->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_TRUE(takeLog().empty());
    recorder->setVisible(true);
    recorder->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"r:draw"}));
    EXPECT_NE(recorder->lastFlags & Node::FLAGS_TRANSFORM_DIRTY, 0u);
}

// --- alias entries ----------------------------------------------------------

namespace
{

// Overrides each operation that has an alias entry and records the call, so
// the alias is seen to reach the override.
class AliasProbe : public Node
{
public:
    using Node::getNodeToParentAffineTransform;
    static AliasProbe* create()
    {
        auto* node = new AliasProbe();
        node->autorelease();
        return node;
    }
    void setLocalZOrder(int) override { calls.push_back("setLocalZOrder"); }
    // The comma operator records the call and then returns a fixed 0.
    int getLocalZOrder() const override { return calls.push_back("getLocalZOrder"), 0; }
    void setPositionZ(float) override { calls.push_back("setPositionZ"); }
    float getPositionZ() const override { return calls.push_back("getPositionZ"), 0.0f; }
    void setRotationSkewX(float) override { calls.push_back("setRotationSkewX"); }
    float getRotationSkewX() const override { return calls.push_back("getRotationSkewX"), 0.0f; }
    void setRotationSkewY(float) override { calls.push_back("setRotationSkewY"); }
    float getRotationSkewY() const override { return calls.push_back("getRotationSkewY"), 0.0f; }
    engine::Rect getBoundingBox() const override { return calls.push_back("getBoundingBox"), engine::Rect(); }
    engine::AffineTransform getNodeToParentAffineTransform() const override
    {
        return calls.push_back("getNodeToParentAffineTransform"), engine::AffineTransform();
    }
    engine::AffineTransform getParentToNodeAffineTransform() const override
    {
        return calls.push_back("getParentToNodeAffineTransform"), engine::AffineTransform();
    }
    engine::AffineTransform getNodeToWorldAffineTransform() const override
    {
        return calls.push_back("getNodeToWorldAffineTransform"), engine::AffineTransform();
    }
    engine::AffineTransform getWorldToNodeAffineTransform() const override
    {
        return calls.push_back("getWorldToNodeAffineTransform"), engine::AffineTransform();
    }
    // Mutable so the const getters can record into it.
    mutable std::vector<std::string> calls;
};

} // namespace

TEST_F(NodeTest, AliasEntriesCallTheNamedOperation)
{
    AliasProbe* probe = AliasProbe::create();
    // Each lambda calls one alias, paired with the name of the override it must reach.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[probe] { probe->setLocalZOrderAlias(1); }, "setLocalZOrder"},
        {[probe] { probe->getLocalZOrderAlias(); }, "getLocalZOrder"},
        {[probe] { probe->setPositionZAlias(1); }, "setPositionZ"},
        {[probe] { probe->getPositionZAlias(); }, "getPositionZ"},
        {[probe] { probe->setRotationSkewXAlias(1); }, "setRotationSkewX"},
        {[probe] { probe->getRotationSkewXAlias(); }, "getRotationSkewX"},
        {[probe] { probe->setRotationSkewYAlias(1); }, "setRotationSkewY"},
        {[probe] { probe->getRotationSkewYAlias(); }, "getRotationSkewY"},
        {[probe] { probe->getBoundingBoxAlias(); }, "getBoundingBox"},
        {[probe] { probe->getNodeToParentAffineTransformAlias(); }, "getNodeToParentAffineTransform"},
        {[probe] { probe->getParentToNodeAffineTransformAlias(); }, "getParentToNodeAffineTransform"},
        {[probe] { probe->getNodeToWorldAffineTransformAlias(); }, "getNodeToWorldAffineTransform"},
        {[probe] { probe->getWorldToNodeAffineTransformAlias(); }, "getWorldToNodeAffineTransform"},
    };
    for (const auto& [call, expected] : cases)
    {
        probe->calls.clear();
        call();
        // An exact one-element list means the alias reached the named override once and called
        // nothing else.
        EXPECT_EQ(probe->calls, std::vector<std::string>{expected});
    }

    // On a plain node the aliases give what the operations give.
    Node* node = Node::create();
    // Without overrides, each alias setter stores what the plain getter and alias getter then read
    // back.
    node->setLocalZOrderAlias(4);
    node->setPositionZAlias(2);
    node->setRotationSkewXAlias(10);
    node->setRotationSkewYAlias(20);
    EXPECT_EQ(node->getLocalZOrderAlias(), 4);
    EXPECT_FLOAT_EQ(node->getPositionZAlias(), 2.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewXAlias(), 10.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewYAlias(), 20.0f);
}
