/*
 * Drives TouchBatch, which gathers finger points of one phase and hands them to a view as one
 * call, against a RecordingView that records each call. A batch holds at most 15 fingers. Adding a
 * 16th, changing phase or repeating a finger sends what is gathered first, and flush sends the
 * rest. An empty batch sends nothing.
 */
#include "engine/platform/TouchBatch.h"

#include "support/RecordingView.h"

#include <gtest/gtest.h>

using engine::TouchBatch;
using Phase = test::RecordingView::Phase;

namespace
{

class TouchBatchTest : public ::testing::Test
{
protected:
    // Fingers left down would stay in the shared active-touch count and carry into the next test.
    void TearDown() override { view->cancelAllTouches(); }

    test::RecordingView* view = test::RecordingView::create(640, 1136);
};

} // namespace

TEST_F(TouchBatchTest, AFullBatchIsSentBeforeTheNextFinger)
{
    TouchBatch batch;
    // With 20 fingers, the 16th sends ids 0..14 as one call and leaves 15..19 in the batch.
    for (intptr_t id = 0; id < 20; ++id)
        batch.add(*view, TouchBatch::Phase::BEGAN, id, static_cast<float>(id), 1.0f);
    ASSERT_EQ(view->calls.size(), 1u) << "the full batch went out when the 16th finger came";
    ASSERT_EQ(view->calls[0].ids.size(), 15u);
    EXPECT_EQ(view->calls[0].ids.back(), 14);
    EXPECT_EQ(view->calls[0].xs.back(), 14.0f);
    EXPECT_EQ(batch.getCount(), 5);

    batch.flush(*view);
    ASSERT_EQ(view->calls.size(), 2u);
    EXPECT_EQ(view->calls[1].ids.front(), 15);
    EXPECT_TRUE(batch.isEmpty());
    batch.flush(*view);
    EXPECT_EQ(view->calls.size(), 2u) << "an empty batch sends nothing";
}

TEST_F(TouchBatchTest, EndingTwentyFingersLeavesNoneDown)
{
    TouchBatch batch;
    for (intptr_t id = 0; id < 20; ++id)
        batch.add(*view, TouchBatch::Phase::BEGAN, id, 1.0f, 1.0f);
    batch.flush(*view);
    // All 20 BEGAN points reach the view, but it keeps only 15 of them down.
    EXPECT_EQ(view->getActiveTouchCount(), 15) << "the view tracks 15 fingers";

    // They lift in another order than they went down.
    for (intptr_t id = 19; id >= 0; --id)
        batch.add(*view, TouchBatch::Phase::ENDED, id, 1.0f, 1.0f);
    batch.flush(*view);
    EXPECT_EQ(view->getActiveTouchCount(), 0);
}

TEST_F(TouchBatchTest, PhaseChangeOrRepeatedFingerSendsFirst)
{
    TouchBatch batch;
    batch.add(*view, TouchBatch::Phase::BEGAN, 1, 0, 0);
    batch.add(*view, TouchBatch::Phase::BEGAN, 2, 0, 0);
    batch.add(*view, TouchBatch::Phase::MOVED, 1, 5, 5);
    batch.add(*view, TouchBatch::Phase::MOVED, 2, 6, 6);
    // The repeated finger sends the MOVED batch {1,2} first and starts a new batch; the ENDED that
    // follows again sends first, as its phase differs.
    batch.add(*view, TouchBatch::Phase::MOVED, 1, 7, 7); // finger 1 again: its second point
    batch.add(*view, TouchBatch::Phase::ENDED, 1, 7, 7);
    batch.flush(*view);

    struct Expected
    {
        Phase phase;
        std::vector<intptr_t> ids;
    };
    const Expected expected[] = {
        {Phase::BEGAN, {1, 2}}, {Phase::MOVED, {1, 2}}, {Phase::MOVED, {1}}, {Phase::ENDED, {1}}};
    ASSERT_EQ(view->calls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(view->calls[i].phase, expected[i].phase) << i;
        EXPECT_EQ(view->calls[i].ids, expected[i].ids) << i;
    }
    EXPECT_EQ(view->calls[2].xs[0], 7.0f);
}
