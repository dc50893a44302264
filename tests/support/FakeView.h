#pragma once

#include "engine/scene/GLView.h"

namespace engine
{
class Director;
}

namespace test
{

/// A GL view with no surface of its own: drawing goes to whatever GL context
/// is current (a GlTest's) or nowhere; swapping does nothing.
class FakeView : public engine::GLView
{
public:
    /// A frame of width x height pixels (none when both are 0) and, when
    /// `designed`, a design resolution of the same size (EXACT_FIT).
    explicit FakeView(float width = 0, float height = 0, bool designed = true);
    /// The same, autoreleased.
    static FakeView* create(float width, float height, bool designed = true);
    /// The same, given to `director`, which then holds its only reference: the view goes with the director.
    static FakeView* install(engine::Director* director, float width, float height, bool designed = true);

    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
};

} // namespace test
