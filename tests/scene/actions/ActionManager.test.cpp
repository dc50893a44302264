/*
 * Unit tests drive an ActionManager by hand through ActionFixture: each test attaches probe
 * actions and nodes, calls update with a chosen dt, and checks step and stop counts, recorded
 * progress, reference counts and log lines. Most cases change the manager's lists from inside a
 * step, through onStep, CallFunc or CallFuncN callbacks or node destructors, to pin down which
 * actions the current pass still reaches and when entries release their nodes. The final case runs
 * a node's action on the Director's clock through SceneFixture instead.
 */
#include "engine/scene/actions/ActionManager.h"

#include "engine/scene/Scene.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/CallFuncN.h"
#include "engine/scene/actions/RemoveSelf.h"
#include "engine/scene/actions/Sequence.h"

#include "scene/actions/ActionFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::CallFunc;
using engine::CallFuncN;
using engine::Node;
using engine::RefPtr;
using test::ProbeAction;
using test::ProbeNode;

namespace
{

// Adds probe nodes whose lifetime the test owns, for cases that watch a node being freed.
class ActionManagerTest : public test::ActionFixture
{
protected:
    /// A probe node using `manager`, not kept by the fixture.
    ProbeNode* makeProbeNode(bool* destroyed)
    {
        // Only the autorelease pool holds the node here, and TearDown removes actions only for
        // nodes from makeNode, so each test using this lets its actions finish or stops them
        // itself.
        ProbeNode* node = ProbeNode::create(destroyed);
        node->setActionManager(manager.get());
        return node;
    }
};

TEST_F(ActionManagerTest, AddStartsTheActionAndEachPassStepsIt)
{
    Node* node = makeNode();
    std::vector<float> updates;
    auto* action = ProbeAction::create(0.1f, &updates);
    run(action, node);
    EXPECT_EQ(action->getTarget(), node);
    EXPECT_EQ(action->getOriginalTarget(), node);

    // With duration 0.1 and dt 0.05 the elapsed time runs 0, 0.05, 0.10, so the recorded progress
    // is 0, 0.5 and 1.
    ticks(3, 0.05f);
    // The first step drops its dt; the second reaches the end and the action is dropped.
    EXPECT_EQ(updates, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(action->stops, 1);
    // The finished action is stopped, which clears its target but leaves the original target in
    // place.
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOriginalTarget(), node);
}

TEST_F(ActionManagerTest, FinishedActionIsReleasedAndItsNodeWithIt)
{
    bool destroyed = false;
    {
        // After the drain and the end of this scope, the manager's entry is the node's only owner.
        RefPtr<ProbeNode> node(makeProbeNode(&destroyed));
        run(ProbeAction::create(0.0f), node.get());
        drainPool();
    }
    EXPECT_FALSE(destroyed) << "the entry keeps its node alive while it has actions";
    // With a zero-duration action the test expects the node freed within two passes, once the
    // finished action empties the entry.
    ticks(2);
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionManagerTest, ActionThatRemovesItselfFinishesItsStepAndIsReleasedOnce)
{
    bool destroyed = false;
    RefPtr<ProbeNode> node(makeProbeNode(&destroyed));
    RefPtr<ProbeAction> action(ProbeAction::create(0.0f));
    // The action removes itself while its own step is still running.
    action->onStep = [this](ProbeAction* self) { manager->removeAction(self); };
    run(action.get(), node.get());
    drainPool();
    // Counted after the drain, so the later drop of exactly one reference can only be the
    // manager's release.
    const uint32_t before = action->getReferenceCount();

    tick();
    EXPECT_EQ(action->steps, 1);
    EXPECT_EQ(action->stops, 0) << "a removed action is not stopped by the manager";
    EXPECT_EQ(action->getReferenceCount(), before - 1);
    // A second pass must not reach the removed action again.
    tick();
    EXPECT_EQ(action->steps, 1);
    EXPECT_EQ(node->getReferenceCount(), 1u) << "the emptied entry is gone";
}

TEST_F(ActionManagerTest, CallbackThatStopsAllActionsOfItsNodeRunsOnceAndDropsTheOthers)
{
    bool destroyed = false;
    RefPtr<ProbeNode> node(makeProbeNode(&destroyed));
    int calls = 0;
    RefPtr<ProbeAction> later(ProbeAction::create(1.0f));
    RefPtr<engine::Action> callback(CallFuncN::create(
        [&calls](Node* target)
        {
            calls++;
            target->stopAllActions();
        }));
    // The callback is added first, so during its step it removes `later` before the walk reaches
    // it and empties the entry.
    run(callback.get(), node.get());
    run(later.get(), node.get());
    drainPool();

    tick();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(later->steps, 0) << "removed before its turn";
    EXPECT_EQ(callback->getReferenceCount(), 1u) << "released once by the manager";
    // Only the test's RefPtr remains, so the emptied entry has released the node.
    EXPECT_EQ(node->getReferenceCount(), 1u);
    tick();
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionManagerTest, ActionAddedDuringTheTurnOfItsNodeIsSteppedInTheSamePass)
{
    Node* node = makeNode();
    auto* added = ProbeAction::create(1.0f);
    auto* first = ProbeAction::create(1.0f);
    // Run only on the first step, so `added` is added once; it is expected to be stepped after
    // `first` within this same pass.
    first->onStep = [this, node, added](ProbeAction* self)
    {
        if (self->steps == 1)
            run(added, node);
    };
    run(first, node);
    tick();
    EXPECT_EQ(added->steps, 1);
    EXPECT_EQ(added->getTarget(), node);
}

TEST_F(ActionManagerTest, ActionsAddedToOtherNodesRunThisPassOnlyWhenTheWalkHasNotPassedThem)
{
    Node* earlier = makeNode();
    Node* current = makeNode();
    Node* later = makeNode();
    // Entries are created in the order earlier, current, later, and the expectations below rely on
    // the walk visiting them in that order.
    run(ProbeAction::create(5.0f), earlier);
    auto* trigger = ProbeAction::create(5.0f);
    run(trigger, current);
    run(ProbeAction::create(5.0f), later);

    auto* toEarlier = ProbeAction::create(1.0f);
    auto* toLater = ProbeAction::create(1.0f);
    auto* toNew = ProbeAction::create(1.0f);
    Node* fresh = makeNode();
    // During the step of `current`, `earlier` is already behind the walk, while `later` and the
    // new entry for `fresh` are still ahead.
    trigger->onStep = [&](ProbeAction* self)
    {
        if (self->steps != 1)
            return;
        run(toEarlier, earlier);
        run(toLater, later);
        run(toNew, fresh);
    };
    tick();
    EXPECT_EQ(toEarlier->steps, 0);
    EXPECT_EQ(toLater->steps, 1);
    EXPECT_EQ(toNew->steps, 1) << "an entry created during the walk is visited in the same pass";
}

TEST_F(ActionManagerTest, RemovingAnEarlierActionDoesNotSkipTheNext)
{
    Node* node = makeNode();
    RefPtr<ProbeAction> a(ProbeAction::create(1.0f));
    auto* b = ProbeAction::create(1.0f);
    auto* c = ProbeAction::create(1.0f);
    // b removes a on every pass after a has already been stepped; c must still get its turn.
    b->onStep = [this, &a](ProbeAction*) { manager->removeAction(a.get()); };
    run(a.get(), node);
    run(b, node);
    run(c, node);

    tick();
    EXPECT_EQ(a->steps, 1);
    EXPECT_EQ(b->steps, 1);
    EXPECT_EQ(c->steps, 1);
    tick();
    EXPECT_EQ(a->steps, 1);
    EXPECT_EQ(b->steps, 2);
    EXPECT_EQ(c->steps, 2);
}

TEST_F(ActionManagerTest, ALaterActionRemovedDuringAStepIsNotStepped)
{
    Node* node = makeNode();
    auto* a = ProbeAction::create(1.0f);
    RefPtr<ProbeAction> b(ProbeAction::create(1.0f));
    auto* c = ProbeAction::create(1.0f);
    // a removes b before b's turn, so b is never stepped while c still is.
    a->onStep = [this, &b](ProbeAction*) { manager->removeAction(b.get()); };
    run(a, node);
    run(b.get(), node);
    run(c, node);

    tick();
    EXPECT_EQ(a->steps, 1);
    EXPECT_EQ(b->steps, 0);
    EXPECT_EQ(c->steps, 1);
}

TEST_F(ActionManagerTest, ActionRemovingItsTargetFromTheTreeKeepsItAliveUntilTheTurnEnds)
{
    bool destroyed = false;
    RefPtr<Node> parent(Node::create());
    ProbeNode* child = makeProbeNode(&destroyed);
    parent->addChild(child);
    bool aliveAfterRemoval = false;
    // RemoveSelf takes the child out of its parent with cleanup; the CallFuncN after it records
    // whether the child is still alive and parentless at that point.
    run(engine::Sequence::create(
            engine::RemoveSelf::create(true),
            CallFuncN::create([&](Node* target) { aliveAfterRemoval = !destroyed && target->getParent() == nullptr; }),
            nullptr),
        child);
    // From here the parent and the action entry are the child's only owners, so once it leaves the
    // parent the entry alone holds it.
    drainPool();

    tick();
    tick();
    EXPECT_EQ(parent->getChildrenCount(), 0);
    EXPECT_TRUE(destroyed) << "cleanup dropped the actions, the entry released the node";
    EXPECT_TRUE(aliveAfterRemoval) << "the rest of the running sequence still sees its node";
}

TEST_F(ActionManagerTest, CallbackRemovingItsOwnTargetFromInsideTheWalk)
{
    bool destroyed = false;
    RefPtr<Node> parent(Node::create());
    ProbeNode* child = makeProbeNode(&destroyed);
    parent->addChild(child);
    auto* after = ProbeAction::create(1.0f);
    // The callback removes its own target with cleanup while `after` still waits behind it on the
    // same entry; the test expects the node freed by the end of this single pass.
    run(CallFuncN::create([](Node* target) { target->removeFromParentAndCleanup(true); }), child);
    run(after, child);
    drainPool();

    tick();
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionManagerTest, CallbackStoppingTheNextNodesActionsUnlinksItBeforeTheWalkGetsThere)
{
    Node* first = makeNode();
    bool destroyed = false;
    ProbeNode* second = makeProbeNode(&destroyed);
    auto* secondAction = ProbeAction::create(1.0f);
    // The callback on `first` stops every action of `second`, whose entry comes later in the walk
    // and is the only owner of `second` after the drain.
    run(CallFunc::create([second] { second->stopAllActions(); }), first);
    run(secondAction, second);
    drainPool();

    tick();
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionManagerTest, NodeDestroyedAtTheEndOfItsTurnMayStopTheNextNode)
{
    // The walk has already taken its next entry when the first node goes.
    bool firstDestroyed = false;
    bool secondDestroyed = false;
    ProbeNode* first = makeProbeNode(&firstDestroyed);
    ProbeNode* second = makeProbeNode(&secondDestroyed);
    // When `first` is freed its destructor stops the actions of `second`, so freeing one node
    // empties the next entry as well.
    first->onDestroy = [second] { second->stopAllActions(); };
    // The callback stops its own node's actions, which frees `first` during its turn.
    run(CallFuncN::create([](Node* target) { target->stopAllActions(); }), first);
    run(ProbeAction::create(1.0f), second);
    drainPool();

    tick();
    EXPECT_TRUE(firstDestroyed);
    EXPECT_TRUE(secondDestroyed);
}

TEST_F(ActionManagerTest, PausedTargetStaysPausedWhenGivenAnUnpausedAction)
{
    Node* node = makeNode();
    auto* first = ProbeAction::create(1.0f);
    run(first, node);
    // Pausing applies to the node's entry, so the later add with paused false does not unpause it.
    manager->pauseTarget(node);
    auto* second = ProbeAction::create(1.0f);
    run(second, node, false);
    ticks(3);
    EXPECT_EQ(first->steps, 0);
    EXPECT_EQ(second->steps, 0);
    manager->resumeTarget(node);
    tick();
    EXPECT_EQ(first->steps, 1);
    EXPECT_EQ(second->steps, 1);
}

TEST_F(ActionManagerTest, PausingTheCurrentTargetDuringAStepLetsItsOtherActionsFinishThePass)
{
    Node* node = makeNode();
    auto* pauser = ProbeAction::create(1.0f);
    // The pause takes effect from the next pass: `other` is still stepped in this one, and neither
    // is stepped in the second.
    pauser->onStep = [this, node](ProbeAction*) { manager->pauseTarget(node); };
    auto* other = ProbeAction::create(1.0f);
    run(pauser, node);
    run(other, node);
    tick();
    tick();
    EXPECT_EQ(pauser->steps, 1);
    EXPECT_EQ(other->steps, 1);
}

TEST_F(ActionManagerTest, NullsAndStrangersAreIgnored)
{
    Node* node = makeNode();
    // Each call below passes a null, an action never added, or a node without an entry; the test
    // expects none of them to create an entry.
    manager->addAction(nullptr, node, false);
    manager->addAction(ProbeAction::create(1.0f), nullptr, false);
    manager->removeAction(nullptr);
    manager->removeAction(ProbeAction::create(1.0f));
    manager->removeAllActionsFromTarget(nullptr);
    manager->removeAllActionsFromTarget(node);
    manager->pauseTarget(node);
    manager->resumeTarget(nullptr);
    tick();
    EXPECT_EQ(node->getReferenceCount(), 2u) << "the test and the pool; no entry";
}

TEST_F(ActionManagerTest, DestroyingTheManagerReleasesEveryNodeAndAction)
{
    bool destroyed = false;
    RefPtr<ProbeAction> action(ProbeAction::create(1.0f));
    {
        // A second manager owned only by otherOwner; dropping that owner is expected to release
        // the node and the manager's hold on the action.
        auto* other = new engine::ActionManager();
        auto otherOwner = engine::RefPtr<engine::ActionManager>::adopt(other);
        ProbeNode* node = ProbeNode::create(&destroyed);
        other->addAction(action.get(), node, false);
        drainPool();
        otherOwner = nullptr;
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(action->getReferenceCount(), 1u);
}

TEST_F(ActionManagerTest, UpdateFromInsideAStepIsRefused)
{
    bool destroyed = false;
    RefPtr<ProbeNode> node(makeProbeNode(&destroyed));
    // Done after its second step: a second walk from inside that step would
    // drop it and free the node's entry under the first walk.
    RefPtr<ProbeAction> action(ProbeAction::create(0.0f));
    // The nested tick on the second step must be refused and logged once, while the outer walk
    // finishes and stops the action.
    action->onStep = [this](ProbeAction* self)
    {
        if (self->steps == 2)
            tick();
    };
    run(action.get(), node.get());
    drainPool();

    test::LogCapture log;
    ticks(2);
    EXPECT_EQ(action->steps, 2);
    EXPECT_EQ(action->stops, 1);
    EXPECT_EQ(log.count("ActionManager: update called from inside an action's step"), 1u);
    EXPECT_EQ(node->getReferenceCount(), 1u) << "the finished action and its entry are gone";
    EXPECT_EQ(action->getReferenceCount(), 1u);

    // The refusal lasts only as long as the walk.
    auto* next = ProbeAction::create(1.0f);
    // A fresh action on the same node shows that later passes are no longer refused.
    run(next, node.get());
    tick();
    EXPECT_EQ(next->steps, 1);
    // The probe node is not kept by the fixture, so its entry is removed here by hand.
    manager->removeAllActionsFromTarget(node.get());
}

TEST_F(ActionManagerTest, ActionRunOnASecondNodeIsDroppedFromBothWhenDone)
{
    RefPtr<ProbeNode> first(makeProbeNode(nullptr));
    RefPtr<ProbeNode> second(makeProbeNode(nullptr));
    // Two frames long, so five passes at kDt are more than enough to finish it.
    RefPtr<ProbeAction> action(ProbeAction::create(2 * kDt));
    run(action.get(), first.get());
    {
        test::LogCapture log;
        run(action.get(), second.get());
        EXPECT_TRUE(log.contains("ActionManager: action", engine::LogLevel::Warning));
        EXPECT_TRUE(log.contains("is already running on node", engine::LogLevel::Warning));
    }
    drainPool();

    ticks(5);
    const int steps = action->steps;
    ticks(3);
    EXPECT_EQ(action->steps, steps) << "a finished action is no longer stepped";
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the first node's entry is gone";
    EXPECT_EQ(second->getReferenceCount(), 1u);
    EXPECT_EQ(action->getReferenceCount(), 1u);

    // Run again once it has finished, or after its node dropped it: no warning.
    test::LogCapture log;
    // After the action has finished, or after its node dropped it, running it again on either node
    // logs no problem.
    run(action.get(), first.get());
    manager->removeAllActionsFromTarget(first.get());
    run(action.get(), second.get());
    manager->removeAllActionsFromTarget(second.get());
    EXPECT_TRUE(log.problems().empty());
}

TEST_F(ActionManagerTest, DescriptionOfAFreshAction)
{
    // The expected description of a just-created action shows Tag = -1.
    EXPECT_EQ(ProbeAction::create(1.0f)->getDescription(), "<Action | Tag = -1");
}

// On the Director's own clock: a node's actions wait while it is outside the
// running scene and run once it enters.
using ActionManagerOnTheClockTest = test::SceneFixture;

TEST_F(ActionManagerOnTheClockTest, ActionsOfANodeWaitUntilItRuns)
{
    // runScene and frame come from SceneFixture; the node keeps its default action manager rather
    // than the fixture's.
    engine::Scene* scene = runScene();
    auto* node = Node::create();
    std::vector<float> updates;
    auto* action = ProbeAction::create(1.0f, &updates);
    node->runAction(action);
    // The node is not yet in the running scene, so this frame gives the action no update.
    frame();
    EXPECT_TRUE(updates.empty());

    scene->addChild(node);
    frame();
    frame();
    // The first frame after entering gives progress 0 and the second one frame's worth, about 1/60
    // of the one-second duration.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_NEAR(updates[1], 1.0f / 60.0f, 1e-6f);

    // Cleanup stops the node's actions, so later frames record nothing more.
    node->removeFromParentAndCleanup(true);
    frame();
    EXPECT_EQ(updates.size(), 2u);
}

} // namespace
