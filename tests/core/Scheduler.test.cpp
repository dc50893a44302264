/*
 * Tests the engine Scheduler: interval timers that call a member function of a Ref target,
 * per-frame callbacks keyed by a pointer, pausing, time scale, and functions posted to run on the
 * engine thread. The fixture owns one Scheduler and one Target through RefPtr adopt, and its
 * schedule helper registers Target::tick. Each test drives time by calling update with chosen
 * frame lengths, then compares the dt values the target recorded with a traced expectation. A
 * timer's first update after scheduling only starts it and fires nothing, which is why most tests
 * open with update(0.0f).
 */
#include "engine/core/Scheduler.h"

#include "engine/core/RefPtr.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Scheduler;

namespace
{

// A target whose timer callbacks record what they saw.
class Target : public engine::Ref
{
public:
    // Each tick's dt, in call order.
    std::vector<float> calls;
    // Runs after each tick has been recorded, for tests that change the schedule from inside a
    // callback.
    std::function<void()> onTick;

    void tick(float dt)
    {
        calls.push_back(dt);
        if (onTick)
            onTick();
    }
    void other(float dt) { otherCalls.push_back(dt); }
    std::vector<float> otherCalls;
};

class SchedulerTest : public ::testing::Test
{
protected:
    engine::RefPtr<Scheduler> scheduler = engine::RefPtr<Scheduler>::adopt(new Scheduler());
    engine::RefPtr<Target> target = engine::RefPtr<Target>::adopt(new Target());

    // Defaults are repeat forever and no delay. The final false is passed to schedule unchanged.
    void schedule(float interval, uint32_t repeat = engine::kRepeatForever, float delay = 0.0f)
    {
        scheduler->schedule(static_cast<engine::SEL_SCHEDULE>(&Target::tick), target.get(), interval, repeat, delay,
                            false);
    }
};

} // namespace

TEST_F(SchedulerTest, ZeroIntervalFiresEveryFrameButNotTheFirst)
{
    schedule(0.0f);
    // This first update only starts the timer, so 0.5 is never reported.
    scheduler->update(0.5f);
    EXPECT_TRUE(target->calls.empty());
    scheduler->update(0.25f);
    scheduler->update(0.1f);
    EXPECT_EQ(target->calls, (std::vector<float>{0.25f, 0.1f}));
}

TEST_F(SchedulerTest, LongFrameCatchesUpWholeIntervals)
{
    schedule(1.0f);
    scheduler->update(0.0f);
    // 3.5 s holds three whole 1 s intervals. That gives three calls, each reporting the interval,
    // and carries 0.5 s forward.
    scheduler->update(3.5f);
    EXPECT_EQ(target->calls, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    scheduler->update(0.5f); // keeps the 0.5 s left over
    EXPECT_EQ(target->calls.size(), 4u);
}

TEST_F(SchedulerTest, CatchUpAfterALongStallIsBoundedAndDropsTheRest)
{
    schedule(0.1f);
    scheduler->update(0.0f);
    // This frame would owe about ten million 0.1 s calls. The timer stops at kMaxCatchUp calls and
    // drops the remaining time.
    scheduler->update(1.0e6f);
    EXPECT_EQ(target->calls.size(), size_t(engine::Timer::kMaxCatchUp));
    // Nothing is owed to the next frame.
    target->calls.clear();
    scheduler->update(0.1f);
    EXPECT_EQ(target->calls.size(), 1u);
}

TEST_F(SchedulerTest, RepeatAndDelayCountCalls)
{
    struct Case
    {
        float interval;
        uint32_t repeat;
        float delay;
        std::vector<float> frames;
        std::vector<float> expected;
    };
    // Trace of the first case: the frames of 0 and 1 only start the timer and advance it, and the
    // second 1 s frame reaches the 2 s delay, giving one call that reports 2. Third case: the 1.5
    // s frame first ends the delay, reporting 1.0, then the zero interval fires again with the 0.5
    // left over.
    const Case cases[] = {
        // repeat 0 with a delay: one call reporting the delay, then removed
        {0.0f, 0, 2.0f, {0.0f, 1.0f, 1.0f, 1.0f, 1.0f}, {2.0f}},
        // repeat n gives n + 1 calls
        {1.0f, 2, 0.0f, {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}},
        // a delayed zero-interval timer fires twice in the frame its delay ends
        {0.0f, engine::kRepeatForever, 1.0f, {0.0f, 1.5f}, {1.0f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        auto t = engine::RefPtr<Target>::adopt(new Target());
        scheduler->schedule(static_cast<engine::SEL_SCHEDULE>(&Target::tick), t.get(), c.interval, c.repeat, c.delay,
                            false);
        for (float dt : c.frames)
            scheduler->update(dt);
        EXPECT_EQ(t->calls, c.expected) << "interval " << c.interval << " repeat " << c.repeat << " delay " << c.delay;
        // Only the repeat-forever case is still scheduled after its frames; the timers with a
        // repeat count have removed themselves.
        EXPECT_EQ(scheduler->isScheduled(static_cast<engine::SEL_SCHEDULE>(&Target::tick), t.get()),
                  c.repeat == engine::kRepeatForever);
    }
}

TEST_F(SchedulerTest, SchedulingAgainOnlyChangesTheInterval)
{
    schedule(1.0f);
    scheduler->update(0.0f);
    scheduler->update(0.6f);
    // Scheduling the same selector and target again replaces the interval but keeps the 0.6 s
    // already elapsed, which is past the new 0.5.
    schedule(0.5f);
    scheduler->update(0.0f); // elapsed 0.6 kept: fires once with the new interval
    EXPECT_EQ(target->calls, (std::vector<float>{0.5f}));
}

TEST_F(SchedulerTest, TimerRemovingItselfIsNotCalledAgain)
{
    // Unscheduling from inside its own callback must also stop that frame's catch-up loop.
    target->onTick = [this] { scheduler->unschedule(static_cast<engine::SEL_SCHEDULE>(&Target::tick), target.get()); };
    schedule(1.0f);
    scheduler->update(0.0f);
    scheduler->update(5.0f); // would be five calls without the removal
    EXPECT_EQ(target->calls.size(), 1u);
    EXPECT_FALSE(scheduler->isScheduled(static_cast<engine::SEL_SCHEDULE>(&Target::tick), target.get()));
    scheduler->update(5.0f);
    EXPECT_EQ(target->calls.size(), 1u);
}

TEST_F(SchedulerTest, TimerAddedDuringItsTargetsPassStartsInThatPass)
{
    target->onTick = [this]
    {
        target->onTick = nullptr;
        // A shorter schedule overload with interval 0, called while tick for the same target is
        // running.
        scheduler->schedule(static_cast<engine::SEL_SCHEDULE>(&Target::other), target.get(), 0.0f, false);
    };
    schedule(0.0f);
    scheduler->update(0.0f);
    scheduler->update(0.1f); // tick runs, adds `other`, whose first update only starts it
    EXPECT_TRUE(target->otherCalls.empty());
    scheduler->update(0.2f);
    EXPECT_EQ(target->otherCalls, (std::vector<float>{0.2f}));
}

TEST_F(SchedulerTest, PerFrameCallbacksRunByPriorityThenRegistration)
{
    std::vector<std::string> order;
    int a, b, c, d;
    // Lower priority runs first. Equal priorities keep registration order, so the two entries at 5
    // run first then second. The keys are the addresses of the local ints.
    scheduler->schedulePerFrame([&](float) { order.push_back("5 first"); }, &a, 5, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("-3"); }, &b, -3, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("0"); }, &c, 0, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("5 second"); }, &d, 5, false);
    scheduler->update(0.016f);
    EXPECT_EQ(order, (std::vector<std::string>{"-3", "0", "5 first", "5 second"}));
}

TEST_F(SchedulerTest, UnscheduleUpdateInsideCallbackAndRevival)
{
    int key;
    int calls = 0;
    int revivedCalls = 0;
    scheduler->schedulePerFrame(
        [&](float)
        {
            ++calls;
            // Removing its own entry from inside the callback works: the entry is gone once this
            // update returns.
            scheduler->unscheduleUpdate(&key);
        },
        &key, 0, false);
    scheduler->update(0.1f);
    EXPECT_FALSE(scheduler->hasPerFrameEntry(&key));
    scheduler->update(0.1f);
    EXPECT_EQ(calls, 1);

    // Scheduling again within the same frame revives the old entry.
    int other;
    scheduler->schedulePerFrame(
        [&](float)
        {
            // This runs at priority -1, ahead of key's entry at 0, on both frames. It unschedules
            // key and schedules a new callback under key within the same frame, and the old
            // callback is the one kept. So calls goes from 1 to 3 while the new callback never
            // runs.
            scheduler->unscheduleUpdate(&key);
            scheduler->schedulePerFrame([&](float) { ++revivedCalls; }, &key, 0, false);
        },
        &other, -1, false);
    scheduler->schedulePerFrame([&](float) { ++calls; }, &key, 0, false);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(revivedCalls, 0);
    EXPECT_EQ(calls, 3); // the old callback kept running
}

TEST_F(SchedulerTest, MinPriorityKeepsNegativeEntries)
{
    int neg, zero, pos;
    scheduler->schedulePerFrame([](float) {}, &neg, -1, false);
    scheduler->schedulePerFrame([](float) {}, &zero, 0, false);
    scheduler->schedulePerFrame([](float) {}, &pos, 1, false);
    schedule(1.0f);
    // Removes the per-frame entries with priority 0 or above, and the interval timer too, leaving
    // only the negative entry.
    scheduler->unscheduleAllWithMinPriority(0);
    EXPECT_TRUE(scheduler->hasPerFrameEntry(&neg));
    EXPECT_FALSE(scheduler->hasPerFrameEntry(&zero));
    EXPECT_FALSE(scheduler->hasPerFrameEntry(&pos));
    EXPECT_FALSE(scheduler->isScheduled(static_cast<engine::SEL_SCHEDULE>(&Target::tick), target.get()));
}

TEST_F(SchedulerTest, PauseAndResumeTarget)
{
    int frames = 0;
    scheduler->schedulePerFrame([&](float) { ++frames; }, target.get(), 0, false);
    schedule(0.0f);
    scheduler->update(0.1f);
    // Pausing the target stops both the per-frame entry keyed by the target and its tick timer.
    scheduler->pauseTarget(target.get());
    EXPECT_TRUE(scheduler->isTargetPaused(target.get()));
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(target->calls.empty());
    scheduler->resumeTarget(target.get());
    // The timer was started by the first 0.1 frame before the pause, so after resume it fires at
    // once and reports the whole 0.3.
    scheduler->update(0.3f);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(target->calls, (std::vector<float>{0.3f}));
}

TEST_F(SchedulerTest, TimeScaleScalesEveryCallback)
{
    float seen = 0.0f;
    int key;
    // The scale multiplies dt before any callback sees it: 0.2 reaches both the per-frame callback
    // and the timer as 0.1.
    scheduler->setTimeScale(0.5f);
    scheduler->schedulePerFrame([&](float dt) { seen = dt; }, &key, 0, false);
    schedule(0.0f);
    scheduler->update(0.0f);
    scheduler->update(0.2f);
    EXPECT_FLOAT_EQ(seen, 0.1f);
    EXPECT_EQ(target->calls, (std::vector<float>{0.1f}));
}

TEST_F(SchedulerTest, PostedFunctionsRunAfterTimersAndLaterOnesWait)
{
    std::vector<std::string> order;
    target->onTick = [&] { order.push_back("timer"); };
    schedule(0.0f);
    scheduler->update(0.0f);
    // Posted functions run after the frame's timers. A function posted while the queue is running
    // waits for the next update.
    scheduler->performFunctionInEngineThread(
        [&]
        {
            order.push_back("posted");
            scheduler->performFunctionInEngineThread([&] { order.push_back("posted later"); });
        });
    scheduler->update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "posted"}));
    scheduler->update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "posted", "timer", "posted later"}));
}

TEST_F(SchedulerTest, BadRequestsAreIgnored)
{
    test::LogCapture log;
    // The two schedule calls and the empty per-frame and posted functions each log once. The three
    // unschedule calls with null log nothing, so there are four problems in all.
    scheduler->schedule(nullptr, target.get(), 1.0f, false);
    scheduler->schedule(static_cast<engine::SEL_SCHEDULE>(&Target::tick), nullptr, 1.0f, false);
    scheduler->schedulePerFrame(nullptr, target.get(), 0, false);
    scheduler->performFunctionInEngineThread(nullptr);
    scheduler->unschedule(nullptr, target.get());
    scheduler->unscheduleUpdate(nullptr);
    scheduler->unscheduleAllForTarget(nullptr);
    EXPECT_EQ(log.count("Scheduler: schedule needs a selector and a target"), 2u);
    EXPECT_EQ(log.count("Scheduler: schedulePerFrame needs a target and a callback"), 1u);
    EXPECT_EQ(log.count("Scheduler: performFunctionInEngineThread with an empty function ignored"), 1u);
    EXPECT_EQ(log.problems().size(), 4u);
    scheduler->update(1.0f);
    EXPECT_TRUE(target->calls.empty());
    EXPECT_FALSE(scheduler->isScheduled(static_cast<engine::SEL_SCHEDULE>(&Target::tick), target.get()));
    // A negative interval behaves as 0: every frame.
    schedule(-1.0f);
    scheduler->update(0.0f);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(target->calls.size(), 2u);
}
