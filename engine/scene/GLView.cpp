/*
 * Turns platform touch input into touch events and maps between pixels and design points. Every
 * view shares one table of touch slots: handleTouchesBegin gives each new platform id the lowest
 * free slot and a new Touch, move updates it, and end or cancel frees the slot and hands its Touch
 * reference to the dispatch, which releases it afterwards. updateDesignResolutionSize derives the
 * scales and pixel viewport from frame size, design size and policy, and the conversion helpers
 * apply them in both directions.
 */
#include "engine/scene/GLView.h"

#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventTouch.h"
#include "engine/scene/Touch.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <vector>

namespace engine
{

namespace
{

// Process-wide copy, set and returned by value.
GLContextAttrs s_glContextAttrs;

// Fingers down, shared by every view: one Touch per slot from began until
// ended or cancelled, so listeners see one object per finger.
struct TouchSlots
{
    Touch* touches[GLView::kMaxTouches] = {};
    // Last pixel point of each slot, for cancelling without new input.
    float lastX[GLView::kMaxTouches] = {};
    float lastY[GLView::kMaxTouches] = {};
    // Bit i is set while slot i holds a finger; the 15 slots fit in the low bits.
    uint32_t usedBits = 0;
    // Maps platform id to slot; its size is the number of fingers down.
    std::map<intptr_t, int> slotOfId;
};

TouchSlots& touchSlots()
{
    // Function-local static, created on first use and shared by all views.
    static TouchSlots slots;
    return slots;
}

int takeFreeSlot(TouchSlots& slots)
{
    // Claims the lowest clear bit and returns its index, or -1 when all kMaxTouches bits are set.
    // Example: usedBits 0b1011 returns 2 and leaves 0b1111.
    for (int i = 0; i < GLView::kMaxTouches; ++i)
    {
        const uint32_t bit = 1u << i;
        if (!(slots.usedBits & bit))
        {
            slots.usedBits |= bit;
            return i;
        }
    }
    return -1;
}

bool validTouchArrays(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    // An empty batch is rejected quietly and a batch with a null array with a warning; callers
    // then return without touching the slots.
    if (count <= 0)
        return false;
    if (!ids || !xs || !ys)
    {
        logWarning("GLView: %d touches without their ids or points, ignored", count);
        return false;
    }
    return true;
}

void dispatchTouches(EventTouch::EventCode code, const std::vector<Touch*>& touches)
{
    // Held for the whole dispatch: a listener may cancel or end them all
    // while later listeners still read them.
    const std::vector<RefPtr<Touch>> held(touches.begin(), touches.end());
    // The event lives on the stack, so it is only valid during dispatchEvent.
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(touches);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

} // namespace

void GLView::setGLContextAttrs(const GLContextAttrs& attrs)
{
    s_glContextAttrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs()
{
    return s_glContextAttrs;
}

void GLView::setFrameSize(float width, float height)
{
    // Scales and viewport keep their old values; setDesignResolutionSize recomputes them.
    m_screenSize = Size(width, height);
    m_designResolutionSize = m_screenSize;
}

bool GLView::setContentScaleFactor(float)
{
    return false;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    // A zero size would divide by zero in the scale computation; negative sizes pass here but
    // updateDesignResolutionSize skips them.
    if (width == 0.0f || height == 0.0f)
        return;
    m_designResolutionSize = Size(width, height);
    m_resolutionPolicy = policy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize()
{
    if (!(m_screenSize.width > 0.0f && m_screenSize.height > 0.0f && m_designResolutionSize.width > 0.0f &&
          m_designResolutionSize.height > 0.0f))
        return;

    // Example: a 1920x1080 frame and a 960x640 design give scales 2 and 1.6875 before the policy.
    // EXACT_FIT and UNKNOWN keep both as they are.
    m_scaleX = m_screenSize.width / m_designResolutionSize.width;
    m_scaleY = m_screenSize.height / m_designResolutionSize.height;

    switch (m_resolutionPolicy)
    {
    case ResolutionPolicy::NO_BORDER:
        // NO_BORDER in the example: both become 2 and the viewport is 1920x1280 at origin (0,
        // -100), cutting 100 pixels off the top and bottom.
        m_scaleX = m_scaleY = std::max(m_scaleX, m_scaleY);
        break;
    case ResolutionPolicy::SHOW_ALL:
        // SHOW_ALL in the example: both become 1.6875 and the viewport is 1620x1080 at origin
        // (150, 0), leaving borders at the sides.
        m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        m_scaleX = m_scaleY;
        // FIXED_HEIGHT in the example: the design width becomes ceil(1920 / 1.6875) = 1138, so the
        // viewport is 1920.375 pixels wide at x = -0.1875.
        m_designResolutionSize.width = std::ceil(m_screenSize.width / m_scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        m_scaleY = m_scaleX;
        m_designResolutionSize.height = std::ceil(m_screenSize.height / m_scaleY);
        break;
    default:
        break;
    }

    // The viewport is the design area in pixels, centred in the frame; every conversion adds or
    // subtracts its origin.
    const float viewPortWidth = m_designResolutionSize.width * m_scaleX;
    const float viewPortHeight = m_designResolutionSize.height * m_scaleY;
    m_viewPortRect.setRect((m_screenSize.width - viewPortWidth) / 2, (m_screenSize.height - viewPortHeight) / 2,
                           viewPortWidth, viewPortHeight);

    // Only the installed view drives the Director; another view's sizes are
    // taken over when it is installed.
    Director* director = Director::getInstance();
    if (director && director->getOpenGLView() == this)
    {
        director->m_winSizeInPoints = m_designResolutionSize;
        director->setGLDefaultValues();
    }
}

Vec2 GLView::toDesignPoint(float x, float y) const
{
    // Inverse of the viewport mapping. With the SHOW_ALL example, pixel x 150 gives 0 and pixel x
    // 1770 gives 960.
    return Vec2((x - m_viewPortRect.origin.x) / m_scaleX, (y - m_viewPortRect.origin.y) / m_scaleY);
}

void GLView::handleTouchesBegin(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    if (!validTouchArrays(count, ids, xs, ys))
        return;
    TouchSlots& slots = touchSlots();
    std::vector<Touch*> began;
    began.reserve(kMaxTouches);
    for (int i = 0; i < count; ++i)
    {
        // An id already down keeps its slot and Touch, so a repeated began is dropped.
        if (slots.slotOfId.count(ids[i]))
            continue;
        const int slot = takeFreeSlot(slots);
        // Fingers beyond kMaxTouches are ignored until a slot is freed.
        if (slot < 0)
            continue;
        auto* touch = new (std::nothrow) Touch();
        if (!touch)
        {
            // Releases the slot just claimed so a failed allocation does not leave it marked as
            // taken.
            slots.usedBits &= ~(1u << slot);
            continue;
        }
        const Vec2 point = toDesignPoint(xs[i], ys[i]);
        // The slot index becomes the Touch id, so ids run from 0 to 14 and are reused after a
        // finger lifts.
        touch->setTouchInfo(slot, point.x, point.y);
        // The slot keeps the reference from new until end or cancel adopts it.
        slots.touches[slot] = touch;
        // Raw pixels are stored so cancelAllTouches can replay them through the same conversion.
        slots.lastX[slot] = xs[i];
        slots.lastY[slot] = ys[i];
        slots.slotOfId[ids[i]] = slot;
        began.push_back(touch);
    }
    if (!began.empty())
        dispatchTouches(EventTouch::EventCode::BEGAN, began);
}

void GLView::handleTouchesMove(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    if (!validTouchArrays(count, ids, xs, ys))
        return;
    TouchSlots& slots = touchSlots();
    std::vector<Touch*> moved;
    moved.reserve(kMaxTouches);
    for (int i = 0; i < count; ++i)
    {
        // Ids never seen in a began are skipped.
        const auto found = slots.slotOfId.find(ids[i]);
        if (found == slots.slotOfId.end())
            continue;
        const int slot = found->second;
        Touch* touch = slots.touches[slot];
        if (!touch)
            return;
        const Vec2 point = toDesignPoint(xs[i], ys[i]);
        touch->setTouchInfo(slot, point.x, point.y);
        slots.lastX[slot] = xs[i];
        slots.lastY[slot] = ys[i];
        moved.push_back(touch);
    }
    if (!moved.empty())
        dispatchTouches(EventTouch::EventCode::MOVED, moved);
}

void GLView::handleTouchesEnd(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    handleTouchesOfEndOrCancel(static_cast<int32_t>(EventTouch::EventCode::ENDED), count, ids, xs, ys);
}

void GLView::handleTouchesCancel(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    handleTouchesOfEndOrCancel(static_cast<int32_t>(EventTouch::EventCode::CANCELLED), count, ids, xs, ys);
}

void GLView::handleTouchesOfEndOrCancel(int32_t code, int count, const intptr_t ids[], const float xs[],
                                        const float ys[])
{
    if (!validTouchArrays(count, ids, xs, ys))
        return;
    TouchSlots& slots = touchSlots();
    std::vector<Touch*> finished;
    finished.reserve(kMaxTouches);
    // The slots' references, taken over: the finger is gone, so its Touch goes too, unless a listener kept it.
    std::vector<RefPtr<Touch>> taken;
    taken.reserve(kMaxTouches);
    for (int i = 0; i < count; ++i)
    {
        // Unknown ids are skipped, so a finger ended twice is dispatched only once.
        const auto found = slots.slotOfId.find(ids[i]);
        if (found == slots.slotOfId.end())
            continue;
        const int slot = found->second;
        Touch* touch = slots.touches[slot];
        // Each entry's slot is freed as it is read, so stopping here would
        // strand the touches already taken out: skip the entry instead.
        slots.touches[slot] = nullptr;
        slots.usedBits &= ~(1u << slot);
        slots.slotOfId.erase(found);
        if (!touch)
            continue;
        // adopt takes over the slot's reference; it is dropped when taken goes out of scope after
        // the dispatch.
        taken.push_back(RefPtr<Touch>::adopt(touch));
        const Vec2 point = toDesignPoint(xs[i], ys[i]);
        // The final point is stored before dispatch so listeners see where the finger left.
        touch->setTouchInfo(slot, point.x, point.y);
        finished.push_back(touch);
    }
    if (finished.empty())
        return;
    dispatchTouches(static_cast<EventTouch::EventCode>(code), finished);
}

void GLView::cancelAllTouches()
{
    TouchSlots& slots = touchSlots();
    // Ids are copied out first because handleTouchesCancel erases entries from slotOfId, which
    // would break this loop.
    intptr_t ids[kMaxTouches];
    float xs[kMaxTouches];
    float ys[kMaxTouches];
    int count = 0;
    for (const auto& [id, slot] : slots.slotOfId)
    {
        // slotOfId gets an entry only together with a slot, so it never exceeds kMaxTouches; this
        // only bounds the arrays.
        if (count == kMaxTouches)
            break;
        ids[count] = id;
        xs[count] = slots.lastX[slot];
        ys[count] = slots.lastY[slot];
        ++count;
    }
    if (count > 0)
        handleTouchesCancel(count, ids, xs, ys);
}

int GLView::getActiveTouchCount()
{
    // Counts fingers across all views, since the slots are shared.
    return static_cast<int>(touchSlots().slotOfId.size());
}

Size GLView::getVisibleSize() const
{
    // NO_BORDER example: a 1920x1080 frame at scale 2 shows 960x540 of the 960x640 design area.
    if (m_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Size(m_screenSize.width / m_scaleX, m_screenSize.height / m_scaleY);
    return m_designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const
{
    if (m_resolutionPolicy == ResolutionPolicy::NO_BORDER)
    {
        // In the same example the origin is (0, 50), the design points cut off below.
        return Vec2((m_designResolutionSize.width - m_screenSize.width / m_scaleX) / 2,
                    (m_designResolutionSize.height - m_screenSize.height / m_scaleY) / 2);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const
{
    return Rect(getVisibleOrigin(), getVisibleSize());
}

void GLView::setViewPortInPoints(float x, float y, float w, float h)
{
    // Converts a design point to a pixel by scaling and then adding the viewport origin; with the
    // SHOW_ALL example, x 0 becomes pixel 150.
    Camera::setDefaultViewport(experimental::Viewport(
        x * m_scaleX + m_viewPortRect.origin.x, y * m_scaleY + m_viewPortRect.origin.y, w * m_scaleX, h * m_scaleY));
}

void GLView::setScissorInPoints(float x, float y, float w, float h)
{
    // The casts truncate each value, dropping fractional pixels.
    glScissor(static_cast<GLint>(x * m_scaleX + m_viewPortRect.origin.x),
              static_cast<GLint>(y * m_scaleY + m_viewPortRect.origin.y), static_cast<GLsizei>(w * m_scaleX),
              static_cast<GLsizei>(h * m_scaleY));
}

bool GLView::isScissorEnabled()
{
    return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

Rect GLView::getScissorRect()
{
    GLfloat box[4] = {0, 0, 0, 0};
    glGetFloatv(GL_SCISSOR_BOX, box);
    // Undoes setScissorInPoints, apart from the truncation done there.
    return Rect((box[0] - m_viewPortRect.origin.x) / m_scaleX, (box[1] - m_viewPortRect.origin.y) / m_scaleY,
                box[2] / m_scaleX, box[3] / m_scaleY);
}

} // namespace engine
