// Overrides that change the tree before their base calls: the children are entered in list order, a node is told
// its transition finished once per enter and only while entered, and its callbacks and components hear enter and
// exit alternately, as its overrides do.
#include "engine/core/RefPtr.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Scene.h"

#include "LifecycleLog.h"
#include "SceneFixture.h"

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

using engine::Node;
using engine::ProtectedNode;
using engine::RefPtr;
using Events = std::vector<std::string>;

namespace
{

Events g_notices;

/// Records its notices, its callbacks and its component's; each hook runs in its override before the base call.
template <class Base> class Recorder : public Base
{
public:
    static Recorder* create(const std::string& name)
    {
        auto* node = new (std::nothrow) Recorder();
        node->init();
        node->setName(name);
        node->autorelease();
        node->setOnEnterCallback([node] { node->record("enter callback"); });
        node->setOnExitCallback([node] { node->record("exit callback"); });
        node->addComponent(new Listening(node));
        return node;
    }

    void onEnter() override
    {
        record("enter");
        if (beforeEnter)
            std::exchange(beforeEnter, nullptr)();
        Base::onEnter();
    }
    void onExit() override
    {
        record("exit");
        if (beforeExit)
            std::exchange(beforeExit, nullptr)();
        Base::onExit();
    }
    void onEnterTransitionDidFinish() override
    {
        record("finish");
        if (beforeFinish)
            std::exchange(beforeFinish, nullptr)();
        Base::onEnterTransitionDidFinish();
    }

    void record(const std::string& what) const { g_notices.push_back(this->getName() + " " + what); }

    std::function<void()> beforeEnter;
    std::function<void()> beforeExit;
    std::function<void()> beforeFinish;

private:
    class Listening : public engine::Component
    {
    public:
        explicit Listening(const Recorder* owner) : m_owner(owner)
        {
            init();
            setName("listening");
            autorelease();
        }
        void onEnter() override { m_owner->record("component enter"); }
        void onExit() override { m_owner->record("component exit"); }

    private:
        const Recorder* m_owner;
    };
};

using RecordedNode = Recorder<Node>;
using RecordedControl = Recorder<ProtectedNode>;

/// The events of `name`, in order, and only those that contain `kind` when it is given.
Events eventsOf(const std::string& name, const std::string& kind = "")
{
    Events mine;
    for (const std::string& event : g_notices)
    {
        if (event.rfind(name + " ", 0) == 0 && event.find(kind) != std::string::npos)
            mine.push_back(event.substr(name.size() + 1));
    }
    return mine;
}

class NoticePairingTest : public test::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        if (HasFatalFailure())
            return;
        scene = runScene();
        g_notices.clear();
    }

    engine::Scene* scene = nullptr;
};

// The add made before the base call waits for the node's own walk, which enters each child in its turn.
TEST_F(NoticePairingTest, AChildAnEnterOverrideAddsBeforeItsBaseCallIsEnteredInListOrder)
{
    struct List
    {
        const char* name;
        std::function<void(RecordedControl* node, Node* child)> add;
    };
    const List lists[] = {
        {"children", [](RecordedControl* node, Node* child) { node->addChild(child); }},
        {"protected children", [](RecordedControl* node, Node* child) { node->addProtectedChild(child); }},
    };
    for (const List& list : lists)
    {
        SCOPED_TRACE(list.name);
        g_notices.clear();
        RecordedControl* node = RecordedControl::create("node");
        list.add(node, RecordedNode::create("first"));
        RecordedNode* second = RecordedNode::create("second");
        node->beforeEnter = [&list, node, second] { list.add(node, second); };

        scene->addChild(node);

        const Events enters{"node enter", "first enter", "second enter"};
        Events seen;
        for (const std::string& event : g_notices)
        {
            if (event.size() > 6 && event.compare(event.size() - 6, 6, " enter") == 0 &&
                event.find("component") == std::string::npos)
                seen.push_back(event);
        }
        EXPECT_EQ(seen, enters);
        EXPECT_TRUE(second->isRunning());
        EXPECT_EQ(eventsOf("second", "finish"), Events{"finish"});
        node->removeFromParent();
    }
}

// A node entering again (taken out and put back, or its scene popped back to) still carries the finished flag of
// its last entry until its enter clears it: a child its override adds before the base call hears one finish.
TEST_F(NoticePairingTest, AChildAnEnterOverrideAddsBeforeItsBaseCallIsToldItsTransitionFinishedOnce)
{
    struct Entry
    {
        const char* name;
        std::function<void(Node* layer)> enterAgain;
    };
    const Entry entries[] = {
        {"taken out and put back",
         [this](Node* layer)
         {
             const RefPtr<Node> keep(layer);
             layer->removeFromParentAndCleanup(false);
             scene->addChild(layer);
         }},
        {"its scene popped back to",
         [this](Node*)
         {
             director->pushScene(engine::Scene::create());
             frame();
             director->popScene();
             frame();
         }},
    };
    for (const Entry& entry : entries)
    {
        SCOPED_TRACE(entry.name);
        RecordedNode* layer = RecordedNode::create("layer");
        scene->addChild(layer);
        const RefPtr<RecordedNode> added(RecordedNode::create("added"));
        layer->beforeEnter = [layer, added] { layer->addChild(added.get()); };
        g_notices.clear();

        entry.enterAgain(layer);

        EXPECT_EQ(eventsOf("added", "finish"), Events{"finish"});
        EXPECT_EQ(eventsOf("layer", "finish"), Events{"finish"});
        layer->removeFromParent();
    }
}

// An exit override that puts its node back before its base call: the exit is overtaken by the enter, and the
// node's callback and component hear the exit first.
TEST_F(NoticePairingTest, AnExitOverrideThatPutsItsNodeBackBeforeItsBaseCallPairsItsCallbacks)
{
    Node* parent = Node::create();
    scene->addChild(parent);
    RecordedNode* node = RecordedNode::create("node");
    parent->addChild(node);
    // Its parent leaves: the node's exit comes by its parent's walk, and the node may leave that parent for
    // the scene.
    node->beforeExit = [this, node]
    {
        const RefPtr<Node> keep(node);
        node->removeFromParentAndCleanup(false);
        scene->addChild(node);
    };
    g_notices.clear();

    parent->removeFromParent();

    EXPECT_EQ(eventsOf("node"), (Events{"exit", "exit callback", "component exit", "enter", "enter callback",
                                        "component enter", "finish"}));
    EXPECT_TRUE(node->isRunning());
    EXPECT_EQ(node->getParent(), scene);
}

// An enter override that takes its node out before its base call: the enter is overtaken by the exit, and the
// node's callback and component hear the enter first.
TEST_F(NoticePairingTest, AnEnterOverrideThatTakesItsNodeOutBeforeItsBaseCallPairsItsCallbacks)
{
    RecordedNode* node = RecordedNode::create("node");
    const RefPtr<Node> keep(node);
    node->beforeEnter = [node] { node->removeFromParentAndCleanup(false); };

    scene->addChild(node);

    EXPECT_EQ(eventsOf("node"),
              (Events{"enter", "enter callback", "component enter", "exit", "exit callback", "component exit"}));
    EXPECT_FALSE(node->isRunning());

    // Put back, it hears one more enter, as its override does.
    g_notices.clear();
    scene->addChild(node);
    EXPECT_EQ(eventsOf("node"), (Events{"enter", "enter callback", "component enter", "finish"}));
    EXPECT_TRUE(node->isRunning());
}

// Taken out by its own transition-finished override before the base call, a node tells its children nothing: they
// have exited.
TEST_F(NoticePairingTest, AFinishOverrideThatTakesItsNodeOutTellsItsChildrenNothing)
{
    const RefPtr<Node> keepScene(scene);
    director->replaceScene(engine::Scene::create());
    frame();
    scene = engine::Scene::create();
    RecordedNode* node = RecordedNode::create("node");
    const RefPtr<Node> keep(node);
    RecordedNode* child = RecordedNode::create("child");
    node->addChild(child);
    scene->addChild(node);
    node->beforeFinish = [node] { node->removeFromParentAndCleanup(false); };
    director->replaceScene(scene);
    g_notices.clear();

    frame();

    EXPECT_EQ(eventsOf("child"),
              (Events{"enter", "enter callback", "component enter", "exit", "exit callback", "component exit"}));
    EXPECT_FALSE(child->isRunning());
}

// An enter callback that takes its node out runs before the components hear the enter: they hear neither, and a
// component that heard the enter hears the exit.
TEST_F(NoticePairingTest, ACallbackThatTakesItsNodeOutLeavesItsComponentsPaired)
{
    RecordedNode* node = RecordedNode::create("node");
    const RefPtr<Node> keep(node);
    node->setOnEnterCallback(
        [node]
        {
            node->record("enter callback");
            node->removeFromParentAndCleanup(false);
        });

    scene->addChild(node);

    EXPECT_EQ(eventsOf("node"), (Events{"enter", "enter callback", "exit", "exit callback"}));
    EXPECT_FALSE(node->isRunning());

    g_notices.clear();
    node->setOnEnterCallback([node] { node->record("enter callback"); });
    scene->addChild(node);
    node->removeFromParent();
    EXPECT_EQ(eventsOf("node"), (Events{"enter", "enter callback", "component enter", "finish", "exit", "exit callback",
                                        "component exit"}));
}

// An exit-start override that takes its parent out, with cleanup, before its base call: the exit-start walk under
// way tells each node once, and no node after its exit or its cleanup.
TEST_F(NoticePairingTest, AnExitStartOverrideThatTakesItsParentOutTellsEachNodeOnce)
{
    using LoggedNode = test::Logged<Node>;
    struct Leave
    {
        const char* name;
        std::function<void()> leave;
    };
    const Leave leaves[] = {
        {"its scene replaced",
         [this]
         {
             director->replaceScene(engine::Scene::create());
             frame();
         }},
        {"a scene pushed over its scene",
         [this]
         {
             director->pushScene(engine::Scene::create());
             frame();
         }},
    };
    for (const Leave& leave : leaves)
    {
        SCOPED_TRACE(leave.name);
        while (director->getSceneStackSize() > 1)
            director->popScene();
        engine::Scene* owner = engine::Scene::create();
        director->replaceScene(owner);
        frame();
        const auto log = std::make_shared<test::LifecycleLog>();
        LoggedNode* parent = LoggedNode::create("P", log);
        LoggedNode* first = LoggedNode::create("C1", log);
        parent->addChild(first);
        parent->addChild(LoggedNode::create("C2", log));
        owner->addChild(parent);
        first->beforeExitStart = [parent] { parent->removeFromParentAndCleanup(true); };

        leave.leave();

        EXPECT_EQ(log->of("P").exitStarts, 1);
        EXPECT_EQ(log->of("C1").exitStarts, 1);
        EXPECT_LE(log->of("C2").exitStarts, 1);
        for (const char* name : {"P", "C1", "C2"})
        {
            SCOPED_TRACE(name);
            EXPECT_EQ(log->of(name).exits, 1);
            EXPECT_EQ(log->of(name).cleanups, 1);
        }
        EXPECT_EQ(log->faults, Events{});
    }
}

// Children whose enter overrides each add the next sibling to their parent while the parent's enter walks its list
// (after or before their base calls): each is entered once, in list order, and told its transition finished once.
TEST_F(NoticePairingTest, SiblingsAddedInTurnByEnterOverridesAreEachEnteredOnceInListOrder)
{
    using LoggedNode = test::Logged<Node>;
    struct Add
    {
        const char* name;
        bool beforeBase;
    };
    for (const Add add : {Add{"after the base call", false}, Add{"before the base call", true}})
    {
        SCOPED_TRACE(add.name);
        const auto log = std::make_shared<test::LifecycleLog>();
        Node* parent = Node::create();
        std::vector<LoggedNode*> siblings;
        Events names;
        for (int i = 1; i <= 5; ++i)
        {
            names.push_back("K" + std::to_string(i));
            siblings.push_back(LoggedNode::create(names.back(), log));
        }
        parent->addChild(siblings.front());
        for (size_t i = 0; i + 1 < siblings.size(); ++i)
        {
            auto addNext = [parent, next = siblings[i + 1]] { parent->addChild(next); };
            (add.beforeBase ? siblings[i]->beforeEnter : siblings[i]->afterEnter) = addNext;
        }

        scene->addChild(parent);

        Events entered;
        for (const std::string& line : log->lines)
        {
            const size_t space = line.find(' ');
            if (line.compare(space, 7, " enter ") == 0)
                entered.push_back(line.substr(0, space));
        }
        EXPECT_EQ(entered, names);
        for (const std::string& name : names)
        {
            SCOPED_TRACE(name);
            EXPECT_EQ(log->of(name).enters, 1);
            EXPECT_EQ(log->of(name).finishes, 1);
        }
        EXPECT_EQ(parent->getChildrenCount(), 5);
        EXPECT_EQ(log->faults, Events{});
        parent->removeFromParent();
    }
}

} // namespace
