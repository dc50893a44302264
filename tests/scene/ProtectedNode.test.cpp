#include "engine/scene/ProtectedNode.h"

#include "engine/core/Scheduler.h"
#include "engine/scene/actions/RotateBy.h"

#include "SceneFixture.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

using engine::Node;
using engine::ProtectedNode;

namespace
{

/// A node that records its name when it is drawn (then runs `onDraw`) or notified.
class ProtectedProbe : public Node
{
public:
    static ProtectedProbe* create(const std::string& name, std::vector<std::string>* log)
    {
        auto* probe = new (std::nothrow) ProtectedProbe();
        probe->init();
        probe->setName(name);
        probe->m_log = log;
        probe->autorelease();
        return probe;
    }
    void draw(engine::Renderer*, const engine::Mat4&, uint32_t) override
    {
        m_log->push_back(getName());
        if (onDraw)
            onDraw();
    }
    void onEnter() override
    {
        m_log->push_back(getName() + ".enter");
        Node::onEnter();
    }

    std::function<void()> onDraw;

private:
    std::vector<std::string>* m_log = nullptr;
};

/// A protected node that records its own drawing.
class Control : public ProtectedNode
{
public:
    static Control* create(std::vector<std::string>* log)
    {
        auto* control = new (std::nothrow) Control();
        control->init();
        control->m_log = log;
        control->autorelease();
        return control;
    }
    void draw(engine::Renderer*, const engine::Mat4&, uint32_t) override { m_log->push_back("self"); }

private:
    std::vector<std::string>* m_log = nullptr;
};

class ProtectedNodeTest : public test::SceneFixture
{
protected:
    std::vector<std::string> log;
};

TEST_F(ProtectedNodeTest, ChildrenDrawInterleavedBySignOfZ)
{
    Control* control = Control::create(&log);
    control->addChild(ProtectedProbe::create("ordinary+1", &log), 1);
    control->addProtectedChild(ProtectedProbe::create("protected+0", &log), 0);
    control->addChild(ProtectedProbe::create("ordinary-1", &log), -1);
    control->addProtectedChild(ProtectedProbe::create("protected-1", &log), -1);
    control->addChild(ProtectedProbe::create("ordinary+0", &log), 0);
    control->addProtectedChild(ProtectedProbe::create("protected-2", &log), -2);

    control->visit(director->getRenderer(), engine::Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"ordinary-1", "protected-2", "protected-1", "self", "protected+0",
                                             "ordinary+0", "ordinary+1"}));
}

TEST_F(ProtectedNodeTest, ChildDrawThatRemovesSiblingsSkipsThemSafely)
{
    // Each case: the z of the meddling child, whether it is protected, and what its draw takes away. Every other
    // child's only holder is the control's list when the visit starts.
    enum class Removes
    {
        ProtectedSiblingThenAllProtected,
        AllOrdinary,
        AllOfBoth,
    };
    struct Case
    {
        int z;
        bool isProtected;
        Removes removes;
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {-1,
         true,
         Removes::ProtectedSiblingThenAllProtected,
         {"ordinary-2", "protected-3", "meddler", "self", "ordinary+2"}},
        {1,
         true,
         Removes::ProtectedSiblingThenAllProtected,
         {"ordinary-2", "protected-3", "self", "meddler", "ordinary+2"}},
        {-1, true, Removes::AllOrdinary, {"ordinary-2", "protected-3", "meddler", "self", "protected+3"}},
        {-1, false, Removes::AllOfBoth, {"ordinary-2", "meddler", "self"}},
        {-1, false, Removes::ProtectedSiblingThenAllProtected, {"ordinary-2", "meddler", "self", "ordinary+2"}},
    };
    for (const Case& c : cases)
    {
        log.clear();
        engine::RefPtr<Control> control(Control::create(&log));
        ProtectedProbe* meddler = ProtectedProbe::create("meddler", &log);
        ProtectedProbe* protectedLow = ProtectedProbe::create("protected-3", &log);
        ProtectedProbe* protectedHigh = ProtectedProbe::create("protected+3", &log);
        ProtectedNode* owner = control.get();
        meddler->onDraw = [owner, protectedHigh, removes = c.removes]()
        {
            switch (removes)
            {
            case Removes::ProtectedSiblingThenAllProtected:
                owner->removeProtectedChild(protectedHigh, true);
                owner->removeAllProtectedChildren();
                break;
            case Removes::AllOrdinary:
                owner->removeAllChildren();
                break;
            case Removes::AllOfBoth:
                owner->removeAllChildren();
                owner->removeAllProtectedChildren();
                break;
            }
        };
        control->addChild(ProtectedProbe::create("ordinary-2", &log), -2);
        control->addChild(ProtectedProbe::create("ordinary+2", &log), 2);
        control->addProtectedChild(protectedLow, -3);
        control->addProtectedChild(protectedHigh, 3);
        if (c.isProtected)
            control->addProtectedChild(meddler, c.z);
        else
            control->addChild(meddler, c.z);
        frame(); // drains the pool: the lists hold the only references

        control->visit(director->getRenderer(), engine::Mat4::IDENTITY, 0);
        EXPECT_EQ(log, c.drawn) << "meddler z " << c.z << (c.isProtected ? " protected" : " ordinary");
    }
}

TEST_F(ProtectedNodeTest, RemovingAllKeepsWhatANoticeAddedAndTakesOutWhatItRemoved)
{
    engine::Scene* scene = runScene();
    auto* node = ProtectedNode::create();
    scene->addChild(node);
    Node* first = Node::create();
    Node* second = Node::create();
    engine::RefPtr<Node> late(Node::create());
    int secondExits = 0;
    // The first one's exit takes the second out and puts a new part in.
    first->setOnExitCallback(
        [node, second, late = late.get()]()
        {
            node->removeProtectedChild(second, true);
            node->addProtectedChild(late);
        });
    second->setOnExitCallback([&secondExits]() { ++secondExits; });
    node->addProtectedChild(first, -1);
    node->addProtectedChild(second, 1);

    node->removeAllProtectedChildren();
    EXPECT_EQ(secondExits, 1) << "taken out once";
    EXPECT_EQ(node->getProtectedChildren().size(), 1u);
    EXPECT_TRUE(node->getProtectedChildren().contains(late.get())) << "the new part stays";
    EXPECT_EQ(late->getParent(), node);
    EXPECT_TRUE(late->isRunning());

    node->removeFromParent();
    frame(); // the node goes; the part it kept must not point back at it
    EXPECT_EQ(late->getParent(), nullptr);
}

// A removal of all children meets a child that an earlier child's exit already moved, to another node or to the
// node's other list: the child stays where it went, whole (parent, running, drawn, its update still scheduled).
TEST_F(ProtectedNodeTest, AChildMovedByANoticeDuringARemovalOfAllStaysWhereItWent)
{
    enum class List
    {
        Ordinary,
        Protected,
    };
    struct Case
    {
        const char* name;
        List from;     // the list emptied, which holds both children
        bool sameNode; // moved into this node's other list rather than into another node
        List to;       // the list it goes into
    };
    const Case cases[] = {
        {"ordinary to another node", List::Ordinary, false, List::Ordinary},
        {"ordinary to this node's protected", List::Ordinary, true, List::Protected},
        {"protected to this node's ordinary", List::Protected, true, List::Ordinary},
        {"protected to another node's protected", List::Protected, false, List::Protected},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine::Scene* scene = runScene();
        auto* node = ProtectedNode::create();
        auto* other = ProtectedNode::create();
        scene->addChild(node);
        scene->addChild(other);
        ProtectedNode* destination = c.sameNode ? node : other;
        engine::RefPtr<ProtectedProbe> firstRef(ProtectedProbe::create("first", &log));
        engine::RefPtr<ProtectedProbe> movedRef(ProtectedProbe::create("moved", &log));
        ProtectedProbe* first = firstRef.get();
        ProtectedProbe* moved = movedRef.get();
        const auto add = [](ProtectedNode* parent, List list, Node* child)
        {
            if (list == List::Protected)
                parent->addProtectedChild(child);
            else
                parent->addChild(child);
        };
        add(node, c.from, first);
        add(node, c.from, moved);
        moved->scheduleUpdate();
        first->setOnExitCallback(
            [&, node, moved, destination]()
            {
                engine::RefPtr<Node> keep(moved);
                if (c.from == List::Protected)
                    node->removeProtectedChild(moved, true);
                else
                    node->removeChild(moved, true);
                add(destination, c.to, moved);
                moved->scheduleUpdate(); // the cleanup above ended the old one
            });
        frame();

        if (c.from == List::Protected)
            node->removeAllProtectedChildren();
        else
            node->removeAllChildren();
        EXPECT_EQ(moved->getParent(), destination);
        EXPECT_TRUE(moved->isRunning());
        const engine::Vector<Node*>& list =
            c.to == List::Protected ? destination->getProtectedChildren() : destination->getChildren();
        EXPECT_EQ(std::count(list.begin(), list.end(), moved), 1);
        EXPECT_FALSE(node->getChildren().contains(first));
        EXPECT_FALSE(node->getProtectedChildren().contains(first));
        EXPECT_EQ(first->getParent(), nullptr);
        engine::Scheduler* scheduler = director->getScheduler();
        EXPECT_TRUE(scheduler->hasPerFrameEntry(moved));
        EXPECT_FALSE(scheduler->isTargetPaused(moved));
        log.clear();
        frame();
        EXPECT_EQ(std::count(log.begin(), log.end(), "moved"), 1) << "drawn once";
    }
}

TEST_F(ProtectedNodeTest, ProtectedChildrenStayOutOfTheOrdinaryList)
{
    auto* node = ProtectedNode::create();
    ProtectedProbe* part = ProtectedProbe::create("part", &log);
    node->addProtectedChild(part, 0, 7);
    node->addChild(Node::create());

    EXPECT_EQ(part->getParent(), node);
    EXPECT_EQ(part->getTag(), 7);
    EXPECT_EQ(node->getProtectedChildByTag(7), part);
    EXPECT_EQ(node->getChildByTag(7), nullptr);
    EXPECT_EQ(node->getChildrenCount(), 1);

    node->removeAllChildren();
    EXPECT_EQ(node->getChildrenCount(), 0);
    EXPECT_EQ(node->getProtectedChildByTag(7), part);
    EXPECT_EQ(part->getParent(), node);

    node->removeProtectedChildByTag(7);
    EXPECT_EQ(node->getProtectedChildByTag(7), nullptr);
}

TEST_F(ProtectedNodeTest, RunningNodeEntersAddedChildAndCleansRemovedOne)
{
    engine::Scene* scene = runScene();
    auto* node = ProtectedNode::create();
    scene->addChild(node);
    ProtectedProbe* part = ProtectedProbe::create("part", &log);
    engine::RefPtr<ProtectedProbe> partRef(part);
    node->addProtectedChild(part);
    EXPECT_EQ(log, (std::vector<std::string>{"part.enter"}));
    EXPECT_TRUE(part->isRunning());

    part->runAction(engine::RotateBy::create(1.0f, 90.0f));
    node->removeProtectedChild(part, true);
    EXPECT_FALSE(part->isRunning());
    EXPECT_EQ(part->getParent(), nullptr);
    frame();
    EXPECT_EQ(part->getRotation(), 0.0f) << "cleanup stops the part's actions";
    partRef = nullptr;
}

TEST_F(ProtectedNodeTest, OpacityReachesProtectedChildrenWithoutCascade)
{
    auto* node = ProtectedNode::create();
    auto* part = Node::create();
    auto* child = Node::create();
    node->addProtectedChild(part);
    node->addChild(child);
    ASSERT_FALSE(node->isCascadeOpacityEnabled());

    node->setOpacity(100);
    EXPECT_EQ(part->getDisplayedOpacity(), 100);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);

    node->setColor(engine::Color3B(255, 0, 0));
    EXPECT_EQ(part->getDisplayedColor(), engine::Color3B(255, 0, 0));
    EXPECT_EQ(child->getDisplayedColor(), engine::Color3B::WHITE);

    node->setCameraMask(4, true);
    EXPECT_EQ(part->getCameraMask(), 4);
    EXPECT_EQ(child->getCameraMask(), 4);
}

TEST_F(ProtectedNodeTest, RefusesTheChildrenAddChildRefuses)
{
    auto* node = ProtectedNode::create();
    auto* owned = Node::create();
    Node::create()->addChild(owned);
    auto* parent = Node::create();
    parent->addChild(node);

    test::LogCapture capture;
    node->addProtectedChild(nullptr);
    node->addProtectedChild(owned);
    node->addProtectedChild(node);
    node->addProtectedChild(parent);
    EXPECT_EQ(capture.count("can't add"), 4u);
    EXPECT_TRUE(node->getProtectedChildren().empty());
}

TEST_F(ProtectedNodeTest, DestroyedNodeUnlinksSurvivingProtectedChildren)
{
    auto* part = Node::create();
    engine::RefPtr<engine::Node> partRef(part);
    auto* node = ProtectedNode::create();
    node->addProtectedChild(part);
    EXPECT_EQ(part->getParent(), node);
    frame(); // drains the pool, which held the node's only reference
    EXPECT_EQ(part->getParent(), nullptr);
    partRef = nullptr;
}

/// A node that counts its exit notices and cleanups; `onCleanup` runs inside its cleanup.
class Leaver : public Node
{
public:
    static Leaver* create(const std::string& name)
    {
        auto* leaver = new (std::nothrow) Leaver();
        leaver->init();
        leaver->setName(name);
        leaver->autorelease();
        return leaver;
    }
    void onExitTransitionDidStart() override
    {
        ++exitStarts;
        Node::onExitTransitionDidStart();
    }
    void onExit() override
    {
        ++exits;
        Node::onExit();
    }
    void cleanup() override
    {
        ++cleanups;
        if (onCleanup)
            onCleanup();
        Node::cleanup();
    }

    int exitStarts = 0;
    int exits = 0;
    int cleanups = 0;
    std::function<void()> onCleanup;
};

// A removal asked for again, from the notices of the child being removed, of the very child or of others: each
// child gets one exit and one cleanup, leaves both lists once and ends unlinked; the others stay whole.
enum class Removal
{
    All,             // of the whole list
    First,           // of "a", through its parent
    FirstByItself,   // "a" removes itself from its parent
    FirstNoCleanup,  // of "a", through its parent, without cleanup
    Second,          // of "b", through its parent
    SecondByItself,  // "b" removes itself from its parent
    SecondThenFirst, // of "b", whose own removal then takes out "a"
};

struct ReentrantCase
{
    const char* name;
    bool isProtected;    // the three children are protected ones
    Removal outer;       // what the test asks for
    Removal fromANotice; // what a's notice asks for meanwhile
    bool fromCleanup;    // that notice is a's cleanup rather than its exit
    const char* removed; // the children that end up removed
    int cleanupsOfA = 1;
};

const ReentrantCase kReentrantCases[] = {
    {"AllThenAll", false, Removal::All, Removal::All, false, "abc"},
    {"AllThenItself", false, Removal::All, Removal::First, false, "abc"},
    {"AllThenItselfByItself", false, Removal::All, Removal::FirstByItself, false, "abc"},
    {"AllThenSibling", false, Removal::All, Removal::Second, false, "abc"},
    {"AllThenSiblingByItself", false, Removal::All, Removal::SecondByItself, false, "abc"},
    {"ChildThenAll", false, Removal::First, Removal::All, false, "abc"},
    {"ChildThenItself", false, Removal::First, Removal::First, false, "a"},
    {"ChildThenItselfByItself", false, Removal::First, Removal::FirstByItself, false, "a"},
    {"ChildThenSiblingThatTakesItBack", false, Removal::First, Removal::SecondThenFirst, false, "ab"},
    {"FromParentThenAll", false, Removal::FirstByItself, Removal::All, false, "abc"},
    {"FromParentThenFromParent", false, Removal::FirstByItself, Removal::FirstByItself, false, "a"},
    {"ChildThenItselfFromCleanup", false, Removal::First, Removal::FirstByItself, true, "a"},
    {"AllThenAllFromCleanup", false, Removal::All, Removal::All, true, "abc"},
    {"ChildWithoutCleanupThenItselfWithCleanup", false, Removal::FirstNoCleanup, Removal::FirstByItself, false, "a", 0},
    {"ProtectedAllThenAll", true, Removal::All, Removal::All, false, "abc"},
    {"ProtectedAllThenItself", true, Removal::All, Removal::First, false, "abc"},
    {"ProtectedAllThenSibling", true, Removal::All, Removal::Second, false, "abc"},
    {"ProtectedChildThenAll", true, Removal::First, Removal::All, false, "abc"},
    {"ProtectedChildThenItself", true, Removal::First, Removal::First, false, "a"},
    {"ProtectedChildThenSiblingThatTakesItBack", true, Removal::First, Removal::SecondThenFirst, false, "ab"},
    {"ProtectedChildThenItselfFromCleanup", true, Removal::First, Removal::First, true, "a"},
    {"ProtectedChildWithoutCleanupThenItself", true, Removal::FirstNoCleanup, Removal::First, false, "a", 0},
};

void PrintTo(const ReentrantCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReentrantRemovalTest : public test::SceneFixture, public ::testing::WithParamInterface<ReentrantCase>
{
};

TEST_P(ReentrantRemovalTest, EachChildLeavesOnceAndTheTreeStaysWhole)
{
    const ReentrantCase& c = GetParam();
    engine::Scene* scene = runScene();
    auto* node = ProtectedNode::create();
    scene->addChild(node);
    engine::RefPtr<Leaver> a(Leaver::create("a"));
    engine::RefPtr<Leaver> b(Leaver::create("b"));
    engine::RefPtr<Leaver> d(Leaver::create("c"));
    const Leaver* all[] = {a.get(), b.get(), d.get()};
    for (Leaver* child : {a.get(), b.get(), d.get()})
    {
        if (c.isProtected)
            node->addProtectedChild(child);
        else
            node->addChild(child);
    }
    const auto remove = [&c, node, a = a.get(), b = b.get()](Removal removal)
    {
        switch (removal)
        {
        case Removal::All:
            if (c.isProtected)
                node->removeAllProtectedChildren();
            else
                node->removeAllChildren();
            break;
        case Removal::First:
        case Removal::FirstNoCleanup:
        {
            const bool cleanup = removal == Removal::First;
            if (c.isProtected)
                node->removeProtectedChild(a, cleanup);
            else
                node->removeChild(a, cleanup);
            break;
        }
        case Removal::FirstByItself:
            a->removeFromParent();
            break;
        case Removal::Second:
        case Removal::SecondThenFirst:
            if (c.isProtected)
                node->removeProtectedChild(b, true);
            else
                node->removeChild(b, true);
            break;
        case Removal::SecondByItself:
            b->removeFromParent();
            break;
        }
    };
    const auto fromANotice = [&remove, &c]() { remove(c.fromANotice); };
    if (c.fromCleanup)
        a->onCleanup = fromANotice;
    else
        a->setOnExitCallback(fromANotice);
    if (c.fromANotice == Removal::SecondThenFirst)
        b->setOnExitCallback([&remove]() { remove(Removal::First); });
    frame(); // drains the pool: the list and the test hold each child

    remove(c.outer);

    const engine::Vector<Node*>& list = c.isProtected ? node->getProtectedChildren() : node->getChildren();
    const engine::Vector<Node*>& otherList = c.isProtected ? node->getChildren() : node->getProtectedChildren();
    for (const Leaver* child : all)
    {
        SCOPED_TRACE(child->getName());
        const bool removed = std::string(c.removed).find(child->getName()) != std::string::npos;
        EXPECT_EQ(std::count(otherList.begin(), otherList.end(), child), 0);
        if (removed)
        {
            EXPECT_EQ(child->exitStarts, 1);
            EXPECT_EQ(child->exits, 1);
            EXPECT_EQ(child->cleanups, child == a.get() ? c.cleanupsOfA : 1);
            EXPECT_EQ(child->getParent(), nullptr);
            EXPECT_FALSE(child->isRunning());
            EXPECT_EQ(std::count(list.begin(), list.end(), child), 0);
            EXPECT_EQ(child->getReferenceCount(), 1u) << "only the test holds it";
        }
        else
        {
            EXPECT_EQ(child->exits + child->exitStarts + child->cleanups, 0);
            EXPECT_EQ(child->getParent(), node);
            EXPECT_TRUE(child->isRunning());
            EXPECT_EQ(std::count(list.begin(), list.end(), child), 1);
            EXPECT_EQ(child->getReferenceCount(), 2u) << "held by its parent and the test";
        }
    }
    frame();
}

INSTANTIATE_TEST_SUITE_P(Table, ReentrantRemovalTest, ::testing::ValuesIn(kReentrantCases),
                         [](const ::testing::TestParamInfo<ReentrantCase>& entry) { return entry.param.name; });

// A notice that changes the tree around the remover: the removal in each of its shapes, over each list.
enum class Shape
{
    AllChildren,  // removeAllChildren
    OneChild,     // removeChild of "a"
    AllProtected, // removeAllProtectedChildren
    OneProtected, // removeProtectedChild of "a"
};

bool takesAll(Shape shape)
{
    return shape == Shape::AllChildren || shape == Shape::AllProtected;
}

bool overProtected(Shape shape)
{
    return shape == Shape::AllProtected || shape == Shape::OneProtected;
}

void remove(ProtectedNode* node, Shape shape, Node* a)
{
    switch (shape)
    {
    case Shape::AllChildren:
        node->removeAllChildren();
        break;
    case Shape::OneChild:
        node->removeChild(a, true);
        break;
    case Shape::AllProtected:
        node->removeAllProtectedChildren();
        break;
    case Shape::OneProtected:
        node->removeProtectedChild(a, true);
        break;
    }
}

const Shape kShapes[] = {Shape::AllChildren, Shape::OneChild, Shape::AllProtected, Shape::OneProtected};

std::string shapeName(const ::testing::TestParamInfo<Shape>& entry)
{
    const char* names[] = {"AllChildren", "OneChild", "AllProtected", "OneProtected"};
    return names[static_cast<int>(entry.param)];
}

/// A running protected node "remover" under "holder", under the running scene, with the Leavers "a" and "b"
/// in the list the shape removes from; the list and the test hold each Leaver.
class RemoverTest : public test::SceneFixture, public ::testing::WithParamInterface<Shape>
{
protected:
    void build()
    {
        engine::Scene* scene = runScene();
        holder = Node::create();
        scene->addChild(holder);
        remover = ProtectedNode::create();
        holder->addChild(remover);
        a = engine::RefPtr<Leaver>(Leaver::create("a"));
        b = engine::RefPtr<Leaver>(Leaver::create("b"));
        for (Leaver* child : {a.get(), b.get()})
        {
            if (overProtected(GetParam()))
                remover->addProtectedChild(child);
            else
                remover->addChild(child);
        }
    }
    const engine::Vector<Node*>& list() const
    {
        return overProtected(GetParam()) ? remover->getProtectedChildren() : remover->getChildren();
    }
    static void expectLeftOnce(const Leaver* child)
    {
        SCOPED_TRACE(child->getName());
        EXPECT_EQ(child->exitStarts, 1);
        EXPECT_EQ(child->exits, 1);
        EXPECT_EQ(child->cleanups, 1);
        EXPECT_FALSE(child->isRunning());
    }

    Node* holder = nullptr;
    ProtectedNode* remover = nullptr;
    engine::RefPtr<Leaver> a;
    engine::RefPtr<Leaver> b;
};

// The exit of "a" takes out the remover, or the node above it, whose list held the remover's last reference.
TEST_P(RemoverTest, SurvivesAnExitThatDropsItsLastReference)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool grandparent : {false, true})
    {
        SCOPED_TRACE(grandparent ? "the holder leaves the scene" : "the remover leaves the holder");
        EXPECT_EXIT(
            {
                build();
                Node* leaving = grandparent ? holder : remover;
                a->setOnExitCallback([leaving]() { leaving->removeFromParent(); });
                frame(); // drains the pool: the lists alone hold the remover and the holder
                remove(remover, GetParam(), a.get());
                const bool whole = a->exits == 1 && a->cleanups == 1 && a->getParent() == nullptr && !a->isRunning() &&
                                   b->exits == 1 && b->cleanups == 1 && !b->isRunning();
                std::exit(whole ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// The same exit with the remover kept alive: each child gets one exit and one cleanup, whichever of the two
// removals (of the child, of the remover) reaches it first.
TEST_P(RemoverTest, EachChildLeavesOnceWhenTheRemoverLeavesFromAnExit)
{
    build();
    engine::RefPtr<ProtectedNode> keep(remover);
    a->setOnExitCallback([this]() { remover->removeFromParent(); });
    frame();

    remove(remover, GetParam(), a.get());

    expectLeftOnce(a.get());
    expectLeftOnce(b.get());
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(remover->getParent(), nullptr);
    EXPECT_FALSE(remover->isRunning());
    if (takesAll(GetParam()))
    {
        EXPECT_EQ(b->getParent(), nullptr);
        EXPECT_TRUE(list().empty());
    }
    else
    {
        EXPECT_EQ(b->getParent(), remover);
        EXPECT_EQ(list().size(), 1);
    }
    EXPECT_EQ(a->getReferenceCount(), 1u) << "only the test holds it";
}

// The exit of "a" takes the remover out and puts it back: "a" is not entered again on its way out, and "b" leaves
// (or stays) running like any child of a running node.
TEST_P(RemoverTest, AChildOnItsWayOutIsNotEnteredWhenTheRemoverIsAddedBack)
{
    build();
    engine::RefPtr<ProtectedNode> keep(remover);
    a->setOnExitCallback(
        [this]()
        {
            remover->removeFromParent();
            holder->addChild(remover);
        });
    frame();

    remove(remover, GetParam(), a.get());

    expectLeftOnce(a.get());
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_TRUE(remover->isRunning());
    EXPECT_EQ(remover->getParent(), holder);
    EXPECT_EQ(b->isRunning(), !takesAll(GetParam()));
    EXPECT_EQ(b->getParent(), takesAll(GetParam()) ? nullptr : remover);
    EXPECT_EQ(std::count(list().begin(), list().end(), a.get()), 0);
    frame();
}

// The exit of "a" takes "b" out and drops the last reference to it besides the removal's own.
TEST_P(RemoverTest, ASiblingReleasedByAnExitGoesWhenNothingHoldsIt)
{
    build();
    Leaver* sibling = b.get();
    a->setOnExitCallback(
        [this, sibling]()
        {
            if (overProtected(GetParam()))
                remover->removeProtectedChild(sibling, true);
            else
                remover->removeChild(sibling, true);
            EXPECT_EQ(sibling->exits, 1);
            b = nullptr;
        });
    frame();

    remove(remover, GetParam(), a.get());

    expectLeftOnce(a.get());
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(a->getReferenceCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RemoverTest, ::testing::ValuesIn(kShapes), shapeName);

// Over each list: the exit of "b" moves the remover under "a", which the removal of all took out already.
TEST_F(ProtectedNodeTest, ARemoverMovedUnderAChildItTookOutStaysThere)
{
    for (const bool isProtected : {false, true})
    {
        SCOPED_TRACE(isProtected ? "protected" : "ordinary");
        engine::Scene* scene = runScene();
        engine::RefPtr<ProtectedNode> remover(ProtectedNode::create());
        scene->addChild(remover.get());
        engine::RefPtr<Leaver> a(Leaver::create("a"));
        engine::RefPtr<Leaver> b(Leaver::create("b"));
        for (Leaver* child : {a.get(), b.get()})
        {
            if (isProtected)
                remover->addProtectedChild(child);
            else
                remover->addChild(child);
        }
        b->setOnExitCallback(
            [&remover, &a]()
            {
                remover->removeFromParent();
                a->addChild(remover.get());
            });
        frame();

        test::LogCapture capture;
        if (isProtected)
            remover->removeAllProtectedChildren();
        else
            remover->removeAllChildren();

        EXPECT_EQ(capture.problems(), std::vector<std::string>{});
        EXPECT_EQ(remover->getParent(), a.get());
        EXPECT_EQ(a->getParent(), nullptr);
        EXPECT_EQ(b->getParent(), nullptr);
        EXPECT_TRUE(remover->getChildren().empty());
        EXPECT_TRUE(remover->getProtectedChildren().empty());
        EXPECT_EQ(a->exits + b->exits, 2);
        EXPECT_EQ(a->cleanups + b->cleanups, 2);
        EXPECT_EQ(a->getReferenceCount(), 1u) << "no cycle through the remover's list";
        a->removeAllChildren();
        EXPECT_EQ(remover->getReferenceCount(), 1u);
    }
}

// Every other child's exit takes the next one out: the list keeps every entry until the removal of all ends (so
// the removal never shifts the list), the lookups no longer find the children taken out, and each child leaves
// once.
// A removal of all takes every child out of the list before the first notice.
TEST_F(ProtectedNodeTest, ChildrenANoticeRemovesDuringARemovalOfAllLeaveOnce)
{
    for (const bool isProtected : {false, true})
    {
        SCOPED_TRACE(isProtected ? "protected" : "ordinary");
        engine::Scene* scene = runScene();
        auto* node = ProtectedNode::create();
        scene->addChild(node);
        const engine::Vector<Node*>& list = isProtected ? node->getProtectedChildren() : node->getChildren();
        std::vector<engine::RefPtr<Leaver>> children;
        for (int i = 0; i < 6; ++i)
        {
            children.emplace_back(Leaver::create("n" + std::to_string(i)));
            children.back()->setTag(i);
            if (isProtected)
                node->addProtectedChild(children.back().get());
            else
                node->addChild(children.back().get());
        }
        std::vector<ssize_t> sizesSeen;
        for (size_t i = 0; i + 1 < children.size(); i += 2)
        {
            Leaver* next = children[i + 1].get();
            children[i]->setOnExitCallback(
                [&, node, next]()
                {
                    if (isProtected)
                        node->removeProtectedChild(next, true);
                    else
                        node->removeChild(next, true);
                    sizesSeen.push_back(list.size());
                    const int tag = next->getTag();
                    EXPECT_EQ(isProtected ? node->getProtectedChildByTag(tag) : node->getChildByTag(tag), nullptr);
                    EXPECT_EQ(node->getChildByName(next->getName()), nullptr);
                });
        }
        frame();

        if (isProtected)
            node->removeAllProtectedChildren();
        else
            node->removeAllChildren();

        EXPECT_EQ(sizesSeen, (std::vector<ssize_t>{0, 0, 0}));
        EXPECT_TRUE(list.empty());
        for (const auto& child : children)
        {
            SCOPED_TRACE(child->getName());
            EXPECT_EQ(child->exits, 1);
            EXPECT_EQ(child->cleanups, 1);
            EXPECT_EQ(child->getParent(), nullptr);
            EXPECT_EQ(child->getReferenceCount(), 1u);
        }
    }
}

} // namespace
