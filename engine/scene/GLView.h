#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Size.h"

namespace engine
{

/// How the design resolution maps onto the frame.
enum class ResolutionPolicy : int32_t
{
    EXACT_FIT = 0,
    NO_BORDER = 1,
    SHOW_ALL = 2,
    FIXED_HEIGHT = 3,
    FIXED_WIDTH = 4,
    UNKNOWN = 5,
};

/// The view the Director draws into: frame size in pixels, design resolution
/// in points. Platform views (headless, windowed) derive from it.
class GLView : public Ref
{
public:
    ~GLView() override = default;

    /// Stops the frame driver and releases the view.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    /// Presents the frame.
    virtual void swapBuffers() = 0;
    /// Makes the view's GL context current on the calling thread.
    virtual void makeContextCurrent() {}
    /// Collects input that arrived since the last frame.
    virtual void pollEvents() {}

    virtual const Size& getFrameSize() const { return m_screenSize; }
    virtual void setFrameSize(float width, float height);
    virtual const Size& getDesignResolutionSize() const { return m_designResolutionSize; }
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    ResolutionPolicy getResolutionPolicy() const { return m_resolutionPolicy; }

protected:
    GLView() = default;

    Size m_screenSize;
    Size m_designResolutionSize;
    ResolutionPolicy m_resolutionPolicy = ResolutionPolicy::UNKNOWN;
};

} // namespace engine
