/*
 * Tests instant actions by handing them to a node with the fixture's run() and advancing frames
 * with tick(), or by calling startWithTarget and update directly. A callback set up with run()
 * fires only on the next tick, once, and the manager then stops the action and clears its target.
 * Show and Hide each undo the other through reverse(). Reversing a callback action gives a copy
 * that still runs it. A CallFunc inside a Sequence runs again when the sequence's progress moves
 * back across it. RemoveSelf detaches its node, and its flag decides whether the node's other
 * actions keep stepping.
 */
#include "engine/scene/actions/ActionInstant.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/CallFuncN.h"
#include "engine/scene/actions/Hide.h"
#include "engine/scene/actions/RemoveSelf.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Show.h"

#include "scene/actions/ActionFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using engine::CallFunc;
using engine::CallFuncN;
using engine::Node;
using engine::RefPtr;
using test::ProbeAction;

namespace
{

using InstantActionTest = test::ActionFixture;

TEST_F(InstantActionTest, EffectHappensAtTheFirstStepAndTheActionIsDropped)
{
    Node* node = makeNode();
    int calls = 0;
    RefPtr<CallFunc> call(CallFunc::create([&calls] { calls++; }));
    // run() only schedules the action, so the callback has not fired yet and the count is still 0.
    run(call.get(), node);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(call->getDuration(), 0.0f);
    tick();
    EXPECT_EQ(calls, 1);
    // A null target after the first tick means the manager stopped and dropped the action, which
    // is why the second tick leaves the count at 1.
    EXPECT_EQ(call->getTarget(), nullptr) << "stopped";
    tick();
    EXPECT_EQ(calls, 1);
}

TEST_F(InstantActionTest, ShowHideAndTheirReverses)
{
    Node* node = makeNode();
    struct Case
    {
        engine::ActionInstant* action;
        bool visible;
    };
    auto* hide = engine::Hide::create();
    auto* show = engine::Show::create();
    // All five cases act on the same node in turn and each expects the opposite visibility from
    // the case before it, so an action that did nothing would fail. The two reverses swap the
    // effects and the clone keeps Hide's effect.
    for (const Case c : {Case{hide, false}, Case{show, true}, Case{show->reverse(), false}, Case{hide->reverse(), true},
                         Case{hide->clone(), false}})
    {
        c.action->startWithTarget(node);
        c.action->update(0.0f);
        EXPECT_EQ(node->isVisible(), c.visible);
    }
}

TEST_F(InstantActionTest, CallFuncNGetsItsTargetAndEmptyFunctionsDoNothing)
{
    Node* node = makeNode();
    Node* seen = nullptr;
    run(CallFuncN::create([&seen](Node* target) { seen = target; }), node);
    // Callbacks with null functions are accepted and run without effect; only the CallFuncN lambda
    // changes seen, and it receives the node the action runs on.
    run(CallFunc::create(nullptr), node);
    run(CallFuncN::create(nullptr), node);
    tick();
    EXPECT_EQ(seen, node);
}

TEST_F(InstantActionTest, ReverseOfACallbackIsACopy)
{
    Node* node = makeNode();
    int calls = 0;
    Node* seen = nullptr;
    auto* call = CallFunc::create([&calls] { calls++; });
    auto* callN = CallFuncN::create([&seen](Node* target) { seen = target; });
    // reverse() is cast to ActionInstant* so both copies fit one initializer list. Running each
    // copy once must give exactly one call and the right target.
    for (engine::ActionInstant* copy :
         {static_cast<engine::ActionInstant*>(call->reverse()), static_cast<engine::ActionInstant*>(callN->reverse())})
    {
        EXPECT_NE(copy, nullptr);
        run(copy, node);
    }
    tick();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, node);
}

TEST_F(InstantActionTest, CallFuncRunsAgainWhenASequenceIsDrivenBackAcrossIt)
{
    Node* node = makeNode();
    int calls = 0;
    auto* sequence =
        engine::Sequence::createWithTwoActions(ProbeAction::create(1.0f), CallFunc::create([&calls] { calls++; }));
    // The 1 s probe takes all of the sequence's time, and the zero-length callback sits at its
    // end. update(1.0f) reaches the end and fires the callback once.
    sequence->startWithTarget(node);
    sequence->update(1.0f);
    EXPECT_EQ(calls, 1);
    // Going back to 0.5 falls inside the probe, so the sequence rewinds its second action, and
    // that rewind runs the callback a second time.
    sequence->update(0.5f);
    EXPECT_EQ(calls, 2) << "rewound with update(0)";
}

TEST_F(InstantActionTest, RemoveSelfWithAndWithoutCleanup)
{
    // Each pass builds a fresh parent and child, so the pass with cleanup leaves nothing behind
    // for the pass without it.
    for (bool cleanup : {true, false})
    {
        Node* parent = makeNode();
        Node* node = makeNode();
        parent->addChild(node);
        auto* pending = ProbeAction::create(5.0f);
        run(pending, node);
        // The 5 s probe is still running when RemoveSelf detaches the node on the first tick.
        run(engine::RemoveSelf::create(cleanup), node);
        tick();
        EXPECT_EQ(node->getParent(), nullptr);
        tick();
        // With cleanup the node's actions stop together with the removal, so the probe steps only
        // on the first tick. Without cleanup it steps again on the second tick, for 2.
        EXPECT_EQ(pending->steps, cleanup ? 1 : 2) << "cleanup " << cleanup;
        EXPECT_EQ(engine::RemoveSelf::create(cleanup)->reverse()->getDuration(), 0.0f);
    }
}

} // namespace
