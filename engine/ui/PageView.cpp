/*
 * Pages are Layout children kept in m_pages and placed one view-size apart, with the current page
 * at the origin; doLayout places them after a page is added or the size changes. A drag, either
 * direct or taken over from a child in interceptTouchEvent, goes to handleMoveLogic, which moves
 * every page through the edge clamp in scrollPages. On release, handleReleaseLogic picks the
 * target page for scrollToPage, and update moves the pages each frame until the distance is used
 * up, then reports the turn.
 */
#include "engine/ui/PageView.h"

#include "engine/core/Create.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Touch.h"

#include <cmath>
#include <new>

namespace engine::ui
{

namespace
{

// Every page change takes this long, whatever the distance.
constexpr float kPageChangeSeconds = 0.2f;

} // namespace

PageView* PageView::create()
{
    auto* view = new (std::nothrow) PageView();
    return finishCreate(view, view && view->init());
}

Ref* PageView::createForFactory()
{
    return create();
}

PageView::PageView()
{
    // Touch input is on from construction; init then turns clipping on.
    setTouchEnabled(true);
}

PageView::~PageView() = default;

bool PageView::init()
{
    if (!Layout::init())
        return false;
    setClippingEnabled(true);
    return true;
}

std::string PageView::getDescription() const
{
    return "PageView";
}

void PageView::addPage(Layout* page)
{
    // The first page added becomes current; the layout is only marked dirty, and the pages are
    // placed by the next doLayout.
    if (!page || m_pages.contains(page))
        return;
    addChild(page);
    m_pages.pushBack(page);
    if (m_curPageIdx == -1)
        m_curPageIdx = 0;
    m_doLayoutDirty = true;
}

void PageView::setCustomScrollThreshold(float threshold)
{
    m_customScrollThreshold = threshold;
    m_usingCustomScrollThreshold = true;
}

void PageView::setLayoutType(Type type)
{
    (void)type;
}

void PageView::onEnter()
{
    Layout::onEnter();
    scheduleUpdate();
}

void PageView::onSizeChanged()
{
    Layout::onSizeChanged();
    // m_rightBoundary is the view's extent along the page axis; m_leftBoundary stays 0, so the two
    // bound the visible span.
    m_rightBoundary = m_direction == Direction::HORIZONTAL ? m_contentSize.width : m_contentSize.height;
    m_doLayoutDirty = true;
}

void PageView::doLayout()
{
    if (!m_doLayoutDirty)
        return;
    if (m_pages.empty())
    {
        m_curPageIdx = -1;
        m_leftBoundaryChild = nullptr;
        m_rightBoundaryChild = nullptr;
        m_doLayoutDirty = false;
        return;
    }
    if (m_curPageIdx >= m_pages.size())
        m_curPageIdx = m_pages.size() - 1;
    if (m_curPageIdx < 0)
        m_curPageIdx = 0;
    // A running auto-scroll is stopped because placement snaps the pages to their final spots.
    m_isAutoScrolling = false;
    for (ssize_t i = 0; i < m_pages.size(); ++i)
    {
        Layout* page = m_pages.at(i);
        // Each page sits one view-size away per index step from the current one: with three pages
        // in a 400-wide view and current page 1, x is -400, 0 and 400; vertically y is 400, 0 and
        // -400, so later pages lie below.
        const float step = static_cast<float>(i - m_curPageIdx);
        if (m_direction == Direction::HORIZONTAL)
            page->setPosition(Vec2(step * m_contentSize.width, 0.0f));
        else
            page->setPosition(Vec2(0.0f, -step * m_contentSize.height));
        page->setContentSize(m_contentSize);
    }
    m_leftBoundaryChild = m_pages.front();
    m_rightBoundaryChild = m_pages.back();
    m_doLayoutDirty = false;
}

void PageView::movePages(const Vec2& offset)
{
    for (Layout* page : m_pages)
        page->setPosition(page->getPosition() + offset);
}

// Returns false when the move hits an edge; the pages are then moved only far enough to line the
// first or last page up with the view's edge. The edge checked follows m_touchMoveDirection.
bool PageView::scrollPages(const Vec2& offset)
{
    if (m_pages.empty() || !m_leftBoundaryChild || !m_rightBoundaryChild)
        return false;
    switch (m_touchMoveDirection)
    {
    case TouchDirection::LEFT:
    {
        // Moving left must not pull the last page's right edge inside the view: with width 400, an
        // edge at 420 and an offset of -50, the pages move only 20 to the left.
        const float edge = m_rightBoundaryChild->getRightEdge();
        if (edge + offset.x <= m_rightBoundary)
        {
            movePages(Vec2(m_rightBoundary - edge, 0.0f));
            return false;
        }
        break;
    }
    case TouchDirection::RIGHT:
    {
        const float edge = m_leftBoundaryChild->getLeftEdge();
        if (edge + offset.x >= m_leftBoundary)
        {
            movePages(Vec2(m_leftBoundary - edge, 0.0f));
            return false;
        }
        break;
    }
    case TouchDirection::UP:
    {
        // Vertical pages follow on below, so moving up stops when the last page's bottom edge
        // would rise past 0.
        const float edge = m_rightBoundaryChild->getBottomEdge();
        if (edge + offset.y >= m_leftBoundary)
        {
            movePages(Vec2(0.0f, m_leftBoundary - edge));
            return false;
        }
        break;
    }
    case TouchDirection::DOWN:
    {
        const float edge = m_leftBoundaryChild->getTopEdge();
        if (edge + offset.y <= m_rightBoundary)
        {
            movePages(Vec2(0.0f, m_rightBoundary - edge));
            return false;
        }
        break;
    }
    }
    movePages(offset);
    return true;
}

void PageView::scrollToPage(ssize_t index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    m_curPageIdx = index;
    Layout* page = m_pages.at(index);
    if (m_direction == Direction::HORIZONTAL)
    {
        // The page's current offset is the distance still to cover, and the speed makes any
        // distance take 0.2 s: a page at x = 150 gives a distance of -150, direction LEFT and 750
        // points per second.
        m_autoScrollDistance = -page->getPosition().x;
        m_autoScrollDirection = m_autoScrollDistance > 0.0f ? TouchDirection::RIGHT : TouchDirection::LEFT;
    }
    else
    {
        m_autoScrollDistance = -page->getPosition().y;
        m_autoScrollDirection = m_autoScrollDistance > 0.0f ? TouchDirection::DOWN : TouchDirection::UP;
    }
    m_autoScrollSpeed = std::fabs(m_autoScrollDistance) / kPageChangeSeconds;
    m_isAutoScrolling = true;
}

void PageView::update(float dt)
{
    if (!m_isAutoScrolling)
        return;
    // The distance moves toward 0 by one frame's step, and the final step is cut to what remains:
    // from -150 at 750/s with dt 0.1, the steps are 75 and 75.
    float step = m_autoScrollSpeed * dt;
    float sign = 1.0f;
    switch (m_autoScrollDirection)
    {
    case TouchDirection::LEFT:
    case TouchDirection::UP:
        if (m_autoScrollDistance + step >= 0.0f)
        {
            step = -m_autoScrollDistance;
            m_autoScrollDistance = 0.0f;
            m_isAutoScrolling = false;
        }
        else
        {
            m_autoScrollDistance += step;
        }
        sign = -1.0f;
        break;
    case TouchDirection::RIGHT:
    case TouchDirection::DOWN:
        if (m_autoScrollDistance - step <= 0.0f)
        {
            step = m_autoScrollDistance;
            m_autoScrollDistance = 0.0f;
            m_isAutoScrolling = false;
        }
        else
        {
            m_autoScrollDistance -= step;
        }
        break;
    }
    if (m_direction == Direction::HORIZONTAL)
        scrollPages(Vec2(step * sign, 0.0f));
    else
        scrollPages(Vec2(0.0f, step * sign));
    // The turn is reported once, on the frame the scroll finishes, including a scroll back to the
    // same page.
    if (!m_isAutoScrolling)
        pageTurningEvent();
}

void PageView::pageTurningEvent()
{
    // A callback may remove this view.
    RefPtr<PageView> keep(this);
    // Each callback is copied before the call, so a callback that replaces the listener does not
    // destroy the function while it runs.
    if (m_eventCallback)
    {
        const ccPageViewCallback callback = m_eventCallback;
        callback(this, EventType::TURNING);
    }
    if (Widget::m_eventCallback)
    {
        const ccWidgetEventCallback callback = Widget::m_eventCallback;
        callback(this, static_cast<int>(EventType::TURNING));
    }
}

void PageView::handleMoveLogic(Touch* touch)
{
    // Only the component along the page axis is kept, and a zero component leaves the last
    // direction unchanged.
    Vec2 offset = touch->getLocation() - touch->getPreviousLocation();
    if (m_direction == Direction::HORIZONTAL)
    {
        if (offset.x < 0.0f)
            m_touchMoveDirection = TouchDirection::LEFT;
        else if (offset.x > 0.0f)
            m_touchMoveDirection = TouchDirection::RIGHT;
        offset.y = 0.0f;
    }
    else
    {
        if (offset.y > 0.0f)
            m_touchMoveDirection = TouchDirection::UP;
        else if (offset.y < 0.0f)
            m_touchMoveDirection = TouchDirection::DOWN;
        offset.x = 0.0f;
    }
    scrollPages(offset);
}

void PageView::handleReleaseLogic(Touch* touch)
{
    (void)touch;
    if (m_pages.empty() || m_curPageIdx < 0 || m_curPageIdx >= m_pages.size())
        return;
    Layout* current = m_pages.at(m_curPageIdx);
    const bool horizontal = m_direction == Direction::HORIZONTAL;
    const float position = horizontal ? current->getPosition().x : current->getPosition().y;
    // Without a custom threshold it is recomputed on each release as half the view, e.g. 200 for a
    // 400-wide view.
    if (!m_usingCustomScrollThreshold)
        m_customScrollThreshold = (horizontal ? m_contentSize.width : m_contentSize.height) / 2.0f;
    const float threshold = m_customScrollThreshold;
    const ssize_t last = m_pages.size() - 1;
    const Vec2 overshoot = horizontal ? Vec2(position, 0.0f) : Vec2(0.0f, position);
    // Horizontal pages go on to the left, vertical ones upward.
    const bool towardNext = horizontal ? position <= -threshold : position >= threshold;
    const bool towardPrevious = horizontal ? position >= threshold : position <= -threshold;
    // Horizontally, with threshold 200, a current page at x = -250 turns to the next page, one at
    // 250 turns to the previous page, and one at -120 snaps back to itself.
    if (towardNext)
    {
        if (m_curPageIdx >= last)
            scrollPages(overshoot);
        else
            scrollToPage(m_curPageIdx + 1);
    }
    else if (towardPrevious)
    {
        if (m_curPageIdx <= 0)
            scrollPages(overshoot);
        else
            scrollToPage(m_curPageIdx - 1);
    }
    else
    {
        // Scrolling to the current page snaps it back and still ends with a turning event.
        scrollToPage(m_curPageIdx);
    }
}

void PageView::onTouchMoved(Touch* touch, Event* event)
{
    // Holds a reference so the view lives until this handler returns, whatever the base handler
    // triggers.
    RefPtr<PageView> keep(this);
    Layout::onTouchMoved(touch, event);
    // While the touch is marked as a child's, moves arrive through interceptTouchEvent instead, so
    // this path skips them.
    if (!m_isInterceptTouch)
        handleMoveLogic(touch);
}

void PageView::onTouchEnded(Touch* touch, Event* event)
{
    RefPtr<PageView> keep(this);
    Layout::onTouchEnded(touch, event);
    if (!m_isInterceptTouch)
        handleReleaseLogic(touch);
    m_isInterceptTouch = false;
}

void PageView::onTouchCancelled(Touch* touch, Event* event)
{
    RefPtr<PageView> keep(this);
    Layout::onTouchCancelled(touch, event);
    if (!m_isInterceptTouch)
        handleReleaseLogic(touch);
    m_isInterceptTouch = false;
}

void PageView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    if (!m_touchEnabled)
    {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    RefPtr<PageView> keep(this);
    const Vec2 location = touch->getLocation();
    switch (event)
    {
    case TouchEventType::BEGAN:
        m_touchBeganPosition = location;
        // Marks the touch as a child's, so this view's own move and release handlers stand aside.
        m_isInterceptTouch = true;
        break;
    case TouchEventType::MOVED:
    {
        const Vec2& began = sender->getTouchBeganPosition();
        const float offset =
            m_direction == Direction::HORIZONTAL ? std::fabs(began.x - location.x) : std::fabs(began.y - location.y);
        m_touchMovePosition = location;
        // Only a drag of more than m_childFocusCancelOffset (5) points from where it began, along
        // the page axis, takes over: the child's highlight is dropped and the pages move.
        if (offset > m_childFocusCancelOffset)
        {
            sender->applyHighlight(false);
            handleMoveLogic(touch);
        }
        break;
    }
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        m_touchEndPosition = location;
        handleReleaseLogic(touch);
        if (sender->isSwallowingTouches())
            m_isInterceptTouch = false;
        break;
    }
}

Widget* PageView::createCloneInstance()
{
    return PageView::create();
}

void PageView::copyClonedWidgetChildren(Widget* model)
{
    auto* view = dynamic_cast<PageView*>(model);
    if (!view)
        return;
    // Each page is cloned; a clone that is not a Layout casts to null, which addPage ignores.
    for (Layout* page : view->getPages())
        addPage(dynamic_cast<Layout*>(page->clone()));
}

void PageView::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model)
        return;
    Layout::copySpecialProperties(model);
    m_eventCallback = model->m_eventCallback;
    Widget::m_eventCallback = model->Widget::m_eventCallback;
    m_customScrollThreshold = model->m_customScrollThreshold;
    m_usingCustomScrollThreshold = model->m_usingCustomScrollThreshold;
    m_direction = model->m_direction;
}

} // namespace engine::ui
