/*
 * Scrolls by moving one container child under a fixed view rectangle, and zooms by scaling it.
 * Touches arrive through a non-swallowing one-by-one listener. A single finger drives
 * setContentOffset; when it lifts after moving, deaccelerateScrolling runs each frame until
 * relocateContainer springs the container back inside [minContainerOffset, maxContainerOffset].
 * Two fingers drive setZoomScale around their midpoint. visit brackets all child drawing between
 * two custom commands that set and then restore the GL scissor. The delegate hears every offset
 * change.
 */
#include "engine/ui/extension/ScrollView.h"

#include "engine/core/Create.h"
#include "engine/core/DeviceProtocol.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Touch.h"
#include "engine/scene/actions/ActionTween.h"
#include "engine/scene/actions/CallFuncN.h"
#include "engine/scene/actions/MoveTo.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/ui/extension/ScrollViewDelegate.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace engine::extension
{

namespace
{

// Each momentum frame multiplies the step by this; a 20-point step drops to 1 point or less after
// about 59 frames.
constexpr float kScrollDeaccelerationRate = 0.95f;
// Momentum stops once both components of the step are at most this many points.
constexpr float kScrollDeaccelerationDistance = 1.0f;
constexpr float kBounceDuration = 0.15f;
// updateInset adds 20% of the view size past each content limit, e.g. 60 points for a
// 300-point-wide view; momentum stops there when bounceable.
constexpr float kInsetRatio = 0.2f;
// Drag threshold in inches: at 160 dpi and view scale 1 it equals 7 points.
constexpr float kMoveInch = 7.0f / 160.0f;
// Share of the finger motion applied while the container is past a limit: a 10-point move shifts
// it 3.5 points.
constexpr float kBoundaryFactor = 0.35f;
// Two fingers closer than this at the start give no usable zoom ratio.
constexpr float kMinPinchLength = 1.0f;
constexpr size_t kMaxTouches = 2;

// Multiplies by the mean of the GLView's X and Y scale and divides by the device DPI; a DPI of 0
// or less gives 0, and with that a drag never passes the move threshold.
float pointsToInches(float points)
{
    const GLView* view = Director::getInstance()->getOpenGLView();
    const float factor = view ? (view->getScaleX() + view->getScaleY()) / 2.0f : 1.0f;
    DeviceProtocol* device = DeviceProtocol::getRegisteredInstance();
    // Without a registered device, the base screen density.
    const int dpi = device ? device->getDPI() : 160;
    return dpi > 0 ? points * factor / static_cast<float>(dpi) : 0.0f;
}

} // namespace

ScrollView* ScrollView::create(Size viewSize, Node* container)
{
    auto* view = new (std::nothrow) ScrollView();
    return finishCreate(view, view && view->initWithViewSize(viewSize, container));
}

ScrollView::ScrollView() = default;

// The listener's lambdas capture this raw pointer, so the listener must go before the view does.
ScrollView::~ScrollView()
{
    if (m_touchListener)
        Director::getInstance()->getEventDispatcher()->removeEventListener(m_touchListener.get());
}

bool ScrollView::init()
{
    return initWithViewSize(Size(200.0f, 200.0f), nullptr);
}

bool ScrollView::initWithViewSize(Size viewSize, Node* container)
{
    if (!Layer::init())
        return false;
    // With anchor zero and the anchor not ignored, the container's position is its bottom-left
    // corner, which is what the offset limits assume.
    m_container = container;
    if (!m_container)
    {
        m_container = Layer::create();
        if (!m_container)
            return false;
    }
    m_container->setIgnoreAnchorPointForPosition(false);
    m_container->setAnchorPoint(Vec2::ZERO);
    setViewSize(viewSize);
    setTouchEnabled(true);
    m_touches.reserve(15);
    m_delegate = nullptr;
    m_bounceable = true;
    m_clippingToBounds = true;
    m_direction = Direction::BOTH;
    m_container->setPosition(Vec2::ZERO);
    m_touchLength = 0.0f;
    // Here child equals m_container, so the addChild override puts it on the layer itself and not
    // inside itself.
    addChild(m_container);
    m_minScale = 0.5f;
    m_maxScale = 2.0f;
    return true;
}

void ScrollView::setTouchEnabled(bool enabled)
{
    // Any old listener is always removed first, so enabling twice never registers two.
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (m_touchListener)
    {
        dispatcher->removeEventListener(m_touchListener.get());
        m_touchListener = nullptr;
    }
    if (enabled)
    {
        m_touchListener = RefPtr<EventListenerTouchOneByOne>(EventListenerTouchOneByOne::create());
        m_touchListener->setSwallowTouches(false);
        m_touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        m_touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        m_touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        m_touchListener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        dispatcher->addEventListenerWithSceneGraphPriority(m_touchListener.get(), this);
    }
    else
    {
        // Disabling drops the tracked fingers, because their end events will no longer arrive.
        m_dragging = false;
        m_touchMoved = false;
        m_touches.clear();
    }
}

// --- offsets -----------------------------------------------------------------

Vec2 ScrollView::getContentOffset() const
{
    return m_container->getPosition();
}

// The largest allowed position: the anchor's share of the scaled size, which is 0 for the zero
// anchor set at init.
Vec2 ScrollView::maxContainerOffset() const
{
    const Vec2 anchor = m_container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : m_container->getAnchorPoint();
    const Size& size = m_container->getContentSize();
    return Vec2(anchor.x * size.width * m_container->getScaleX(), anchor.y * size.height * m_container->getScaleY());
}

// View size minus the scaled content beyond the anchor. With a view 300 high and content 1000
// high, min y is -700. With content only 200 high, min y is 100, which exceeds max y of 0, and
// every clamp here then yields 100, holding the content against the view's top.
Vec2 ScrollView::minContainerOffset() const
{
    const Vec2 anchor = m_container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : m_container->getAnchorPoint();
    const Size& size = m_container->getContentSize();
    return Vec2(m_viewSize.width - (1.0f - anchor.x) * size.width * m_container->getScaleX(),
                m_viewSize.height - (1.0f - anchor.y) * size.height * m_container->getScaleY());
}

// Without bounce both axes are clamped, whatever the direction; each immediate change is reported
// to the delegate.
void ScrollView::setContentOffset(Vec2 offset, bool animated)
{
    if (animated)
    {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    if (!m_bounceable)
    {
        const Vec2 minOffset = minContainerOffset();
        const Vec2 maxOffset = maxContainerOffset();
        offset.x = std::max(minOffset.x, std::min(maxOffset.x, offset.x));
        offset.y = std::max(minOffset.y, std::min(maxOffset.y, offset.y));
    }
    m_container->setPosition(offset);
    if (m_delegate)
        m_delegate->scrollViewDidScroll(this);
}

// keep holds a reference inside the callback so the view outlives the MoveTo.
// performedAnimatedScroll reports every frame until stoppedAnimatedScroll unschedules it.
void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration)
{
    // Kept alive until the move has reported its end.
    RefPtr<ScrollView> keep(this);
    auto* finished = CallFuncN::create([keep](Node* node) { keep->stoppedAnimatedScroll(node); });
    m_container->runAction(Sequence::createWithTwoActions(MoveTo::create(duration, offset), finished));
    schedule(static_cast<SEL_SCHEDULE>(&ScrollView::performedAnimatedScroll));
}

void ScrollView::performedAnimatedScroll(float dt)
{
    (void)dt;
    // A new drag stops only these per-frame reports; the MoveTo itself keeps running.
    if (m_dragging)
    {
        unschedule(static_cast<SEL_SCHEDULE>(&ScrollView::performedAnimatedScroll));
        return;
    }
    if (m_delegate)
        m_delegate->scrollViewDidScroll(this);
}

void ScrollView::stoppedAnimatedScroll(Node* node)
{
    (void)node;
    unschedule(static_cast<SEL_SCHEDULE>(&ScrollView::performedAnimatedScroll));
    if (m_delegate)
        m_delegate->scrollViewDidScroll(this);
}

// Clamps only the axes the direction allows; NONE clamps neither. It sets nothing when already
// inside, which avoids an animation and a delegate call.
void ScrollView::relocateContainer(bool animated)
{
    const Vec2 oldPoint = m_container->getPosition();
    const Vec2 minOffset = minContainerOffset();
    const Vec2 maxOffset = maxContainerOffset();
    Vec2 newPoint = oldPoint;
    if (m_direction == Direction::BOTH || m_direction == Direction::HORIZONTAL)
        newPoint.x = std::max(minOffset.x, std::min(maxOffset.x, newPoint.x));
    if (m_direction == Direction::BOTH || m_direction == Direction::VERTICAL)
        newPoint.y = std::max(minOffset.y, std::min(maxOffset.y, newPoint.y));
    if (newPoint != oldPoint)
        setContentOffset(newPoint, animated);
}

// Insets use the container's scale at the time of the call; only setContentSize calls this here.
void ScrollView::updateInset()
{
    if (!m_container)
        return;
    const Vec2 margin(m_viewSize.width * kInsetRatio, m_viewSize.height * kInsetRatio);
    m_maxInset = maxContainerOffset() + margin;
    m_minInset = minContainerOffset() - margin;
}

// Each frame moves by the current step, shrinks it, and re-applies the position through
// setContentOffset, which clamps when not bounceable and notifies the delegate.
void ScrollView::deaccelerateScrolling(float dt)
{
    (void)dt;
    if (m_dragging)
    {
        unschedule(static_cast<SEL_SCHEDULE>(&ScrollView::deaccelerateScrolling));
        return;
    }
    m_container->setPosition(m_container->getPosition() + m_scrollDistance);
    const Vec2 maxLimit = m_bounceable ? m_maxInset : maxContainerOffset();
    const Vec2 minLimit = m_bounceable ? m_minInset : minContainerOffset();
    m_scrollDistance *= kScrollDeaccelerationRate;
    setContentOffset(m_container->getPosition());

    const Vec2 position = m_container->getPosition();
    const bool slow = std::fabs(m_scrollDistance.x) <= kScrollDeaccelerationDistance &&
                      std::fabs(m_scrollDistance.y) <= kScrollDeaccelerationDistance;
    const bool vertical = m_direction == Direction::VERTICAL || m_direction == Direction::BOTH;
    const bool horizontal = m_direction == Direction::HORIZONTAL || m_direction == Direction::BOTH;
    // Touching a limit exactly counts as past it, so without bounce, reaching the content edge
    // ends momentum at once.
    const bool pastY = vertical && (position.y >= maxLimit.y || position.y <= minLimit.y);
    const bool pastX = horizontal && (position.x >= maxLimit.x || position.x <= minLimit.x);
    // On stopping, the container animates back inside the content limits from wherever it ended,
    // up to an inset's width beyond them.
    if (slow || pastY || pastX)
    {
        unschedule(static_cast<SEL_SCHEDULE>(&ScrollView::deaccelerateScrolling));
        relocateContainer(true);
    }
}

// --- zoom --------------------------------------------------------------------

float ScrollView::getZoomScale() const
{
    return m_container->getScaleX();
}

// The early return compares the unclamped request, so a repeated out-of-range scale still runs the
// rest.
void ScrollView::setZoomScale(float scale)
{
    if (m_container->getScaleX() == scale && m_container->getScaleY() == scale)
        return;
    // The pivot is the view's centre when no pinch is active (m_touchLength 0), otherwise the
    // fingers' midpoint. That point is taken into container space before scaling and back out
    // after. Shifting by the difference keeps the same content under the pivot.
    const Vec2 center = m_touchLength == 0.0f
                            ? convertToWorldSpace(Vec2(m_viewSize.width / 2.0f, m_viewSize.height / 2.0f))
                            : convertToWorldSpace(m_touchPoint);
    const Vec2 oldPoint = m_container->convertToNodeSpace(center);
    m_container->setScale(std::max(m_minScale, std::min(m_maxScale, scale)));
    const Vec2 newCenter = m_container->convertToWorldSpace(oldPoint);
    const Vec2 offset = center - newCenter;
    if (m_delegate)
        m_delegate->scrollViewDidZoom(this);
    setContentOffset(m_container->getPosition() + offset);
}

void ScrollView::setZoomScale(float scale, bool animated)
{
    if (animated)
        setZoomScaleInDuration(scale, kBounceDuration);
    else
        setZoomScale(scale);
}

void ScrollView::setZoomScaleInDuration(float scale, float duration)
{
    if (duration <= 0.0f)
    {
        setZoomScale(scale);
        return;
    }
    // The tween's "zoomScale" key reaches updateTweenAction, which ignores the key and calls
    // setZoomScale each step.
    if (m_container->getScaleX() != scale)
        runAction(ActionTween::create(duration, "zoomScale", m_container->getScaleX(), scale));
}

void ScrollView::updateTweenAction(float value, const std::string& key)
{
    (void)key;
    setZoomScale(value);
}

// --- container and geometry --------------------------------------------------

void ScrollView::setContainer(Node* container)
{
    if (!container)
        return;
    // Removes every child, the old container and anything added to it included, before installing
    // the new container.
    removeAllChildrenWithCleanup(true);
    m_container = container;
    m_container->setIgnoreAnchorPointForPosition(false);
    m_container->setAnchorPoint(Vec2::ZERO);
    addChild(m_container);
    // Re-applies the view size, since the layer's own content size must stay equal to the view
    // size.
    setViewSize(m_viewSize);
}

void ScrollView::setViewSize(Size size)
{
    m_viewSize = size;
    // Calls Node's version directly, because this class's setContentSize override resizes the
    // container instead.
    Node::setContentSize(size);
}

void ScrollView::setContentSize(const Size& size)
{
    if (!m_container)
        return;
    m_container->setContentSize(size);
    updateInset();
}

const Size& ScrollView::getContentSize() const
{
    return m_container ? m_container->getContentSize() : Node::getContentSize();
}

void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    // Every child but the container goes into the container, so it scrolls and zooms with it.
    if (child && child != m_container && m_container)
        m_container->addChild(child, localZOrder, tag);
    else
        Layer::addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (child && child != m_container && m_container)
        m_container->addChild(child, localZOrder, name);
    else
        Layer::addChild(child, localZOrder, name);
}

Rect ScrollView::getViewRect() const
{
    Vec2 origin = convertToWorldSpace(Vec2::ZERO);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    // Multiplies the scales of every ancestor. A negative product means a flip: with width 100,
    // total scale X of -1 and origin x of 400, the rectangle becomes x 300, width 100.
    for (const Node* parent = getParent(); parent; parent = parent->getParent())
    {
        scaleX *= parent->getScaleX();
        scaleY *= parent->getScaleY();
    }
    if (scaleX < 0.0f)
    {
        origin.x += m_viewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f)
    {
        origin.y += m_viewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return Rect(origin.x, origin.y, m_viewSize.width * scaleX, m_viewSize.height * scaleY);
}

bool ScrollView::isShownWithAncestors() const
{
    for (const Node* node = this; node; node = node->getParent())
    {
        if (!node->isVisible())
            return false;
    }
    return true;
}

// --- drawing -----------------------------------------------------------------

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!isVisible())
        return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->loadMatrix(MatrixStackType::MODELVIEW, getModelViewTransform());

    m_beforeDrawCommand.init(getGlobalZOrder());
    m_beforeDrawCommand.func = [this]() { onBeforeDraw(); };
    renderer->addCommand(&m_beforeDrawCommand);

    // Children are visited up to the first null one or the first with a local z of 0 or more. From
    // there on, the rest are visited after draw. Everything they queue falls between the two
    // scissor commands.
    const Vector<Node*>& children = Node::getChildren();
    const ssize_t count = children.size();
    ssize_t i = 0;
    for (; i < count; ++i)
    {
        Node* child = children.at(i);
        if (!child || child->getLocalZOrder() >= 0)
            break;
        child->visit(renderer, getModelViewTransform(), flags);
    }
    if (isVisitableByVisitingCamera())
        draw(renderer, getModelViewTransform(), flags);
    for (; i < count; ++i)
    {
        if (Node* child = children.at(i))
            child->visit(renderer, getModelViewTransform(), flags);
    }

    // Both commands are members re-initialised on each visit, so each frame queues one pair per
    // view.
    m_afterDrawCommand.init(getGlobalZOrder());
    m_afterDrawCommand.func = [this]() { onAfterDraw(); };
    renderer->addCommand(&m_afterDrawCommand);
    director->popMatrix(MatrixStackType::MODELVIEW);
}

void ScrollView::onBeforeDraw()
{
    if (!m_clippingToBounds)
        return;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view)
        return;
    // Under an enclosing scissor, the clip is the intersection of the two rectangles, and the
    // outer one is saved for onAfterDraw. For example, a frame spanning x 0–300 inside an outer
    // clip spanning x 100–500 gives x 100, width 200.
    m_scissorRestored = false;
    const Rect frame = getViewRect();
    if (view->isScissorEnabled())
    {
        m_scissorRestored = true;
        m_parentScissorRect = view->getScissorRect();
        if (frame.intersectsRect(m_parentScissorRect))
        {
            const float x = std::max(frame.origin.x, m_parentScissorRect.origin.x);
            const float y = std::max(frame.origin.y, m_parentScissorRect.origin.y);
            const float right = std::min(frame.getMaxX(), m_parentScissorRect.getMaxX());
            const float top = std::min(frame.getMaxY(), m_parentScissorRect.getMaxY());
            view->setScissorInPoints(x, y, right - x, top - y);
        }
        else
        {
            // Outside the enclosing clip nothing of the view may show.
            view->setScissorInPoints(frame.origin.x, frame.origin.y, 0.0f, 0.0f);
        }
    }
    else
    {
        glEnable(GL_SCISSOR_TEST);
        view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void ScrollView::onAfterDraw()
{
    if (!m_clippingToBounds)
        return;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view)
        return;
    // Puts back the outer clip when there was one; otherwise it turns scissoring off, since
    // onBeforeDraw turned it on.
    if (m_scissorRestored)
        view->setScissorInPoints(m_parentScissorRect.origin.x, m_parentScissorRect.origin.y,
                                 m_parentScissorRect.size.width, m_parentScissorRect.size.height);
    else
        glDisable(GL_SCISSOR_TEST);
}

// --- touches -----------------------------------------------------------------

bool ScrollView::onTouchBegan(Touch* touch, Event* event)
{
    (void)event;
    // Returning false leaves the touch to other listeners. A touch is refused while hidden, when
    // two fingers are already held, after the first finger has moved (so a drag never turns into a
    // pinch), or when it lands outside the view.
    if (!isShownWithAncestors())
        return false;
    // At most two fingers: a third would turn a pinch into nothing.
    if (m_touches.size() >= kMaxTouches || m_touchMoved || !getViewRect().containsPoint(touch->getLocation()))
        return false;
    // Returning true makes the dispatcher send this touch's later events here; the find keeps one
    // entry per touch.
    if (std::find(m_touches.begin(), m_touches.end(), touch) == m_touches.end())
        m_touches.push_back(touch);

    if (m_touches.size() == 1)
    {
        m_touchPoint = convertToNodeSpace(touch->getLocation());
        m_touchMoved = false;
        m_dragging = true;
        m_scrollDistance = Vec2::ZERO;
        m_touchLength = 0.0f;
    }
    else if (m_touches.size() == 2)
    {
        const Vec2 first = m_touches[0]->getLocation();
        const Vec2 second = m_touches[1]->getLocation();
        // The pivot is in view space, matching what setZoomScale converts to world space. The
        // baseline distance is in container space.
        m_touchPoint = (convertToNodeSpace(first) + convertToNodeSpace(second)) * 0.5f;
        m_touchLength = m_container->convertToNodeSpace(first).distance(m_container->convertToNodeSpace(second));
        m_dragging = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event)
{
    (void)event;
    if (!isShownWithAncestors())
        return;
    // Ignores fingers this view did not accept.
    if (std::find(m_touches.begin(), m_touches.end(), touch) == m_touches.end())
        return;

    if (m_touches.size() == 1 && m_dragging)
    {
        const Vec2 newPoint = convertToNodeSpace(touch->getLocation());
        Vec2 moveDistance = newPoint - m_touchPoint;
        const Vec2 position = m_container->getPosition();
        const Vec2 minOffset = minContainerOffset();
        const Vec2 maxOffset = maxContainerOffset();
        const bool outsideX = position.x < minOffset.x || position.x > maxOffset.x;
        const bool outsideY = position.y < minOffset.y || position.y > maxOffset.y;
        float distance = 0.0f;
        // One-axis directions test the signed motion on their axis; BOTH tests its length. NONE
        // leaves the distance at 0, so the threshold is never passed and nothing scrolls.
        switch (m_direction)
        {
        case Direction::HORIZONTAL:
            distance = moveDistance.x;
            if (outsideX)
                moveDistance.x *= kBoundaryFactor;
            break;
        case Direction::VERTICAL:
            distance = moveDistance.y;
            if (outsideY)
                moveDistance.y *= kBoundaryFactor;
            break;
        case Direction::BOTH:
            distance = moveDistance.length();
            if (outsideX)
                moveDistance.x *= kBoundaryFactor;
            if (outsideY)
                moveDistance.y *= kBoundaryFactor;
            break;
        case Direction::NONE:
            break;
        }
        // At 160 dpi and scale 1, a 5-point move (0.031 inch) is ignored and an 8-point move (0.05
        // inch) starts the drag.
        if (!m_touchMoved && std::fabs(pointsToInches(distance)) < kMoveInch)
            return;
        // The first accepted move only marks the drag as moved.
        if (!m_touchMoved)
            moveDistance = Vec2::ZERO;
        m_touchPoint = newPoint;
        m_touchMoved = true;
        if (m_direction == Direction::HORIZONTAL)
            moveDistance.y = 0.0f;
        else if (m_direction == Direction::VERTICAL)
            moveDistance.x = 0.0f;
        // The last step is kept as the momentum that deaccelerateScrolling applies after release.
        m_scrollDistance = moveDistance;
        setContentOffset(m_container->getPosition() + moveDistance);
    }
    else if (m_touches.size() == 2 && !m_dragging)
    {
        // A baseline this small would make the zoom ratio blow up.
        if (m_touchLength <= kMinPinchLength)
            return;
        // The current distance is measured in container space too, so the ratio is relative to the
        // last scale. With a baseline of 100, spreading the fingers to 200 screen points gives
        // scale 2. At that scale the same spread measures 100 again, so the scale holds.
        const float length = m_container->convertToNodeSpace(m_touches[0]->getLocation())
                                 .distance(m_container->convertToNodeSpace(m_touches[1]->getLocation()));
        setZoomScale(getZoomScale() * length / m_touchLength);
    }
}

// Drag state clears only when the last finger lifts. After a pinch, the finger left behind stays
// tracked with dragging off, so it neither drags nor lets a new finger begin.
void ScrollView::removeTouch(Touch* touch)
{
    const auto found = std::find(m_touches.begin(), m_touches.end(), touch);
    if (found != m_touches.end())
        m_touches.erase(found);
    if (m_touches.empty())
    {
        m_dragging = false;
        m_touchMoved = false;
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event* event)
{
    (void)event;
    // A hidden view still lets go of its fingers, or they would block later touches.
    if (isShownWithAncestors() && m_touches.size() == 1 && m_touches.front() == touch && m_touchMoved)
        schedule(static_cast<SEL_SCHEDULE>(&ScrollView::deaccelerateScrolling));
    // Removed after the check, which needs the finger still in the list.
    removeTouch(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event)
{
    (void)event;
    // A cancelled touch never starts momentum.
    removeTouch(touch);
}

} // namespace engine::extension
