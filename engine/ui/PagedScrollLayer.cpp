/*
 * Drives a strip of page layers that a swipe slides along one axis: the touch handlers track one
 * touch, drag the whole layer (damped past the first or last page) and on release pick a page that
 * scrollToPage animates to with a MoveTo followed by a callback. Pages sit one pageStep apart, so
 * the layer's axis position is minus the page index times that step, and pageNumberForPosition
 * inverts this. m_moving is set by each animated move and cleared by its end callback. In circular
 * mode that callback also rotates m_pages, re-places them and repositions the layer without
 * animation, then reports the shown page's tag to the delegate.
 */
#include "engine/ui/PagedScrollLayer.h"

#include "engine/core/Create.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/MoveTo.h"
#include "engine/scene/actions/Sequence.h"

#include <cmath>
#include <new>

namespace engine
{

namespace
{
// Seconds for every animated move, both by index and by tag.
constexpr float kMoveDuration = 0.2f;
} // namespace

PagedScrollLayer* PagedScrollLayer::create()
{
    auto* layer = new (std::nothrow) PagedScrollLayer();
    // init is only called when the allocation succeeded.
    return finishCreate(layer, layer && layer->init());
}

PagedScrollLayer::~PagedScrollLayer() = default;

bool PagedScrollLayer::init()
{
    // Base init only: no touch listener is registered and m_pages stays empty, so a layer from
    // create() ignores touches.
    return Layer::init();
}

bool PagedScrollLayer::initWithLayers(const Vector<Layer*>& pages, int margin)
{
    if (!Layer::init())
        return false;

    auto* listener = EventListenerTouchOneByOne::create();
    // The tracked touch is claimed by this listener, so listeners below it do not receive it.
    listener->setSwallowTouches(true);
    // Bound to the virtual handlers so that subclasses replace them.
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    // The listener is tied to this node's place in the scene graph.
    m_eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);

    const Size& size = getContentSize();
    m_stealTouches = true;
    m_minimumTouchLengthToSlide = 30.0f;
    m_minimumTouchLengthToChangePage = 100.0f;
    // With the margin offset equal to the window length, a drag past either end follows the finger
    // in full (see onTouchMoved).
    m_marginOffset = Director::getInstance()->getWinSize().width;
    m_showPagesIndicator = true;
    // Stored only; nothing here draws an indicator.
    m_pagesIndicatorPosition = Vec2(size.width * 0.5f, std::ceil(size.height / 7.0f));
    m_currentScreen = 0;
    // The margin shortens the spacing between pages: pageStep is the content length minus it.
    m_pagesWidthOffset = static_cast<float>(margin);
    m_pages = pages;

    const Size& winSize = Director::getInstance()->getWinSize();
    // Each page is made window-sized with a bottom-left anchor. Only pages without a parent are
    // added, so a page already under another node stays there.
    for (Layer* page : m_pages)
    {
        page->setAnchorPoint(Vec2(0.0f, 0.0f));
        page->setContentSize(winSize);
        if (!page->getParent())
            addChild(page);
    }
    // Positions follow vector order, so this must run after the vector is filled.
    placePages();
    return true;
}

float PagedScrollLayer::pageStep() const
{
    const Size& size = getContentSize();
    // Example: content width 480 and margin 20 give a step of 460, so page 2 sits at x = 920 and
    // is shown when the layer is at x = -920.
    return (isHorizontal() ? size.width : size.height) - m_pagesWidthOffset;
}

float PagedScrollLayer::windowLength() const
{
    const Size& winSize = Director::getInstance()->getWinSize();
    return isHorizontal() ? winSize.width : winSize.height;
}

void PagedScrollLayer::placePages()
{
    // Page i goes to i * step along the axis. This is rerun after every rotation because positions
    // come from vector order alone.
    const float step = pageStep();
    float along = 0.0f;
    for (Layer* page : m_pages)
    {
        page->setPosition(onAxis(along));
        along += step;
    }
}

void PagedScrollLayer::rotateFirstToEnd()
{
    // With fewer than two pages a rotation would change nothing.
    if (m_pages.size() < 2)
        return;
    // Held across the erase and re-insert in case the vector's reference is the page's last one.
    RefPtr<Layer> page(m_pages.front());
    m_pages.erase(0);
    m_pages.pushBack(page.get());
}

void PagedScrollLayer::rotateLastToFront()
{
    if (m_pages.size() < 2)
        return;
    RefPtr<Layer> page(m_pages.back());
    m_pages.popBack();
    m_pages.insert(0, page.get());
}

void PagedScrollLayer::selectPage(uint32_t n)
{
    if (n >= static_cast<uint32_t>(m_pages.size()))
        return;
    // Jumps without animation. It does not stop a running action or touch m_previousScreen.
    setPosition(onAxis(-static_cast<float>(n) * pageStep()));
    m_currentScreen = n;
}

uint32_t PagedScrollLayer::pageNumberForPosition() const
{
    const float step = pageStep();
    // f is the fractional page index. A step of 0 maps every position to page 0.
    const float f = step != 0.0f ? -axisOf(getPosition()) / step : 0.0f;
    float page = std::ceil(f);
    // Halves round down: f = 1.5 gives ceil 2, and 2 - 1.5 = 0.5 drops it to 1. f = 1.6 stays at
    // 2.
    if (page - f >= 0.5f)
        page -= 1.0f;
    // The result is clamped to [0, last]. With no pages, last is -1, and the second clamp still
    // returns 0.
    const float last = static_cast<float>(m_pages.size()) - 1.0f;
    if (page > last)
        page = last;
    if (page < 0.0f)
        page = 0.0f;
    return static_cast<uint32_t>(page);
}

Vec2 PagedScrollLayer::positionForPageWithTag(int tag) const
{
    for (Layer* page : m_pages)
    {
        if (page->getTag() == tag)
            return Vec2(-page->getPosition().x, 0.0f);
    }
    return Vec2(0.0f, 0.0f);
}

void PagedScrollLayer::scrollToPage(uint32_t n)
{
    if (m_moving || n >= static_cast<uint32_t>(m_pages.size()))
        return;
    // Stays set until indexMoveEnded runs. Until then touches and further moves are refused.
    m_moving = true;
    runAction(Sequence::createWithTwoActions(MoveTo::create(kMoveDuration, onAxis(-static_cast<float>(n) * pageStep())),
                                             CallFunc::create([this] { indexMoveEnded(); })));
    // Updated at once, so getCurrentScreen reports the target while the animation runs.
    m_currentScreen = n;
}

void PagedScrollLayer::moveToPage(uint32_t n)
{
    // The page shown before the move lets indexMoveEnded tell which way the layer moved.
    m_previousScreen = m_currentScreen;
    m_currentScreen = n;
    scrollToPage(n);
}

void PagedScrollLayer::moveToPageIndex(uint32_t n)
{
    // Checked before m_previousScreen is overwritten, so a refused call leaves both indices
    // unchanged.
    if (m_moving || n >= static_cast<uint32_t>(m_pages.size()))
        return;
    m_previousScreen = m_currentScreen;
    scrollToPage(n);
}

void PagedScrollLayer::indexMoveEnded()
{
    m_moving = false;
    // Example: pages [A,B,C] with previous 1 and current 2. rotateFirstToEnd gives [B,C,A], and
    // selectPage(1) still shows C, now with B before it and A after it.
    if (m_circular)
    {
        if (m_currentScreen < m_previousScreen)
        {
            rotateLastToFront();
            placePages();
            selectPage(m_currentScreen + 1);
        }
        else if (m_currentScreen > m_previousScreen)
        {
            rotateFirstToEnd();
            placePages();
            selectPage(m_currentScreen - 1);
        }
    }
    // The delegate hears the tag of the page now at the current index, which may differ from the
    // index itself after rotations.
    m_currentTag = m_pages.at(m_currentScreen)->getTag();
    if (m_delegate)
        m_delegate->scrollLayerScrolledToPageNumber(this, m_currentTag);
}

void PagedScrollLayer::moveToPageWithTag(int tag)
{
    if (m_moving || tag >= m_pages.size())
        return;
    m_moving = true;
    const Vec2 target = positionForPageWithTag(tag);
    // Cancels any move still running on the layer before starting this one.
    stopAllActions();
    runAction(Sequence::createWithTwoActions(MoveTo::create(kMoveDuration, target),
                                             CallFunc::create([this] { tagMoveEnded(); })));
    // Example: current tag 1 and target 3 give a delta of -2, so tagMoveEnded calls
    // rotateFirstToEnd twice.
    m_tagDelta = m_currentTag - tag;
    m_currentTag = tag;
}

void PagedScrollLayer::tagMoveEnded()
{
    m_moving = false;
    if (m_circular)
    {
        // At most one of these loops runs, chosen by the sign of the delta.
        for (int i = 0; i < -m_tagDelta; ++i)
            rotateFirstToEnd();
        for (int i = 0; i < m_tagDelta; ++i)
            rotateLastToFront();
        placePages();
        // Tag moves leave m_currentScreen as it was; the layer snaps back to that index once the
        // pages are re-placed.
        selectPage(m_currentScreen);
    }
    if (m_delegate)
        m_delegate->scrollLayerScrolledToPageNumber(this, m_currentTag);
}

bool PagedScrollLayer::onTouchBegan(Touch* touch, Event* event)
{
    (void)event;
    // Refusing the touch here means this listener gets no later events for it, so only one touch
    // is followed at a time.
    if (m_moving || m_trackedTouch)
        return false;
    m_trackedTouch.reset(touch);
    m_swipeStart = axisOf(touch->getLocation());
    m_state = State::IDLE;
    // Lets circular handling compare indices after the touch's move ends.
    m_previousScreen = m_currentScreen;
    return true;
}

void PagedScrollLayer::onTouchMoved(Touch* touch, Event* event)
{
    (void)event;
    if (touch != m_trackedTouch.get())
        return;
    const float location = axisOf(touch->getLocation());
    // Crossing the slide threshold restarts the swipe at the current point, so the layer does not
    // jump by the threshold. Example: threshold 30, start 100, finger at 135 gives a new start of
    // 135 and no movement yet.
    if (m_state != State::SLIDING && std::fabs(location - m_swipeStart) >= m_minimumTouchLengthToSlide)
    {
        m_state = State::SLIDING;
        m_swipeStart = location;
        if (m_delegate)
            m_delegate->scrollLayerScrollingStarted(this);
    }
    if (m_state != State::SLIDING)
        return;

    const float step = pageStep();
    // desired is where the current page's resting position moves to when the drag is added to it.
    const float desired = -static_cast<float>(m_currentScreen) * step + location - m_swipeStart;
    const uint32_t page = pageNumberForPosition();
    // past is how far desired lies from the resting position of the page nearest the layer; only
    // overshoot beyond the ends keeps it.
    float past = desired + static_cast<float>(page) * step;
    const bool beyondFirst = page == 0 && past > 0.0f;
    const bool beyondLast = page + 1 == static_cast<uint32_t>(m_pages.size()) && past < 0.0f;
    if (beyondFirst || beyondLast)
        past -= m_marginOffset * past / windowLength();
    else
        past = 0.0f;
    setPosition(onAxis(desired - past));
}

void PagedScrollLayer::onTouchEnded(Touch* touch, Event* event)
{
    (void)event;
    if (touch != m_trackedTouch.get())
        return;
    m_trackedTouch.reset();

    // Measured from m_swipeStart, so once sliding began the slide threshold is not counted in it.
    const float delta = axisOf(touch->getLocation()) - m_swipeStart;
    uint32_t selected = m_currentScreen;
    if (std::fabs(delta) >= m_minimumTouchLengthToChangePage)
    {
        selected = pageNumberForPosition();
        // If the dragged position still rounds to the current page, a long enough swipe steps one
        // page its way. A negative delta (left or down) goes to the next page, clamped at both
        // ends.
        if (selected == m_currentScreen)
        {
            if (delta < 0.0f && selected + 1 < static_cast<uint32_t>(m_pages.size()))
                ++selected;
            else if (delta > 0.0f && selected > 0)
                --selected;
        }
    }
    // A short swipe animates back to the current page.
    scrollToPage(selected);
}

void PagedScrollLayer::onTouchCancelled(Touch* touch, Event* event)
{
    (void)event;
    if (touch != m_trackedTouch.get())
        return;
    m_trackedTouch.reset();
    // A cancelled touch snaps back without animation.
    selectPage(m_currentScreen);
}

} // namespace engine
