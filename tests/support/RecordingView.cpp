/*
 * Builds RecordingView objects and logs each touch call before passing it on to GLView's own
 * handling, so tests can check both what arrived and what the view did with it.
 */
#include "support/RecordingView.h"

namespace test
{

RecordingView* RecordingView::create(float width, float height)
{
    // The constructor is private, so views come only from here, already sized to the given frame
    // and autoreleased.
    auto* view = new RecordingView();
    view->setFrameSize(width, height);
    view->autorelease();
    return view;
}

void RecordingView::record(Phase phase, int count, const intptr_t ids[], const float xs[], const float ys[])
{
    // The three arrays are copied element by element, so the record does not keep the caller's
    // pointers; a count of 0 gives a call with empty lists.
    Call call{phase, {}, {}, {}};
    for (int i = 0; i < count; ++i)
    {
        call.ids.push_back(ids[i]);
        call.xs.push_back(xs[i]);
        call.ys.push_back(ys[i]);
    }
    calls.push_back(call);
}

void RecordingView::handleTouchesBegin(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    record(Phase::BEGAN, count, ids, xs, ys);
    // Recorded first, so the call is in the list even when the base handling ignores it.
    GLView::handleTouchesBegin(count, ids, xs, ys);
}

void RecordingView::handleTouchesMove(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    record(Phase::MOVED, count, ids, xs, ys);
    GLView::handleTouchesMove(count, ids, xs, ys);
}

void RecordingView::handleTouchesEnd(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    record(Phase::ENDED, count, ids, xs, ys);
    GLView::handleTouchesEnd(count, ids, xs, ys);
}

void RecordingView::handleTouchesCancel(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    record(Phase::CANCELLED, count, ids, xs, ys);
    GLView::handleTouchesCancel(count, ids, xs, ys);
}

} // namespace test
