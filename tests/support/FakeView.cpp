/*
 * Builds headless GL views with three kinds of ownership: a plain object, an autoreleased one, or
 * one handed to a director through a reference-holding pointer.
 */
#include "support/FakeView.h"

#include "engine/core/RefPtr.h"
#include "engine/scene/Director.h"

namespace test
{

FakeView::FakeView(float width, float height, bool designed)
{
    // Both sizes zero means no frame at all, so neither the frame nor the design size is set.
    if (width == 0 && height == 0)
        return;
    setFrameSize(width, height);
    if (designed)
        setDesignResolutionSize(width, height, engine::ResolutionPolicy::EXACT_FIT);
}

FakeView* FakeView::create(float width, float height, bool designed)
{
    auto* view = new FakeView(width, height, designed);
    view->autorelease();
    return view;
}

FakeView* FakeView::install(engine::Director* director, float width, float height, bool designed)
{
    auto view = engine::RefPtr<FakeView>::adopt(new FakeView(width, height, designed));
    // Once the local RefPtr goes, the returned pointer stays valid only while the director keeps
    // the view.
    director->setOpenGLView(view.get());
    return view.get();
}

} // namespace test
