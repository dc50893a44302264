/*
 * A thin scroll indicator for an engine scroll view, drawn as a nine-slice bar inside a
 * transparent layer that sits in the scroll view's parent. `create` requires that parent, because
 * `init` adds the layer to it. `init` builds the bar, places the layer against the view's edge,
 * sizes and positions the bar, and schedules the first collapse. After that the owner calls
 * `refresh` on each scroll. `refresh` regrows a collapsed bar, restarts the hide delay, resizes
 * the bar only when the content length changed, and moves it. `hideBar` and `showBar` animate only
 * the bar's thickness axis.
 */
#include "game/screens/aquarium/ScrollBarView.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/extension/ScrollView.h"

#include <new>

namespace
{
// The bar's thickness in points, and the shortest bar worth resizing to.
constexpr float kThickness = 10.0f;
constexpr float kMinimumLength = 20.0f;
// Seconds for the bar to collapse to zero thickness after the hide delay, and to regrow when
// scrolling resumes.
constexpr float kHideDuration = 0.1f;
constexpr float kShowDuration = 0.05f;
} // namespace

ScrollBarView* ScrollBarView::create(engine::extension::ScrollView* scrollView, int direction)
{
    // `init` reads the view's geometry and adds this layer to the view's parent, so both must
    // already exist.
    if (!scrollView || !scrollView->getParent())
    {
        engine::logError("ScrollBarView: the scroll view must be in a parent before its bar is made");
        return nullptr;
    }
    auto* view = new (std::nothrow) ScrollBarView(scrollView, direction);
    return engine::finishCreate(view, view && view->init());
}

ScrollBarView::ScrollBarView(engine::extension::ScrollView* scrollView, int direction)
    : m_direction(direction), m_scrollView(scrollView)
{
}

ScrollBarView::~ScrollBarView()
{
    if (m_bar)
        removeChild(m_bar, true);
}

bool ScrollBarView::init()
{
    setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    // A fully transparent layer, so only the bar child is seen.
    if (!initWithColor(engine::Color4B(0, 0, 0, 0)))
        return false;

    const engine::Vec2 origin = m_scrollView->getPosition();
    const engine::Size& viewSize = m_scrollView->getViewSize();
    const engine::Size& contentSize = m_scrollView->getContainer()->getContentSize();
    if (isVertical())
    {
        // The vertical image is cut in pixels: the same 10 x 20 pixels in every resolution folder.
        const float s = engine::Director::getInstance()->getContentScaleFactor();
        // Dividing by the content scale factor keeps rect and insets in image pixels: with factor
        // 2, the 10 x 20 pixel image is a 5 x 10 point rect.
        m_bar = engine::ui::Scale9Sprite::create("scrollbar_vertical.png", engine::Rect(0, 0, 10 / s, 20 / s),
                                                 engine::Rect(1 / s, 4 / s, 8 / s, 12 / s));
        if (!m_bar)
        {
            engine::logError("ScrollBarView: no image \"scrollbar_vertical.png\"");
            return false;
        }
        m_bar->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        // Anchored at its bottom centre, so half its width puts the bar's left edge on the layer's
        // x.
        m_bar->setPosition(engine::Vec2(m_bar->getContentSize().width / 2.0f, 0.0f));
        m_viewLength = viewSize.height;
        m_contentLength = m_lastContentLength = contentSize.height;
        // Example: a view at x 20 that is 300 wide puts the layer at x 310 for direction 1 (inside
        // the edge) and at x 320 otherwise (just outside it).
        const float x = m_direction == 1 ? origin.x + viewSize.width - kThickness : origin.x + viewSize.width;
        setPosition(engine::Vec2(x, origin.y));
    }
    else
    {
        // Unlike the vertical image, these rects are not divided by the content scale factor.
        m_bar = engine::ui::Scale9Sprite::create("scrollbar_horizontal.png", engine::Rect(0, 0, 20, 10),
                                                 engine::Rect(4, 1, 12, 8));
        if (!m_bar)
        {
            engine::logError("ScrollBarView: no image \"scrollbar_horizontal.png\"");
            return false;
        }
        m_bar->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        m_viewLength = viewSize.width;
        m_contentLength = m_lastContentLength = contentSize.width;
        // The bar is anchored on its vertical centre at y 0, so half its height plus one point
        // clears the view's bottom edge. A 10-point bar gives a lift of 6: up for direction 3,
        // down otherwise.
        const float lift = m_bar->getContentSize().height / 2.0f + 1.0f;
        setPosition(engine::Vec2(origin.x, m_direction == 3 ? origin.y + lift : origin.y - lift));
    }
    setVisible(m_viewLength < m_contentLength);
    addChild(m_bar);
    updateBarLength();
    updateBarPosition(currentOffset());
    // Added above its siblings (z order 1000) with tag `kTag`.
    m_scrollView->getParent()->addChild(this, 1000, kTag);
    scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&ScrollBarView::hideBar), m_hideDelay);
    return true;
}

float ScrollBarView::currentContentLength() const
{
    const engine::Size& size = m_scrollView->getContainer()->getContentSize();
    return isVertical() ? size.height : size.width;
}

float ScrollBarView::currentOffset() const
{
    const engine::Vec2 offset = m_scrollView->getContentOffset();
    return isVertical() ? offset.y : offset.x;
}

void ScrollBarView::updateBarLength()
{
    // Records the length this size was computed for, so `refresh` can skip the resize while the
    // content keeps that length.
    m_lastContentLength = m_contentLength;
    if (!hasContent())
    {
        setVisible(false);
        return;
    }
    // The bar's share of the view equals the view's share of the content: a 400 view over 1600 of
    // content gives 100. Outside 20 to the view length, the sprite keeps its previous size, but
    // `m_barLength` still takes the new value and positioning uses it.
    m_barLength = m_viewLength * m_viewLength / m_contentLength;
    if (m_barLength >= kMinimumLength && m_barLength < m_viewLength)
    {
        m_bar->setContentSize(isVertical() ? engine::Size(kThickness, m_barLength)
                                           : engine::Size(m_barLength, kThickness));
    }
}

void ScrollBarView::updateBarPosition(float offset)
{
    if (!hasContent())
    {
        setVisible(false);
        return;
    }
    // Maps the offset onto the track. With view 400, content 1600 and bar 100, the vertical offset
    // -1200 (top shown) gives 300, the highest place. Offset 0 gives 0, the bottom.
    const float p = m_barLength + m_viewLength * (-offset - m_viewLength) / m_contentLength;
    // Results outside the track, such as during an overscroll bounce, leave the bar where it was.
    // The horizontal case also ignores exactly 0.
    const float highest = m_viewLength - m_barLength + 1.0f;
    if (isVertical())
    {
        if (p >= 0.0f && p <= highest)
            m_bar->setPositionY(p);
    }
    else if (p > 0.0f && p <= highest)
    {
        m_bar->setPositionX(p);
    }
}

void ScrollBarView::refresh()
{
    // Zero scale on either axis means `hideBar` collapsed the bar, so it is grown back before it
    // moves.
    if (m_bar->getScaleX() == 0.0f || m_bar->getScaleY() == 0.0f)
        showBar();
    // Drops the pending hide so the collapse comes a full delay after the latest scroll.
    unscheduleAllCallbacks();
    scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&ScrollBarView::hideBar), m_hideDelay);
    m_contentLength = currentContentLength();
    setVisible(m_viewLength < m_contentLength);
    if (m_lastContentLength != m_contentLength)
        updateBarLength();
    updateBarPosition(currentOffset());
}

void ScrollBarView::hideBar(float dt)
{
    (void)dt;
    // With auto-hide off, the bar keeps its full size.
    if (!m_autoHide)
        return;
    // Only the thickness collapses: width for a vertical bar, height for a horizontal one. The
    // length stays, so `showBar` can restore the bar in place.
    m_bar->runAction(isVertical() ? engine::ScaleTo::create(kHideDuration, 0.0f, 1.0f)
                                  : engine::ScaleTo::create(kHideDuration, 1.0f, 0.0f));
}

void ScrollBarView::showBar()
{
    if (!m_autoHide)
        return;
    m_bar->runAction(engine::ScaleTo::create(kShowDuration, 1.0f, 1.0f));
}
