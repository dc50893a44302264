/*
 * Tests interval actions and the combinators built on them. ProbeAction from the fixture records
 * each update(t) it gets and counts its steps and stops, so tests can compare the exact progress
 * sequence an action receives. Some tests drive actions directly with startWithTarget and
 * update(t) to check node state at chosen progress values. Others use run, tick and ticks, so the
 * action manager turns frame times into progress, including clamping and dropping the first
 * frame's dt. Leaf actions are checked for their effect on the node and for what reverse() and
 * clone() return; a nullptr from reverse() means that action has no reverse.
 */
#include "engine/scene/actions/ActionInterval.h"
#include "engine/scene/actions/Blink.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/ExtraAction.h"
#include "engine/scene/actions/FadeIn.h"
#include "engine/scene/actions/FadeOut.h"
#include "engine/scene/actions/FadeTo.h"
#include "engine/scene/actions/JumpBy.h"
#include "engine/scene/actions/JumpTo.h"
#include "engine/scene/actions/MoveBy.h"
#include "engine/scene/actions/MoveTo.h"
#include "engine/scene/actions/Repeat.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/RotateBy.h"
#include "engine/scene/actions/ScaleBy.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Spawn.h"

#include "scene/actions/ActionFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

using engine::ActionInterval;
using engine::CallFunc;
using engine::FiniteTimeAction;
using engine::MoveBy;
using engine::Node;
using engine::RefPtr;
using engine::Sequence;
using engine::Vec2;
using engine::Vec3;
using test::ProbeAction;

namespace
{

using IntervalActionTest = test::ActionFixture;

TEST_F(IntervalActionTest, DurationZeroUpdatesWithZeroThenOneAndIsDone)
{
    Node* node = makeNode();
    std::vector<float> updates;
    auto* action = ProbeAction::create(0.0f, &updates);
    // A zero duration is stored as FLT_EPSILON instead of 0.
    EXPECT_EQ(action->getDuration(), FLT_EPSILON);
    run(action, node);
    // Trace of the three ticks: the first drops its dt and gives update(0), the second gives an
    // elapsed far beyond FLT_EPSILON, clamped to update(1), and the action is then done, so the
    // third tick records nothing.
    ticks(3);
    EXPECT_EQ(updates, (std::vector<float>{0.0f, 1.0f}));
}

TEST_F(IntervalActionTest, ProgressIsClampedAndTheFirstTickDropsItsDt)
{
    Node* node = makeNode();
    std::vector<float> updates;
    run(ProbeAction::create(1.0f, &updates), node);
    // Trace: the first tick drops its 0.7 and sends 0. The second brings elapsed to 0.7. The third
    // brings it to 1.4, which is clamped to 1.0.
    tick(0.7f);
    tick(0.7f);
    tick(0.7f);
    EXPECT_EQ(updates, (std::vector<float>{0.0f, 0.7f, 1.0f}));
}

// --- Sequence ---------------------------------------------------------------

TEST_F(IntervalActionTest, SequenceSplitsItsProgressBetweenItsActions)
{
    Node* node = makeNode();
    std::vector<float> first;
    std::vector<float> second;
    // The split point is 1 / (1 + 3) = 0.25. Sequence progress below it maps to t / 0.25 for the
    // first action, and progress above it maps to (t - 0.25) / 0.75 for the second.
    auto* sequence = Sequence::create(ProbeAction::create(1.0f, &first), ProbeAction::create(3.0f, &second), nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 4.0f);
    sequence->startWithTarget(node);

    struct Case
    {
        float t;
        std::vector<float> first;
        std::vector<float> second;
    };
    // Traces: 0.125 / 0.25 = 0.5. At 0.5 the first finishes with 1.0 and the second gets 0.25 /
    // 0.75 = 1/3. At 0.2 the first gets 0.8, after the second is rewound to 0. At 1.0 the first
    // ends with 1.0 again and the second ends with 1.0.
    const Case cases[] = {
        {0.0f, {0.0f}, {}},
        {0.125f, {0.0f, 0.5f}, {}},
        {0.5f, {0.0f, 0.5f, 1.0f}, {1.0f / 3.0f}},
        {0.2f, {0.0f, 0.5f, 1.0f, 0.8f}, {1.0f / 3.0f, 0.0f}}, // backwards: the second rewinds
        {1.0f, {0.0f, 0.5f, 1.0f, 0.8f, 1.0f}, {1.0f / 3.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        sequence->update(c.t);
        ASSERT_EQ(first.size(), c.first.size()) << "t = " << c.t;
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_FLOAT_EQ(first[i], c.first[i]) << "t = " << c.t;
        ASSERT_EQ(second.size(), c.second.size()) << "t = " << c.t;
        for (size_t i = 0; i < second.size(); ++i)
            EXPECT_FLOAT_EQ(second[i], c.second[i]) << "t = " << c.t;
    }
}

TEST_F(IntervalActionTest, SequenceJumpingOverTheSplitFinishesTheFirstActionFirst)
{
    Node* node = makeNode();
    std::vector<float> first;
    std::vector<float> second;
    auto* a = ProbeAction::create(1.0f, &first);
    auto* sequence = Sequence::createWithTwoActions(a, ProbeAction::create(1.0f, &second));
    sequence->startWithTarget(node);
    // A single jump from 0 to 1 never sends the first action a middle value. It gets update(1) and
    // is stopped before the second action starts and also gets update(1).
    sequence->update(1.0f);
    EXPECT_EQ(first, (std::vector<float>{1.0f}));
    EXPECT_EQ(a->stops, 1);
    EXPECT_EQ(second, (std::vector<float>{1.0f}));
}

TEST_F(IntervalActionTest, SequenceOfOneActionLastsItsDuration)
{
    Node* node = makeNode();
    std::vector<float> updates;
    auto* sequence = Sequence::create(ProbeAction::create(0.5f, &updates), nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 0.5f);
    run(sequence, node);
    ticks(32);
    EXPECT_EQ(updates.back(), 1.0f);
    // When the very first argument is the nullptr terminator, there is no action to wrap and
    // create returns nullptr.
    EXPECT_EQ(Sequence::create(nullptr, nullptr), nullptr);
}

TEST_F(IntervalActionTest, SequenceOfTwoCallbacksRunsBothOnItsFirstFrames)
{
    Node* node = makeNode();
    std::vector<int> calls;
    // Both callbacks have zero duration, so the whole sequence is instant. The two callbacks fire
    // across the first two ticks, and the third tick adds nothing because the sequence is done.
    run(Sequence::create(CallFunc::create([&] { calls.push_back(1); }), CallFunc::create([&] { calls.push_back(2); }),
                         nullptr),
        node);
    tick();
    tick();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    tick();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(IntervalActionTest, SequenceWithANullActionIsRefused)
{
    test::LogCapture log;
    // A null second action makes createWithTwoActions return nullptr and log a warning rather than
    // build a half-empty sequence.
    EXPECT_EQ(Sequence::createWithTwoActions(ProbeAction::create(1.0f), nullptr), nullptr);
    EXPECT_TRUE(log.contains("Actions: a sequence needs two actions", engine::LogLevel::Warning));
}

// --- Spawn ------------------------------------------------------------------

TEST_F(IntervalActionTest, SpawnLastsItsLongestActionAndPadsTheShorter)
{
    Node* node = makeNode();
    std::vector<float> shortOne;
    std::vector<float> longOne;
    auto* spawn =
        engine::Spawn::create(ProbeAction::create(1.0f, &shortOne), ProbeAction::create(3.0f, &longOne), nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 3.0f);
    spawn->startWithTarget(node);
    // Progress 0.5 of 3 s is 1.5 s. That is past the short action's 1 s, so it sits at 1.0, while
    // the long action is halfway, at 0.5.
    spawn->update(0.5f);
    EXPECT_EQ(shortOne.back(), 1.0f) << "finished after one of three seconds";
    EXPECT_FLOAT_EQ(longOne.back(), 0.5f);
    spawn->update(1.0f);
    EXPECT_EQ(longOne.back(), 1.0f);
}

// --- Repeat -----------------------------------------------------------------

TEST_F(IntervalActionTest, RepeatOfAnIntervalActionRunsItTimesAndEndsAtOne)
{
    Node* node = makeNode();
    auto* inner = ProbeAction::create(1.0f);
    // The duration is the inner duration times the count: 1 s x 3 = 3 s.
    auto* repeat = engine::Repeat::create(inner, 3);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 3.0f);
    run(repeat, node);
    tick();
    // The plain tick drops its dt. Then 23 x 0.125 = 2.875 s, just short of 3 s, and the next
    // 0.125 s tick completes the repeat.
    ticks(23, 0.125f);
    EXPECT_FALSE(repeat->isDone());
    tick(0.125f);
    EXPECT_TRUE(repeat->isDone());
    EXPECT_EQ(inner->lastUpdate, 1.0f);
    // Three stops end the three repetitions, and the fourth comes when the manager stops the
    // finished repeat.
    EXPECT_EQ(inner->stops, 4) << "three repetitions, then the manager stops the repeat";
}

TEST_F(IntervalActionTest, RepeatOfAnInstantActionRunsItExactlyTimes)
{
    struct Case
    {
        uint32_t times;
        int calls;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 3}})
    {
        Node* node = makeNode();
        int calls = 0;
        // A zero count gives no calls and a repeat that is already done. Counts 1 and 3 fire
        // within the three ticks, so the instant inner action never waits for more frames.
        auto* repeat = engine::Repeat::create(CallFunc::create([&calls] { calls++; }), c.times);
        run(repeat, node);
        ticks(3);
        EXPECT_EQ(calls, c.calls) << c.times << " times";
        EXPECT_TRUE(repeat->isDone());
        // Reversing a clone keeps the duration, including 0 for a repeat of an instant action.
        EXPECT_EQ(repeat->clone()->reverse()->getDuration(), repeat->getDuration());
    }
}

TEST_F(IntervalActionTest, EndlessRepeatKeepsItsRhythmOverALongRun)
{
    // 4294967295 repetitions: the progress per frame is around 1e-12.
    Node* node = makeNode();
    auto* there = MoveBy::create(0.5f, Vec2(10.0f, 0.0f));
    auto* back = MoveBy::create(0.5f, Vec2(-10.0f, 0.0f));
    // Each cycle moves 10 to the right and back in 1 s, so x should stay within 0..10 for the
    // whole run.
    run(engine::Repeat::create(Sequence::create(there, back, nullptr), 4294967295u), node);
    tick();
    float lowest = 0.0f;
    float highest = 0.0f;
    // Over many frames, any error in turning the huge repeat's tiny progress steps into the inner
    // cycle would show as x drifting outside 0..10 or never reaching the far end.
    for (int frame = 0; frame < 60 * 60 * 10; ++frame)
    {
        tick();
        lowest = std::min(lowest, node->getPositionX());
        highest = std::max(highest, node->getPositionX());
    }
    // The 0.01 bounds allow rounding error but not a drift of the cycle's phase. The check that
    // highest is above 9 proves the node still gets near the far end.
    EXPECT_GE(lowest, -0.01f);
    EXPECT_LE(highest, 10.01f);
    EXPECT_GT(highest, 9.0f);
}

// --- RepeatForever ----------------------------------------------------------

TEST_F(IntervalActionTest, RepeatForeverCarriesTheOvershootIntoTheNextCycle)
{
    Node* node = makeNode();
    std::vector<float> updates;
    auto* forever = engine::RepeatForever::create(ProbeAction::create(1.0f, &updates));
    run(forever, node);
    tick();
    tick(0.6f);
    updates.clear();
    // Elapsed goes from 0.6 to 1.2. The inner action first finishes with update(1), then restarts
    // with update(0), and then gets the 0.2 s overshoot as update(0.2).
    tick(0.6f);
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates[0], 1.0f);
    EXPECT_EQ(updates[1], 0.0f);
    EXPECT_NEAR(updates[2], 0.2f, 1e-6f);
    EXPECT_FALSE(forever->isDone());
}

// --- Movement ---------------------------------------------------------------

TEST_F(IntervalActionTest, MoveByStacksWithOtherMovement)
{
    Node* node = makeNode();
    run(MoveBy::create(2.0f, Vec2(100.0f, 0.0f)), node);
    // MoveBy adds its change to the current position, so two of them on one node add up. 150 ticks
    // of 0.02 s make 3 s, which covers both the 2 s move and the 1 s move.
    run(MoveBy::create(1.0f, Vec2(0.0f, 50.0f)), node);
    tick();
    ticks(150, 0.02f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 50.0f);
}

TEST_F(IntervalActionTest, MoveToGoesThereAndHasNoReverse)
{
    Node* node = makeNode();
    node->setPosition(10.0f, 10.0f);
    auto* move = engine::MoveTo::create(1.0f, Vec2(30.0f, -10.0f));
    move->startWithTarget(node);
    // Halfway from (10, 10) to (30, -10) is (20, 0). The start is taken from the node in
    // startWithTarget.
    move->update(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(20.0f, 0.0f));
    move->update(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(30.0f, -10.0f));
    EXPECT_EQ(move->reverse(), nullptr);
    EXPECT_EQ(MoveBy::create(1.0f, Vec3(1, 2, 3))->reverse()->clone()->getDuration(), 1.0f);
}

TEST_F(IntervalActionTest, JumpPeaksAtItsHeightMidJump)
{
    Node* node = makeNode();
    // Two jumps in 1 s take 0.5 s each and rise to 40 in the middle of each. So y is 40 at 0.25
    // and 0.75 and 0 at 0.5 and 1.0, while x moves linearly to 100.
    auto* jump = engine::JumpBy::create(1.0f, Vec2(100.0f, 0.0f), 40.0f, 2);
    jump->startWithTarget(node);
    const struct
    {
        float t;
        Vec2 position;
    } cases[] = {{0.25f, {25.0f, 40.0f}}, {0.5f, {50.0f, 0.0f}}, {0.75f, {75.0f, 40.0f}}, {1.0f, {100.0f, 0.0f}}};
    for (const auto& c : cases)
    {
        jump->update(c.t);
        EXPECT_NEAR(node->getPositionX(), c.position.x, 1e-4f) << c.t;
        EXPECT_NEAR(node->getPositionY(), c.position.y, 1e-4f) << c.t;
    }
    // JumpTo starts from the node's (100, 0), left by the JumpBy above, and ends exactly at its
    // target.
    auto* to = engine::JumpTo::create(1.0f, Vec2(0.0f, 0.0f), 10.0f, 1);
    to->startWithTarget(node);
    to->update(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(to->reverse(), nullptr);
}

TEST_F(IntervalActionTest, NegativeJumpAndBlinkCountsAreTakenAsZero)
{
    test::LogCapture log;
    Node* node = makeNode();
    // A count of -3 is logged and used as 0. Halfway then gives only the straight move: 10 x 0.5 =
    // 5 in x and no height.
    auto* jump = engine::JumpBy::create(1.0f, Vec2(10.0f, 0.0f), 40.0f, -3);
    jump->startWithTarget(node);
    jump->update(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(5.0f, 0.0f)) << "no jumps, the move only";
    auto* blink = engine::Blink::create(1.0f, -1);
    blink->startWithTarget(node);
    blink->update(0.5f);
    // stop() puts back the visibility the node had at start, so the node is visible even with a
    // blink count taken as 0.
    blink->stop();
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(log.count("is taken as 0"), 2u);
}

// --- Rotate, scale ----------------------------------------------------------

TEST_F(IntervalActionTest, RotateByTurnsRotationOrSkewAngles)
{
    Node* node = makeNode();
    auto* both = engine::RotateBy::create(1.0f, 90.0f);
    both->startWithTarget(node);
    both->update(0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 45.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 45.0f);

    // The first RotateBy left rotation and skew Y at 45 and skew X at 45 as well. Adding 10 and 20
    // gives 55 and 65.
    auto* skew = engine::RotateBy::create(1.0f, 10.0f, 20.0f);
    skew->startWithTarget(node);
    skew->update(1.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 55.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 65.0f);

    // The Vec3 form adds to each 3D angle. z ends at 85, which means the z angle started from the
    // 55 left by the skew step.
    auto* spatial = engine::RotateBy::create(1.0f, Vec3(10.0f, 20.0f, 30.0f));
    spatial->startWithTarget(node);
    spatial->update(1.0f);
    EXPECT_FLOAT_EQ(node->getRotation3D().x, 10.0f);
    EXPECT_FLOAT_EQ(node->getRotation3D().y, 20.0f);
    EXPECT_FLOAT_EQ(node->getRotation3D().z, 85.0f);

    // After the 3D step, skew X reads 85. The reverse of the (10, 20) skew takes off 10, leaving
    // 75.
    auto* back = skew->reverse();
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 75.0f);
}

TEST_F(IntervalActionTest, ScaleToAndScaleBy)
{
    Node* node = makeNode();
    node->setScale(2.0f);
    auto* to = engine::ScaleTo::create(1.0f, 4.0f);
    to->startWithTarget(node);
    to->update(0.5f);
    // One ScaleTo value drives every axis, including z. Halfway from 2 to 4 is 3.
    EXPECT_FLOAT_EQ(node->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 3.0f);
    EXPECT_EQ(to->reverse(), nullptr);

    node->setScale(2.0f);
    // ScaleBy multiplies the start scale 2 by 3 in x and 0.5 in y, giving 6 and 1. z is not given
    // and stays 2.
    auto* by = engine::ScaleBy::create(1.0f, 3.0f, 0.5f);
    by->startWithTarget(node);
    by->update(1.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 6.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 2.0f);
    // The reverse divides by the same factors: 6 / 3 = 2 and 1 / 0.5 = 2.
    auto* back = by->reverse();
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2.0f);
}

// --- Blink, fades, delay ----------------------------------------------------

TEST_F(IntervalActionTest, BlinkHidesEachFirstHalfAndRestoresVisibility)
{
    Node* node = makeNode();
    // Two blinks in 1 s give slices of 0.5 s. The node is hidden in the first half of each slice,
    // at 0.1 and 0.6, and visible in the second half, at 0.3 and 0.9.
    auto* blink = engine::Blink::create(1.0f, 2);
    blink->startWithTarget(node);
    const struct
    {
        float t;
        bool visible;
    } cases[] = {{0.1f, false}, {0.3f, true}, {0.6f, false}, {0.9f, true}};
    for (const auto& c : cases)
    {
        blink->update(c.t);
        EXPECT_EQ(node->isVisible(), c.visible) << c.t;
    }
    node->setVisible(false);
    // stop() restores the visibility saved at start, which is visible, even though the node was
    // hidden just before.
    blink->stop();
    EXPECT_TRUE(node->isVisible());
}

TEST_F(IntervalActionTest, FadeToTruncatesTheOpacity)
{
    Node* node = makeNode();
    node->setOpacity(0);
    auto* fade = engine::FadeTo::create(1.0f, 255);
    fade->startWithTarget(node);
    fade->update(0.5f);
    // Halfway from 0 to 255 is 127.5, which is truncated to 127 rather than rounded.
    EXPECT_EQ(node->getOpacity(), 127);
    EXPECT_EQ(fade->reverse(), nullptr);
}

TEST_F(IntervalActionTest, ReversedFadeReturnsToWhereItsSourceBeganAndKeepsTheSourceAlive)
{
    Node* node = makeNode();
    node->setOpacity(100);
    RefPtr<FiniteTimeAction> back;
    {
        RefPtr<engine::FadeIn> in(engine::FadeIn::create(1.0f));
        in->startWithTarget(node);
        in->update(1.0f);
        EXPECT_EQ(node->getOpacity(), 255);
        // The RefPtr takes its own reference, so the reverse outlives the scope that ends on the
        // next line.
        back.reset(in->reverse());
    }
    drainPool(); // the fade-in now lives only through its reverse
    back->startWithTarget(node);
    back->update(1.0f);
    // The reverse goes back to 100, the opacity its source started from, and not to a fixed 0.
    EXPECT_EQ(node->getOpacity(), 100);

    auto* out = engine::FadeOut::create(1.0f);
    out->startWithTarget(node);
    out->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 0);
    // The FadeOut started at 100, so its reverse comes back up to 100. The clone fades to 0 again.
    auto* outBack = out->reverse();
    outBack->startWithTarget(node);
    outBack->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 100);
    auto* copy = out->clone();
    copy->startWithTarget(node);
    copy->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(IntervalActionTest, DelayWaitsWithoutChangingAnything)
{
    Node* node = makeNode();
    node->setPosition(3.0f, 4.0f);
    auto* delay = engine::DelayTime::create(0.5f);
    run(delay, node);
    ticks(31);
    // ticks(31) runs long enough for the 0.5 s delay to finish; a cleared target shows the manager
    // stopped it.
    EXPECT_TRUE(delay->getTarget() == nullptr);
    EXPECT_EQ(node->getPosition(), Vec2(3.0f, 4.0f));
    // A delay's reverse is another delay with the same 0.5 s.
    EXPECT_FLOAT_EQ(delay->reverse()->getDuration(), 0.5f);
}

} // namespace
