/*
 * Exercises components attached to nodes: how they are attached, looked up by name, removed and
 * released, and which lifecycle hooks they get as their owner enters, updates in and leaves the
 * running scene. RecordingComponent appends "name:hook" strings to the shared g_calls log, and
 * each test compares that log with the exact order it expects. ComponentTest builds on the scene
 * fixture and empties the log before every test. Running the scene and stepping frames comes from
 * the fixture's runScene and frame.
 */
#include "engine/scene/Component.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/ComponentContainer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::Component;
using engine::Node;
using engine::RefPtr;

namespace
{

// Shared by every RecordingComponent and by all tests; SetUp clears it, so each test sees only its
// own calls.
std::vector<std::string> g_calls;

// Records its hooks as "name:hook".
class RecordingComponent : public Component
{
public:
    // Calls init, then setName, then autorelease, so the returned object is held only by the
    // current autorelease pool until a node or a RefPtr retains it.
    static RecordingComponent* create(const std::string& name)
    {
        auto* component = new RecordingComponent();
        component->init();
        component->setName(name);
        component->autorelease();
        return component;
    }
    void onEnter() override { g_calls.push_back(getName() + ":enter"); }
    void onExit() override { g_calls.push_back(getName() + ":exit"); }
    // The suffix shows whether the owner pointer is set while the hook runs. The tests expect a
    // plain "add" and "remove", so the owner is assigned before onAdd and is still set during
    // onRemove.
    void onAdd() override { g_calls.push_back(getName() + ":add" + (getOwner() ? "" : " without owner")); }
    void onRemove() override { g_calls.push_back(getName() + ":remove" + (getOwner() ? "" : " without owner")); }
    void update(float) override { g_calls.push_back(getName() + ":update"); }
};

class ComponentTest : public test::SceneFixture
{
protected:
    void SetUp() override
    {
        // The fixture's own setup has to run first; the log is cleared after it, so anything it
        // records is dropped.
        SceneFixture::SetUp();
        g_calls.clear();
    }
};

TEST_F(ComponentTest, DefaultsAndTheBaseHooks)
{
    // The base class on its own: no owner, an empty name, enabled by default. serialize(nullptr)
    // is expected to return true, and the base hooks can run without an owner.
    Component* component = Component::create();
    EXPECT_EQ(component->getOwner(), nullptr);
    EXPECT_EQ(component->getName(), "");
    EXPECT_TRUE(component->isEnabled());
    component->setEnabled(false);
    EXPECT_FALSE(component->isEnabled());
    EXPECT_TRUE(component->serialize(nullptr));
    component->onEnter();
    component->update(0.1f);
}

TEST_F(ComponentTest, FollowsItsOwnerInAndOutOfTheRunningScene)
{
    engine::Scene* scene = runScene();
    Node* node = Node::create();
    ASSERT_TRUE(node->addComponent(RecordingComponent::create("menu")));
    EXPECT_EQ(node->getComponent("menu")->getOwner(), node);

    scene->addChild(node);
    // "add" is logged as soon as the component is attached, while the node is outside the scene.
    // "enter" is logged only once the node is added to the running scene and a frame has run.
    frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"menu:add", "menu:enter"}))
        << "adding a component does not schedule the owner's update";

    // Components get update calls only after the owner's update is scheduled. Two frames give two
    // "update" entries, and leaving the scene gives "exit".
    node->scheduleUpdate();
    frame();
    frame();
    node->removeFromParent();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"menu:add", "menu:enter", "menu:update", "menu:update", "menu:exit"}));
}

TEST_F(ComponentTest, DuplicateNamesAreRefused)
{
    RefPtr<Node> node(Node::create());
    auto* first = RecordingComponent::create("same");
    auto* second = RecordingComponent::create("same");
    EXPECT_TRUE(node->addComponent(first));
    // The second component has the same name as the first, so it is refused and stays unowned, and
    // the name still finds the first one. A null component is refused too.
    EXPECT_FALSE(node->addComponent(second));
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(node->getComponent("same"), first);
    EXPECT_FALSE(node->addComponent(nullptr));
}

TEST_F(ComponentTest, RemovalReportsWhetherSomethingWasRemoved)
{
    RefPtr<Node> node(Node::create());
    RefPtr<Component> kept(RecordingComponent::create("kept"));
    RefPtr<Component> stranger(RecordingComponent::create("stranger"));
    // The node has no components yet, so removing by name or by pointer returns false.
    EXPECT_FALSE(node->removeComponent("kept")) << "no container yet";
    EXPECT_FALSE(node->removeComponent(kept.get()));

    node->addComponent(kept.get());
    EXPECT_FALSE(node->removeComponent(stranger.get()));
    EXPECT_FALSE(node->removeComponent("stranger"));
    EXPECT_EQ(kept->getOwner(), node.get());

    EXPECT_TRUE(node->removeComponent(kept.get()));
    EXPECT_EQ(kept->getOwner(), nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"kept:add", "kept:remove"}));
    // Only the RefPtr and the autorelease pool still hold it: the container's reference was
    // released on removal.
    EXPECT_EQ(kept->getReferenceCount(), 2u) << "the test and the pool: the container let go";

    node->addComponent(kept.get());
    EXPECT_TRUE(node->removeComponent("kept"));
    EXPECT_EQ(node->getComponent("kept"), nullptr);
}

TEST_F(ComponentTest, RenamingAnAttachedComponentDoesNotRefileIt)
{
    RefPtr<Node> node(Node::create());
    auto* component = RecordingComponent::create("old");
    node->addComponent(component);
    // The container keeps the name the component had when it was added, so only "old" finds it
    // after the rename.
    component->setName("new");
    EXPECT_EQ(node->getComponent("new"), nullptr);
    EXPECT_EQ(node->getComponent("old"), component);
    EXPECT_TRUE(node->removeComponent("old"));
}

TEST_F(ComponentTest, RemoveAllEmptiesTheContainerAndUnschedulesTheUpdate)
{
    // A container built with a null owner starts empty.
    engine::ComponentContainer container(nullptr);
    EXPECT_TRUE(container.isEmpty());

    RefPtr<Node> node(Node::create());
    node->scheduleUpdate();
    node->addComponent(RecordingComponent::create("a"));
    node->addComponent(RecordingComponent::create("b"));
    // Expected to remove both components in the order they were added and to unschedule the node's
    // per-frame update, even though the test scheduled it before adding them.
    node->removeAllComponents();
    EXPECT_EQ(node->getComponent("a"), nullptr);
    EXPECT_EQ(node->getComponent("b"), nullptr);
    EXPECT_FALSE(director->getScheduler()->hasPerFrameEntry(node.get()));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:add", "b:add", "a:remove", "b:remove"}));
    EXPECT_TRUE(node->addComponent(RecordingComponent::create("a"))) << "a later add starts again";
}

TEST_F(ComponentTest, OwnerDestructionReleasesTheComponentsWithoutRemoveAndClearsTheOwner)
{
    RefPtr<Component> survivor(RecordingComponent::create("survivor"));
    {
        // Only the pool holds this node, so clearing the pool destroys it. The test expects that
        // to release its components without calling onRemove and to clear the survivor's owner,
        // leaving the RefPtr as the survivor's only reference.
        Node* node = Node::create();
        node->addComponent(survivor.get());
        node->addComponent(RecordingComponent::create("other"));
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    EXPECT_EQ(g_calls, (std::vector<std::string>{"survivor:add", "other:add"})) << "no remove";
    EXPECT_EQ(survivor->getOwner(), nullptr);
    EXPECT_EQ(survivor->getReferenceCount(), 1u);
}

TEST_F(ComponentTest, ComponentsMayRemoveThemselvesDuringAnUpdate)
{
    class SelfRemoving : public Component
    {
    public:
        void update(float) override { getOwner()->removeAllComponents(); }
    };
    RefPtr<Node> node(Node::create());
    auto* component = new SelfRemoving();
    // adopt takes over the reference that new created, without autorelease. Once the node has
    // retained it, resetting componentOwner leaves the container as its only owner.
    auto componentOwner = engine::RefPtr<SelfRemoving>::adopt(component);
    component->setName("self");
    node->addComponent(component);
    componentOwner = nullptr;
    node->addComponent(RecordingComponent::create("z"));
    // The self-removing component removes every component, itself included, from inside the node's
    // update; "z" is there so that other members are still held when that happens.
    node->update(0.1f);
    EXPECT_EQ(node->getComponent("self"), nullptr);
}

// A component that joins an owner already entered hears the owner's next exit, then its next enter, as one that was
// there before the enter does.
TEST_F(ComponentTest, AComponentAddedWhileItsOwnerIsEnteredHearsItsNextExitThenItsNextEnter)
{
    struct Turn
    {
        const char* name;
        std::function<void(engine::Scene* scene, Node* owner)> exitAndEnter;
    };
    const Turn turns[] = {
        {"taken out and put back",
         [](engine::Scene* scene, Node* owner)
         {
             // Holds the owner while the parent lets it go. Passing false to the cleanup flag
             // keeps the owner's scheduled work.
             const RefPtr<Node> keep(owner);
             owner->removeFromParentAndCleanup(false);
             scene->addChild(owner);
         }},
        {"its scene pushed over and popped back to",
         [this](engine::Scene*, Node*)
         {
             director->pushScene(engine::Scene::create());
             frame();
             director->popScene();
             frame();
         }},
    };
    engine::Scene* scene = runScene();
    for (const Turn& turn : turns)
    {
        SCOPED_TRACE(turn.name);
        Node* owner = Node::create();
        scene->addChild(owner);
        ASSERT_TRUE(owner->addComponent(RecordingComponent::create("late")));
        // The component joined after the owner had already entered. Clearing here leaves only what
        // the turn itself triggers.
        g_calls.clear();

        turn.exitAndEnter(scene, owner);

        EXPECT_EQ(g_calls, (std::vector<std::string>{"late:exit", "late:enter"}));
        owner->removeFromParent();
    }
}

} // namespace
