/*
 * Implements a clipped scrolling layout: children added to it are forwarded to an inner container,
 * and scrolling moves that container against four boundaries, of which top and right follow the
 * view's size. Drags arrive either through the onTouch* handlers or, when a child widget owns the
 * touch, through interceptTouchEvent. Both routes feed the press, move and release logic, which
 * moves the container via scrollChildren and records recent touch samples. On release the view
 * either bounces back over the overshoot or starts an inertia fling, and update advances whichever
 * is active each frame. Moves made through setInnerContainerPosition dispatch CONTAINER_MOVED, and
 * moveChildrenToPosition also refreshes the optional scroll bars, which are protected children
 * drawn above the container.
 */
#include "engine/ui/ScrollView.h"

#include "engine/core/Clock.h"
#include "engine/core/Create.h"
#include "engine/core/DeviceProtocol.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Touch.h"
#include "engine/ui/ScrollViewBar.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace engine::ui
{

namespace
{

// Samples kept for the fling velocity.
constexpr size_t kMaxTouchSamples = 5;
// Flings slower than this (summed sample time) do not continue.
constexpr float kInertiaMaxSampleSeconds = 0.5f;
// Points per second of velocity per second of expected inertia.
constexpr float kInertiaDeceleration = 700.0f;
// Beyond the edge the fling runs out this much faster.
constexpr float kOutOfBoundInertiaFactor = 450.0f / 7.0f;
constexpr float kBounceBackSeconds = 1.0f;
constexpr int kInnerContainerTag = 1;

// Frame timestamp in milliseconds, rounded to the nearest one: a tv_usec of 1500 adds (1500 + 500)
// / 1000 = 2 ms. Returns 0 when Clock::frameNow reports failure.
int64_t nowMilliseconds()
{
    timeval now{};
    if (!Clock::frameNow(&now))
        return 0;
    return static_cast<int64_t>(now.tv_sec) * 1000 + (static_cast<int64_t>(now.tv_usec) + 500) / 1000;
}

// Rises from 0 at p = 0 to 1 at p = 1, fastest at first: p = 0.5 gives 1 - 0.5^4 = 0.9375. Inertia
// uses 1 minus this as its remaining speed factor.
float quarticEaseOut(float p)
{
    const float q = p - 1.0f;
    return 1.0f - q * q * q * q;
}

// Same shape one power higher, used to ease attenuated auto-scrolls: p = 0.5 gives 1 - 0.5^5 =
// 0.96875.
float quinticEaseOut(float p)
{
    const float q = p - 1.0f;
    return q * q * q * q * q + 1.0f;
}

} // namespace

ScrollView* ScrollView::create()
{
    auto* view = new (std::nothrow) ScrollView();
    // init runs only when the allocation succeeded; on a null view the short-circuit passes false.
    return finishCreate(view, view && view->init());
}

// Factory hook returning the same object as create.
Ref* ScrollView::createForFactory()
{
    return create();
}

ScrollView::ScrollView()
{
    // Scroll views take touches themselves and by default do not pass them on to parents.
    setTouchEnabled(true);
    m_propagateTouchEvents = false;
}

ScrollView::~ScrollView() = default;

bool ScrollView::init()
{
    if (!Layout::init())
        return false;
    setClippingEnabled(true);
    // The container itself never claims touches, so drags reach this view. m_innerContainer is
    // dereferenced here, so initRenderer must have created it before this line.
    m_innerContainer->setTouchEnabled(false);
    // Bars are created only when enabled, and their axes follow m_direction.
    if (m_scrollBarEnabled)
        initScrollBar();
    return true;
}

std::string ScrollView::getDescription() const
{
    return "ScrollView";
}

void ScrollView::initRenderer()
{
    Layout::initRenderer();
    m_innerContainer = Layout::create();
    // A white, opaque container with cascading colour and opacity lets the view's tint and fade
    // reach the scrolled content without adding its own.
    m_innerContainer->setColor(Color3B::WHITE);
    m_innerContainer->setOpacity(255);
    m_innerContainer->setCascadeColorEnabled(true);
    m_innerContainer->setCascadeOpacityEnabled(true);
    // z-order 1 keeps the container below the scroll bars, which initScrollBar adds at 2.
    addProtectedChild(m_innerContainer, 1, kInnerContainerTag);
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    // The per-frame update drives inertia and auto-scroll motion.
    scheduleUpdate();
}

// --- children ----------------------------------------------------------------

void ScrollView::addChild(Node* child)
{
    // Null children are ignored; otherwise the child keeps its own z-order and tag.
    if (child)
        addChild(child, child->getLocalZOrder(), child->getTag());
}

void ScrollView::addChild(Node* child, int localZOrder)
{
    if (child)
        addChild(child, localZOrder, child->getTag());
}

void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    // Child operations go to the inner container so that content moves with scrolling. The scroll
    // bars are protected children and are not among the children reported here.
    m_innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    m_innerContainer->addChild(child, localZOrder, name);
}

Node* ScrollView::getChildByTag(int tag) const
{
    return m_innerContainer->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const
{
    return m_innerContainer->getChildByName(name);
}

Vector<Node*>& ScrollView::getChildren()
{
    return m_innerContainer->getChildren();
}

const Vector<Node*>& ScrollView::getChildren() const
{
    return m_innerContainer->getChildren();
}

ssize_t ScrollView::getChildrenCount() const
{
    return m_innerContainer->getChildrenCount();
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    m_innerContainer->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren()
{
    // Removing all children also cleans them up.
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    m_innerContainer->removeAllChildrenWithCleanup(cleanup);
}

void ScrollView::setLayoutType(Type type)
{
    // The layout type belongs to the inner container, since it holds the children being laid out.
    m_innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const
{
    return m_innerContainer->getLayoutType();
}

void ScrollView::doLayout()
{
    // Only clears the dirty flag; this view lays out nothing itself.
    m_doLayoutDirty = false;
}

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    const Type type = getLayoutType();
    // Linear layouts search for focus among the container's children; other layouts use the widget
    // default.
    if (type == Type::VERTICAL || type == Type::HORIZONTAL)
        return m_innerContainer->findNextFocusedWidget(direction, current);
    return Widget::findNextFocusedWidget(direction, current);
}

// --- geometry ----------------------------------------------------------------

void ScrollView::onSizeChanged()
{
    Layout::onSizeChanged();
    // Top and right boundaries follow the view's size; left and bottom are not changed here.
    m_topBoundary = m_contentSize.height;
    m_rightBoundary = m_contentSize.width;
    const Size& innerSize = m_innerContainer->getContentSize();
    // The container never gets smaller than the view.
    m_innerContainer->setContentSize(
        Size(std::max(innerSize.width, m_contentSize.width), std::max(innerSize.height, m_contentSize.height)));
    // Aligns the container's top with the view's top for a bottom-left anchor: a view 200 high and
    // a container 500 high give y = -300. This bypasses setInnerContainerPosition, so no
    // CONTAINER_MOVED is sent.
    m_innerContainer->setPosition(Vec2(0.0f, m_contentSize.height - m_innerContainer->getContentSize().height));
}

void ScrollView::setInnerContainerSize(const Size& size)
{
    const Size oldSize = m_innerContainer->getContentSize();
    // Sizes below the view's are raised to it, as in onSizeChanged.
    const Size newSize(std::max(size.width, m_contentSize.width), std::max(size.height, m_contentSize.height));
    m_innerContainer->setContentSize(newSize);

    // Keep the top edge (and a right edge inside the view) in place.
    const float dh = oldSize.height - newSize.height;
    // A width change shifts x only when the right edge already sits inside the view, which keeps
    // that edge fixed.
    const float dx = m_innerContainer->getRightEdge() <= m_contentSize.width ? oldSize.width - newSize.width : 0.0f;
    if (dx != 0.0f || dh != 0.0f)
        m_innerContainer->setPosition(m_innerContainer->getPosition() + Vec2(dx, dh));

    Vec2 position = m_innerContainer->getPosition();
    const Vec2& anchor = m_innerContainer->getAnchorPoint();
    // These checks pull edges back to the view. A left edge right of 0 moves to 0, and a right
    // edge short of the view width moves to that width. Later checks overwrite earlier ones, so
    // the right and top edges take priority.
    if (m_innerContainer->getLeftEdge() > 0.0f)
        position.x = anchor.x * newSize.width;
    if (m_innerContainer->getRightEdge() < m_contentSize.width)
        position.x = m_contentSize.width - (1.0f - anchor.x) * newSize.width;
    // This tests the position rather than the bottom edge; the new value puts the bottom edge at
    // 0.
    if (position.y > 0.0f)
        position.y = anchor.y * newSize.height;
    if (m_innerContainer->getTopEdge() < m_contentSize.height)
        position.y = m_contentSize.height - (1.0f - anchor.y) * newSize.height;
    // Sends CONTAINER_MOVED once with the final position; the bars are then refreshed with no
    // overshoot.
    setInnerContainerPosition(position);
    updateScrollBars(Vec2::ZERO);
}

const Size& ScrollView::getInnerContainerSize() const
{
    return m_innerContainer->getContentSize();
}

void ScrollView::setInnerContainerPosition(const Vec2& position)
{
    m_innerContainer->setPosition(position);
    // Each move through here notifies listeners; moveChildrenToPosition and setInnerContainerSize
    // both use it.
    dispatchScrollEvent(EventType::CONTAINER_MOVED);
}

const Vec2& ScrollView::getInnerContainerPosition() const
{
    return m_innerContainer->getPosition();
}

// Returns the correction that brings the edges back within the boundaries after moving by
// addition, and zero on an axis that stays inside. A left edge at 30 with a left boundary of 0
// gives x = -30; a top edge at 180 under a top boundary of 200 gives y = 20. Left is tested before
// right and top before bottom.
Vec2 ScrollView::getHowMuchOutOfBoundary(const Vec2& addition) const
{
    Vec2 result;
    const float left = m_innerContainer->getLeftEdge();
    const float right = m_innerContainer->getRightEdge();
    const float top = m_innerContainer->getTopEdge();
    const float bottom = m_innerContainer->getBottomEdge();
    if (left + addition.x > m_leftBoundary)
        result.x = m_leftBoundary - (left + addition.x);
    else if (right + addition.x < m_rightBoundary)
        result.x = m_rightBoundary - (right + addition.x);
    if (top + addition.y < m_topBoundary)
        result.y = m_topBoundary - (top + addition.y);
    else if (bottom + addition.y > m_bottomBoundary)
        result.y = m_bottomBoundary - (bottom + addition.y);
    return result;
}

bool ScrollView::isOutOfBoundaryTopOrBottom() const
{
    // True while the content is pulled down from the top boundary or up from the bottom boundary.
    return m_innerContainer->getTopEdge() < m_topBoundary || m_innerContainer->getBottomEdge() > m_bottomBoundary;
}

bool ScrollView::isOutOfBoundaryLeftOrRight() const
{
    return m_innerContainer->getLeftEdge() > m_leftBoundary || m_innerContainer->getRightEdge() < m_rightBoundary;
}

// --- moving ------------------------------------------------------------------

void ScrollView::dispatchScrollEvent(EventType type)
{
    // A callback may remove this view.
    RefPtr<ScrollView> keep(this);
    // Each callback is copied before the call, so a callback that replaces or clears the member
    // does not destroy the function being run.
    if (m_eventCallback)
    {
        const ccScrollViewCallback callback = m_eventCallback;
        callback(this, type);
    }
    if (Widget::m_eventCallback)
    {
        const ccWidgetEventCallback callback = Widget::m_eventCallback;
        // The widget callback receives the event type as an int.
        callback(this, static_cast<int>(type));
    }
}

void ScrollView::updateScrollBars(const Vec2& outOfBoundary)
{
    if (m_verticalScrollBar)
        m_verticalScrollBar->onScrolled(outOfBoundary);
    if (m_horizontalScrollBar)
        m_horizontalScrollBar->onScrolled(outOfBoundary);
}

void ScrollView::moveChildrenToPosition(const Vec2& position)
{
    setInnerContainerPosition(position);
    // The bars receive the overshoot of the new position.
    updateScrollBars(getHowMuchOutOfBoundary());
}

void ScrollView::moveChildren(float offsetX, float offsetY)
{
    // Offsets are relative to the current container position.
    moveChildrenToPosition(m_innerContainer->getPosition() + Vec2(offsetX, offsetY));
}

void ScrollView::scrollChildren(float deltaX, float deltaY)
{
    // Kept alive because the events dispatched below run user callbacks.
    RefPtr<ScrollView> keep(this);
    // Drag along an axis the direction excludes is dropped.
    if (m_direction == Direction::VERTICAL)
        deltaX = 0.0f;
    else if (m_direction == Direction::HORIZONTAL)
        deltaY = 0.0f;

    // With bouncing on, drag that is already past an edge moves at half speed, which gives
    // resistance.
    if (m_bounceEnabled)
    {
        if (isOutOfBoundaryLeftOrRight())
            deltaX /= 2.0f;
        if (isOutOfBoundaryTopOrBottom())
            deltaY /= 2.0f;
    }

    bool reachedTop = false;
    bool reachedBottom = false;
    bool reachedLeft = false;
    bool reachedRight = false;
    const float top = m_innerContainer->getTopEdge();
    const float bottom = m_innerContainer->getBottomEdge();
    const float left = m_innerContainer->getLeftEdge();
    const float right = m_innerContainer->getRightEdge();
    // Without bounce, the delta is cut to end exactly on the boundary: a top edge at 210, a
    // boundary of 200 and deltaY -30 give deltaY -10. When the edge is already at the boundary,
    // the delta becomes 0 but the reached flag is still set.
    if (deltaY < 0.0f && top + deltaY <= m_topBoundary)
    {
        reachedTop = true;
        if (!m_bounceEnabled)
            deltaY = m_topBoundary - top;
    }
    else if (deltaY > 0.0f && bottom + deltaY >= m_bottomBoundary)
    {
        reachedBottom = true;
        if (!m_bounceEnabled)
            deltaY = m_bottomBoundary - bottom;
    }
    if (deltaX > 0.0f && left + deltaX >= m_leftBoundary)
    {
        reachedLeft = true;
        if (!m_bounceEnabled)
            deltaX = m_leftBoundary - left;
    }
    else if (deltaX < 0.0f && right + deltaX <= m_rightBoundary)
    {
        reachedRight = true;
        if (!m_bounceEnabled)
            deltaX = m_rightBoundary - right;
    }

    // With bounce, the full (possibly halved) delta is applied, even beyond the boundary.
    moveChildren(deltaX, deltaY);

    // SCROLLING is sent only for nonzero motion. The edge events follow it, one per edge reached
    // in this call, and they repeat on every later call that reaches that edge.
    if (deltaX != 0.0f || deltaY != 0.0f)
        dispatchScrollEvent(EventType::SCROLLING);
    if (reachedBottom)
        dispatchScrollEvent(EventType::SCROLL_TO_BOTTOM);
    if (reachedTop)
        dispatchScrollEvent(EventType::SCROLL_TO_TOP);
    if (reachedLeft)
        dispatchScrollEvent(EventType::SCROLL_TO_LEFT);
    if (reachedRight)
        dispatchScrollEvent(EventType::SCROLL_TO_RIGHT);
}

void ScrollView::jumpToDestination(Vec2 destination)
{
    const Size& innerSize = m_innerContainer->getContentSize();
    // Only non-positive coordinates are clamped, and only on axes the direction allows. A view 200
    // high with a container 500 high limits y to at least -300, so -400 becomes -300; positive
    // values pass unchanged.
    if (destination.y <= 0.0f && m_direction != Direction::HORIZONTAL)
        destination.y = std::max(destination.y, m_contentSize.height - innerSize.height);
    if (destination.x <= 0.0f && m_direction != Direction::VERTICAL)
        destination.x = std::max(destination.x, m_contentSize.width - innerSize.width);
    moveChildrenToPosition(destination);
}

void ScrollView::jumpToTop()
{
    // Keeps x and puts the container's top at the view's top.
    jumpToDestination(
        Vec2(m_innerContainer->getPosition().x, m_contentSize.height - m_innerContainer->getContentSize().height));
}

void ScrollView::startAutoScroll(const Vec2& deltaMove, float seconds, bool attenuated)
{
    // Motion starts on the next update. The target is a delta from the current position, not an
    // absolute place.
    m_autoScrolling = true;
    m_autoScrollTargetDelta = deltaMove;
    m_autoScrollAttenuate = attenuated;
    m_autoScrollStartPosition = m_innerContainer->getPosition();
    m_autoScrollDuration = seconds;
    m_autoScrollAccumulatedTime = 0.0f;
}

// Returns whether a bounce-back started: only when bouncing is enabled and some edge is out of
// bounds.
bool ScrollView::startBounceBack()
{
    if (!m_bounceEnabled)
        return false;
    // The overshoot itself is the scroll needed, animated over one second with easing.
    const Vec2 outside = getHowMuchOutOfBoundary();
    if (outside == Vec2::ZERO)
        return false;
    m_bouncingBack = true;
    startAutoScroll(outside, kBounceBackSeconds, true);
    return true;
}

void ScrollView::startBounceBackOrInertia()
{
    if (startBounceBack())
        return;
    // Bounce-back wins over inertia. Having no samples, as after a tap, means no fling.
    if (!m_inertiaScrollEnabled || m_inertiaTouchTimeDeltas.empty())
        return;
    // Velocity is the summed recent displacement divided by the summed time between those samples.
    float totalTime = 0.0f;
    for (float delta : m_inertiaTouchTimeDeltas)
        totalTime += delta;
    // A zero total gives no velocity (and no NaN); a slow drag no fling.
    if (totalTime <= 0.0f || totalTime >= kInertiaMaxSampleSeconds)
        return;
    Vec2 distance;
    for (const Vec2& displacement : m_inertiaTouchDisplacements)
        distance += displacement;
    // The fling carries twice the sampled motion.
    distance *= 2.0f;
    if (m_direction == Direction::VERTICAL)
        distance.x = 0.0f;
    else if (m_direction == Direction::HORIZONTAL)
        distance.y = 0.0f;
    // Samples summing to (0, 60) over 0.1 s give a distance of (0, 120) and a velocity of (0,
    // 1200), before each axis is clamped to m_inertiaMaxSpeed.
    Vec2 velocity = distance / totalTime;
    velocity.x = std::clamp(velocity.x, -m_inertiaMaxSpeed, m_inertiaMaxSpeed);
    velocity.y = std::clamp(velocity.y, -m_inertiaMaxSpeed, m_inertiaMaxSpeed);
    // The expected duration grows with speed: 1200 / 700 is about 1.71 s. A zero velocity gives 0,
    // and then no fling starts.
    const float expected = velocity.length() / kInertiaDeceleration;
    if (expected <= 0.0f)
        return;
    m_inertiaScrolling = true;
    m_inertiaInitialVelocity = velocity;
    m_inertiaScrollExpectedTime = expected;
    m_inertiaScrollElapsedTime = 0.0f;
}

void ScrollView::update(float dt)
{
    // Kept alive across the frame because moves dispatch user callbacks. Inertia is checked first,
    // so any auto-scroll waits until the fling ends.
    RefPtr<ScrollView> keep(this);
    if (m_inertiaScrolling)
        processInertiaScrolling(dt);
    else if (m_autoScrolling)
        processAutoScrolling(dt);
}

void ScrollView::processInertiaScrolling(float dt)
{
    m_inertiaScrollElapsedTime += dt;
    // Past an edge, time runs 1 + 450/7, about 65 times, faster, so an overshooting fling ends
    // quickly.
    if (isOutOfBoundaryLeftOrRight() || isOutOfBoundaryTopOrBottom())
        m_inertiaScrollElapsedTime += dt * kOutOfBoundInertiaFactor;
    const float progress = m_inertiaScrollElapsedTime / m_inertiaScrollExpectedTime;
    // At the end, any overshoot is animated back; startBounceBack does nothing when bouncing is
    // off or nothing is out.
    if (progress >= 1.0f)
    {
        m_inertiaScrolling = false;
        startBounceBack();
        return;
    }
    const float eased = quarticEaseOut(progress);
    // Speed fades by 1 - eased: at progress 0.5 the factor is 0.0625, so 1200 points per second
    // over a 0.016 s frame moves 1.2 points.
    Vec2 displacement = m_inertiaInitialVelocity * (1.0f - eased) * dt;
    // Without bounce, the step is shortened to land on the boundary, and the fling stops there.
    if (!m_bounceEnabled)
    {
        const Vec2 outside = getHowMuchOutOfBoundary(displacement);
        if (outside != Vec2::ZERO)
        {
            displacement += outside;
            m_inertiaScrolling = false;
        }
    }
    moveChildren(displacement.x, displacement.y);
}

void ScrollView::processAutoScrolling(float dt)
{
    m_autoScrollAccumulatedTime += dt;
    // A non-positive duration finishes on the first update.
    float progress = m_autoScrollDuration > 0.0f ? m_autoScrollAccumulatedTime / m_autoScrollDuration : 1.0f;
    if (progress >= 1.0f)
    {
        m_autoScrolling = false;
        m_bouncingBack = false;
        // The last step lands exactly on the start plus the delta, whatever the frame timing.
        moveChildrenToPosition(m_autoScrollStartPosition + m_autoScrollTargetDelta);
        return;
    }
    if (m_autoScrollAttenuate)
        progress = quinticEaseOut(progress);
    moveChildrenToPosition(m_autoScrollStartPosition + m_autoScrollTargetDelta * progress);
    // Bounce events are sent on every frame of a bounce-back except the last. The sign of the
    // delta on each axis chooses which event is sent.
    if (!m_bouncingBack)
        return;
    if (m_autoScrollTargetDelta.x > 0.0f)
        dispatchScrollEvent(EventType::BOUNCE_RIGHT);
    else if (m_autoScrollTargetDelta.x < 0.0f)
        dispatchScrollEvent(EventType::BOUNCE_LEFT);
    if (m_autoScrollTargetDelta.y > 0.0f)
        dispatchScrollEvent(EventType::BOUNCE_TOP);
    else if (m_autoScrollTargetDelta.y < 0.0f)
        dispatchScrollEvent(EventType::BOUNCE_BOTTOM);
}

// --- touches -----------------------------------------------------------------

void ScrollView::handlePressLogic(Touch* touch)
{
    (void)touch;
    // A press stops any fling, auto-scroll or bounce and starts a fresh sample window timed from
    // now.
    m_inertiaScrolling = false;
    m_autoScrolling = false;
    m_bouncingBack = false;
    m_pressed = true;
    m_inertiaPrevTouchTimestamp = nowMilliseconds();
    m_inertiaTouchDisplacements.clear();
    m_inertiaTouchTimeDeltas.clear();
    if (m_verticalScrollBar)
        m_verticalScrollBar->onTouchBegan();
    if (m_horizontalScrollBar)
        m_horizontalScrollBar->onTouchBegan();
}

void ScrollView::handleMoveLogic(Touch* touch)
{
    // Touches are mapped through the camera that hit this widget. Without a camera, or when either
    // point misses, the move is dropped.
    const Camera* camera = getHitCamera();
    if (!camera)
        return;
    Vec3 current;
    Vec3 previous;
    if (!hitTest(touch->getLocation(), camera, &current) || !hitTest(touch->getPreviousLocation(), camera, &previous))
        return;
    // The delta is between the hit points of the current and the previous touch location.
    const Vec2 delta(current.x - previous.x, current.y - previous.y);
    scrollChildren(delta.x, delta.y);

    // Trims to at most five samples before appending, so the queues hold up to six. Displacements
    // and time deltas are always pushed, popped and cleared together, so they stay paired.
    while (m_inertiaTouchDisplacements.size() > kMaxTouchSamples)
    {
        m_inertiaTouchDisplacements.pop_front();
        m_inertiaTouchTimeDeltas.pop_front();
    }
    const int64_t now = nowMilliseconds();
    m_inertiaTouchDisplacements.push_back(delta);
    // Time since the previous sample, in seconds; the first sample after a press is measured from
    // the press.
    m_inertiaTouchTimeDeltas.push_back(static_cast<float>(now - m_inertiaPrevTouchTimestamp) / 1000.0f);
    m_inertiaPrevTouchTimestamp = now;
}

void ScrollView::handleReleaseLogic(Touch* touch)
{
    (void)touch;
    // Decided while the samples and the pressed state are still current.
    startBounceBackOrInertia();
    m_pressed = false;
    if (m_verticalScrollBar)
        m_verticalScrollBar->onTouchEnded();
    if (m_horizontalScrollBar)
        m_horizontalScrollBar->onTouchEnded();
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event)
{
    RefPtr<ScrollView> keep(this);
    const bool claimed = Layout::onTouchBegan(touch, event);
    // Press logic runs only for a touch that hit this view and is not already being handled
    // through interception.
    if (!m_isInterceptTouch && m_hit)
        handlePressLogic(touch);
    return claimed;
}

// Moves are skipped while a child's touch is intercepted; interceptTouchEvent scrolls instead.
void ScrollView::onTouchMoved(Touch* touch, Event* event)
{
    RefPtr<ScrollView> keep(this);
    Layout::onTouchMoved(touch, event);
    if (!m_isInterceptTouch)
        handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event)
{
    RefPtr<ScrollView> keep(this);
    Layout::onTouchEnded(touch, event);
    if (!m_isInterceptTouch)
        handleReleaseLogic(touch);
    // Ending the touch closes any interception begun through a child.
    m_isInterceptTouch = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event)
{
    RefPtr<ScrollView> keep(this);
    Layout::onTouchCancelled(touch, event);
    if (!m_isInterceptTouch)
        handleReleaseLogic(touch);
    m_isInterceptTouch = false;
}

float ScrollView::touchDistanceInInches(const Vec2& from, const Vec2& to) const
{
    const GLView* view = Director::getInstance()->getOpenGLView();
    const float scaleX = view ? view->getScaleX() : 1.0f;
    const float scaleY = view ? view->getScaleY() : 1.0f;
    DeviceProtocol* device = DeviceProtocol::getRegisteredInstance();
    // Without a registered device, the base screen density.
    const int dpi = device ? device->getDPI() : 160;
    // A non-positive density yields 0 rather than being divided by.
    if (dpi <= 0)
        return 0.0f;
    // Points become pixels through the view scale, then inches through the density: 40 points at
    // scale 2 and 160 dpi give 0.5 in. Only the axes the direction scrolls count, and NONE gives
    // 0.
    const float dx = std::fabs(to.x - from.x) * scaleX / static_cast<float>(dpi);
    const float dy = std::fabs(to.y - from.y) * scaleY / static_cast<float>(dpi);
    switch (m_direction)
    {
    case Direction::VERTICAL:
        return dy;
    case Direction::HORIZONTAL:
        return dx;
    case Direction::BOTH:
        return std::sqrt(dx * dx + dy * dy);
    case Direction::NONE:
        break;
    }
    return 0.0f;
}

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    // A disabled view leaves the child's touch to the base handling.
    if (!m_touchEnabled)
    {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    RefPtr<ScrollView> keep(this);
    // Both objects are kept alive, since callbacks run during move handling.
    RefPtr<Widget> keepSender(sender);
    const Vec2 location = touch->getLocation();
    switch (event)
    {
    case TouchEventType::BEGAN:
        // Marks this touch as handled here, so this view's own onTouch* handlers skip the shared
        // logic until the touch ends.
        m_isInterceptTouch = true;
        m_touchBeganPosition = location;
        handlePressLogic(touch);
        break;
    case TouchEventType::MOVED:
        m_touchMovePosition = location;
        // A child keeps its touch until the drag passes m_childFocusCancelOffsetInInch; after that
        // its highlight is removed and the view scrolls, so small jitter on a button does not
        // scroll.
        if (touchDistanceInInches(sender->getTouchBeganPosition(), location) > m_childFocusCancelOffsetInInch)
        {
            sender->applyHighlight(false);
            handleMoveLogic(touch);
        }
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        m_touchEndPosition = location;
        handleReleaseLogic(touch);
        // The flag is cleared here only for a swallowing sender; otherwise onTouchEnded or
        // onTouchCancelled clears it.
        if (sender->isSwallowingTouches())
            m_isInterceptTouch = false;
        break;
    }
}

// --- scroll bars -------------------------------------------------------------

void ScrollView::setDirection(Direction direction)
{
    m_direction = direction;
    // The bars are rebuilt to match the new axes.
    if (m_scrollBarEnabled)
    {
        removeScrollBar();
        initScrollBar();
    }
}

void ScrollView::initScrollBar()
{
    // Only missing bars for allowed axes are made and existing ones are kept, which is why
    // setDirection removes them first.
    if (m_direction != Direction::HORIZONTAL && !m_verticalScrollBar)
    {
        m_verticalScrollBar = ScrollViewBar::create(this, ScrollViewBar::Direction::VERTICAL);
        if (m_verticalScrollBar)
            addProtectedChild(m_verticalScrollBar, 2);
    }
    if (m_direction != Direction::VERTICAL && !m_horizontalScrollBar)
    {
        m_horizontalScrollBar = ScrollViewBar::create(this, ScrollViewBar::Direction::HORIZONTAL);
        if (m_horizontalScrollBar)
            addProtectedChild(m_horizontalScrollBar, 2);
    }
}

// Bars are removed with cleanup and their pointers cleared, so initScrollBar can recreate them.
void ScrollView::removeScrollBar()
{
    if (m_verticalScrollBar)
    {
        removeProtectedChild(m_verticalScrollBar, true);
        m_verticalScrollBar = nullptr;
    }
    if (m_horizontalScrollBar)
    {
        removeProtectedChild(m_horizontalScrollBar, true);
        m_horizontalScrollBar = nullptr;
    }
}

void ScrollView::setScrollBarEnabled(bool enabled)
{
    // Does nothing when the flag is unchanged. Turning off removes the bars; turning on creates
    // them once the flag is set.
    if (m_scrollBarEnabled == enabled)
        return;
    if (m_scrollBarEnabled)
        removeScrollBar();
    m_scrollBarEnabled = enabled;
    if (m_scrollBarEnabled)
        initScrollBar();
}

void ScrollView::setScrollBarWidth(float width)
{
    if (m_verticalScrollBar)
        m_verticalScrollBar->setWidth(width);
    if (m_horizontalScrollBar)
        m_horizontalScrollBar->setWidth(width);
}

float ScrollView::getScrollBarWidth() const
{
    // Reports the vertical bar's width first, and 0 when no bar exists.
    if (m_verticalScrollBar)
        return m_verticalScrollBar->getWidth();
    if (m_horizontalScrollBar)
        return m_horizontalScrollBar->getWidth();
    return 0.0f;
}

void ScrollView::setScrollBarAutoHideEnabled(bool enabled)
{
    if (m_verticalScrollBar)
        m_verticalScrollBar->setAutoHideEnabled(enabled);
    if (m_horizontalScrollBar)
        m_horizontalScrollBar->setAutoHideEnabled(enabled);
}

// --- cloning -----------------------------------------------------------------

Widget* ScrollView::createCloneInstance()
{
    // Clones start as fresh scroll views; copySpecialProperties then fills in their state.
    return ScrollView::create();
}

void ScrollView::copyClonedWidgetChildren(Widget* model)
{
    Layout::copyClonedWidgetChildren(model);
}

void ScrollView::copySpecialProperties(Widget* widget)
{
    // Models that are not scroll views are ignored entirely, base properties included.
    auto* model = dynamic_cast<ScrollView*>(widget);
    if (!model)
        return;
    Layout::copySpecialProperties(model);
    // Direction comes first, since it rebuilds the bars that are configured at the end.
    setDirection(model->m_direction);
    setInnerContainerPosition(model->getInnerContainerPosition());
    // Size comes after position, so its edge corrections apply to the copied position.
    setInnerContainerSize(model->getInnerContainerSize());
    // Boundaries and motion state, including any fling or auto-scroll in progress, are copied as
    // they are.
    m_topBoundary = model->m_topBoundary;
    m_bottomBoundary = model->m_bottomBoundary;
    m_leftBoundary = model->m_leftBoundary;
    m_rightBoundary = model->m_rightBoundary;
    m_pressed = model->m_pressed;
    m_childFocusCancelOffsetInInch = model->m_childFocusCancelOffsetInInch;
    m_inertiaScrollEnabled = model->m_inertiaScrollEnabled;
    m_inertiaScrolling = model->m_inertiaScrolling;
    m_inertiaInitialVelocity = model->m_inertiaInitialVelocity;
    m_inertiaTouchDisplacements = model->m_inertiaTouchDisplacements;
    m_inertiaTouchTimeDeltas = model->m_inertiaTouchTimeDeltas;
    m_inertiaPrevTouchTimestamp = model->m_inertiaPrevTouchTimestamp;
    m_inertiaScrollExpectedTime = model->m_inertiaScrollExpectedTime;
    m_inertiaScrollElapsedTime = model->m_inertiaScrollElapsedTime;
    m_inertiaMaxSpeed = model->m_inertiaMaxSpeed;
    m_autoScrolling = model->m_autoScrolling;
    m_autoScrollAttenuate = model->m_autoScrollAttenuate;
    m_autoScrollStartPosition = model->m_autoScrollStartPosition;
    m_autoScrollTargetDelta = model->m_autoScrollTargetDelta;
    m_autoScrollDuration = model->m_autoScrollDuration;
    m_autoScrollAccumulatedTime = model->m_autoScrollAccumulatedTime;
    m_bounceEnabled = model->m_bounceEnabled;
    m_bouncingBack = model->m_bouncingBack;
    m_eventCallback = model->m_eventCallback;
    Widget::m_eventCallback = model->Widget::m_eventCallback;
    // The bars follow the model's enabled flag before their look is copied.
    setScrollBarEnabled(model->m_scrollBarEnabled);
    if (!m_scrollBarEnabled)
        return;
    // Fallback for an axis on which the model has no bar: the model's other bar.
    ScrollViewBar* modelBar = model->m_verticalScrollBar ? model->m_verticalScrollBar : model->m_horizontalScrollBar;
    for (ScrollViewBar* bar : {m_verticalScrollBar, m_horizontalScrollBar})
    {
        if (!bar)
            continue;
        ScrollViewBar* source = bar->getDirection() == ScrollViewBar::Direction::VERTICAL
                                    ? model->m_verticalScrollBar
                                    : model->m_horizontalScrollBar;
        if (!source)
            source = modelBar;
        if (source)
        {
            bar->setPositionFromCorner(source->getPositionFromCorner());
            bar->setWidth(source->getWidth());
            bar->setColor(source->getColor());
            bar->setAutoHideEnabled(source->isAutoHideEnabled());
            bar->setAutoHideTime(source->getAutoHideTime());
        }
        else
        {
            // When the model has no bar at all, the bar is reset to white.
            bar->setColor(Color3B::WHITE);
        }
    }
}

} // namespace engine::ui
