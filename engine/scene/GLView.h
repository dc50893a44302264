#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

#include <cstdint>
#include <string>

namespace engine
{

/// How the design resolution maps onto the frame.
enum class ResolutionPolicy : int32_t
{
    /// Each axis scaled on its own; the design area fills the frame.
    EXACT_FIT = 0,
    /// One scale, the larger: fills the frame, an axis may be cut off.
    NO_BORDER = 1,
    /// One scale, the smaller: all of the design area shows, with borders.
    SHOW_ALL = 2,
    /// One scale from the height; the design width is widened to the frame.
    FIXED_HEIGHT = 3,
    /// One scale from the width; the design height is widened to the frame.
    FIXED_WIDTH = 4,
    UNKNOWN = 5,
};

/// Bits per channel of the GL surfaces views create.
struct GLContextAttrs
{
    int redBits = 5;
    int greenBits = 6;
    int blueBits = 5;
    int alphaBits = 0;
    int depthBits = 16;
    int stencilBits = 0;
};

/// The view the Director draws into.
///
/// Knows the surface size in pixels (the frame size), the size in design
/// points the game is laid out for, the resolution policy fitting one onto
/// the other and the resulting scale factors and viewport rectangle (pixels;
/// its origin is negative on an axis NO_BORDER cuts off). Raw platform
/// touches (ids and pixels, origin top left) enter through the
/// handleTouches* calls and leave as touch events in design points.
///
/// Platform views (headless, windowed) derive from it. Engine thread only.
class GLView : public Ref
{
public:
    /// Most fingers tracked at once; further fingers are ignored.
    static constexpr int kMaxTouches = 15;

    ~GLView() override = default;

    /// Stops the frame driver; the Director lets go of the view right after.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    /// Presents the frame.
    virtual void swapBuffers() = 0;
    /// Shows or hides the on-screen keyboard; no-op where there is none.
    virtual void setIMEKeyboardState(bool open) { (void)open; }
    /// Makes the view's GL context current on the calling thread.
    virtual void makeContextCurrent() {}
    virtual bool windowShouldClose() { return false; }
    virtual void pollEventsAlias() { pollEvents(); }
    /// Collects input that arrived since the last frame.
    virtual void pollEvents() {}

    virtual const Size& getFrameSize() const { return m_screenSize; }
    /// Sets the frame size and the design resolution size to (width, height).
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float zoomFactor) { (void)zoomFactor; }
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual void setCursorVisible(bool visible) { (void)visible; }
    virtual int getRetinaFactor() const { return 1; }
    /// False: the base view has no content scale of its own.
    virtual bool setContentScaleFactor(float scaleFactor);
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return getContentScaleFactor() == 2.0f; }

    /// Design points shown: with NO_BORDER the frame over the scale,
    /// otherwise the design resolution size.
    virtual Size getVisibleSize() const;
    /// Lower-left visible design point: non-zero only with NO_BORDER.
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;

    /// Ignored when width or height is 0. Otherwise stores size and policy
    /// and recomputes scales and viewport; the Director follows when this is
    /// its view.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const { return m_designResolutionSize; }

    /// Converts a rectangle in design points to pixels and makes it the
    /// cameras' default viewport. Makes no GL call.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    /// glScissor of the rectangle converted to pixels (truncated).
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    /// The GL scissor box converted back to design points.
    virtual Rect getScissorRect();

    /// Fingers going down: `count` entries of platform ids and pixel points
    /// (origin at the top left of the surface). Each id not yet down takes
    /// the lowest free of kMaxTouches slots, which becomes its Touch's id; it
    /// is ignored when all are taken. Ids already down are skipped. Touches
    /// added are dispatched as one BEGAN event.
    virtual void handleTouchesBegin(int count, const intptr_t ids[], const float xs[], const float ys[]);
    /// Known ids get their new points and are dispatched as one MOVED event.
    virtual void handleTouchesMove(int count, const intptr_t ids[], const float xs[], const float ys[]);
    /// Known ids get their last points, free their slots and are dispatched
    /// as one ENDED event; their Touch objects are released afterwards.
    virtual void handleTouchesEnd(int count, const intptr_t ids[], const float xs[], const float ys[]);
    /// As handleTouchesEnd, with a CANCELLED event.
    virtual void handleTouchesCancel(int count, const intptr_t ids[], const float xs[], const float ys[]);
    /// Cancels every finger still down at its last point (focus lost).
    void cancelAllTouches();
    /// Fingers down, over all views.
    static int getActiveTouchCount();

    virtual void setViewName(const std::string& viewName) { m_viewName = viewName; }
    const std::string& getViewName() const { return m_viewName; }

    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    const Rect& getViewPortRect() const { return m_viewPortRect; }
    ResolutionPolicy getResolutionPolicy() const { return m_resolutionPolicy; }

    /// Every view's surfaces: process-wide.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

protected:
    GLView() = default;

    /// Recomputes scales and viewport from frame, design size and policy;
    /// does nothing until all four sizes are positive.
    void updateDesignResolutionSize();
    /// The shared part of handleTouchesEnd and handleTouchesCancel; `code`
    /// is an EventTouch::EventCode.
    void handleTouchesOfEndOrCancel(int32_t code, int count, const intptr_t ids[], const float xs[], const float ys[]);
    /// A pixel of the frame (origin top left) in design points.
    Vec2 toDesignPoint(float x, float y) const;

    Size m_screenSize;
    Size m_designResolutionSize;
    Rect m_viewPortRect;
    std::string m_viewName;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    ResolutionPolicy m_resolutionPolicy = ResolutionPolicy::UNKNOWN;
};

} // namespace engine
