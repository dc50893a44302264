/*
 * Shows a full-screen page on the Director's notification node: a white view holding a page area
 * and a coloured bar along the top, which can carry a title and a left button. present builds
 * these nodes and calls viewDidLoad. It then adds a touch listener that swallows every touch and
 * pauses the Director if it is running and this is the first page shown. Next it adds the page to
 * the shared list and calls viewWillAppear and viewDidAppear. A touch becomes a left-button press,
 * a drag once it moves past a threshold, or a tap on the page outside the bar. close calls
 * viewWillDisappear and removes the listener, the nodes and the list entry; the Director is
 * resumed only when the list empties and the pages were the ones that paused it. Subclasses react
 * through onTap, onDrag and the view hooks.
 */
#include "game/screens/web/BaseViewController.h"

#include "engine/core/Color4B.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Touch.h"
#include "engine/text/Label.h"
#include "engine/ui/alerts/DVLAlertController.h"

#include <algorithm>
#include <utility>

const engine::Color3B BaseViewController::kBarColor(76, 193, 185);

namespace
{

// The list holds RefPtrs, so each presented page stays alive until close removes it.
std::vector<engine::RefPtr<BaseViewController>>& shownPages()
{
    // Never destroyed, like the alert manager: pages still up at exit are not torn down after the engine.
    static auto* pages = new std::vector<engine::RefPtr<BaseViewController>>();
    return *pages;
}

// Whether the pages paused the Director: one paused by someone else stays paused when they close.
bool s_pausedByPages = false;

// This is a half-open test in the node's own space. For a node 100 by 40, a local point (100, 10)
// is outside and (0, 0) is inside.
bool contains(const engine::Node* node, const engine::Vec2& worldPoint)
{
    const engine::Vec2 local = node->convertToNodeSpace(worldPoint);
    const engine::Size& size = node->getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x < size.width && local.y < size.height;
}

} // namespace

BaseViewController::~BaseViewController() = default;

const std::vector<engine::RefPtr<BaseViewController>>& BaseViewController::presentedPages()
{
    return shownPages();
}

// Layout is in 320-point units. A window 640 wide gives 2.0, and every size below is multiplied by
// it.
float BaseViewController::unit() const
{
    return engine::Director::getInstance()->getWinSize().width / 320.0f;
}

float BaseViewController::pageHeight() const
{
    // The height is clamped to 0 when the bar is taller than the window.
    return std::max(0.0f, engine::Director::getInstance()->getWinSize().height - barHeight());
}

engine::Node* BaseViewController::getView() const
{
    return m_view.get();
}

engine::Node* BaseViewController::getBar() const
{
    return m_bar;
}

void BaseViewController::present()
{
    // A second present on a page that is already shown does nothing.
    if (isPresented())
        return;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size win = director->getWinSize();
    // m_view holds the owning reference; m_page and m_bar are raw pointers to its children and are
    // valid only while it exists.
    m_view.reset(engine::LayerColor::create(engine::Color4B::WHITE, win.width, win.height));
    m_page = engine::LayerColor::create(engine::Color4B::WHITE, win.width, pageHeight());
    m_view->addChild(m_page);
    m_bar = engine::LayerColor::create(engine::Color4B(kBarColor), win.width, barHeight());
    m_bar->setPosition(engine::Vec2(0.0f, win.height - barHeight()));
    m_view->addChild(m_bar, 1);
    // viewDidLoad runs once the bar exists but before the view is on screen and before touches are
    // listened to.
    viewDidLoad();

    director->getOrCreateNotificationNode()->addChild(m_view.get());
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](engine::Touch* touch, engine::Event*)
    {
        // A press counts only if it starts inside the left button. m_touchStart is the reference
        // point for the drag threshold.
        m_leftPressed = m_leftButton && contains(m_leftButton, touch->getLocation());
        m_touchStart = touch->getLocation();
        m_dragging = false;
        return true; // full screen: nothing below sees the touch
    };
    touches->onTouchMoved = [this](engine::Touch* touch, engine::Event*)
    { moveTouch(touch->getLocation(), touch->getPreviousLocation()); };
    touches->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { endTouch(touch->getLocation()); };
    touches->onTouchCancelled = [this](engine::Touch*, engine::Event*)
    {
        m_leftPressed = false;
        m_dragging = false;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(touches, kTouchPriority);
    // The listener is kept in m_touches so that close can remove exactly this one.
    m_touches.reset(touches);

    // Only the first page pauses the Director, and only when it is running, so a pause started
    // elsewhere is never taken over.
    if (shownPages().empty() && !director->isPaused())
    {
        // The game under the page stands still, as it does under the platform's own screens.
        director->pause();
        s_pausedByPages = true;
    }
    shownPages().emplace_back(this);
    viewWillAppear();
    viewDidAppear();
}

void BaseViewController::moveTouch(const engine::Vec2& location, const engine::Vec2& previous)
{
    // The first move past the threshold cancels any button press and reports the whole offset from
    // the start of the touch. Every later move reports only its own step.
    if (!m_dragging && location.distance(m_touchStart) > kDragStart * unit())
    {
        m_dragging = true;
        m_leftPressed = false;
        onDrag(location - m_touchStart); // the way to here counts too
        return;
    }
    if (m_dragging)
        onDrag(location - previous);
}

void BaseViewController::endTouch(const engine::Vec2& location)
{
    // The page may close (and go) during the action.
    engine::RefPtr<BaseViewController> keep(this);
    // A touch that became a drag ends with neither a tap nor a button action.
    if (std::exchange(m_dragging, false))
        return;
    const bool left = std::exchange(m_leftPressed, false);
    if (left && m_leftButton && contains(m_leftButton, location))
    {
        if (m_leftAction)
        {
            // The action is copied before it is called: if it closes the page, m_leftAction is
            // cleared while the copy keeps running.
            const std::function<void()> action = m_leftAction;
            action();
        }
        return;
    }
    // A tap goes to onTap in page coordinates, but only when it lands on the page and outside the
    // bar.
    if (m_page && contains(m_page, location) && !contains(m_bar, location))
        onTap(m_page->convertToNodeSpace(location));
}

void BaseViewController::close()
{
    if (!isPresented())
        return;
    // Removing this page from the shared list can drop its last reference, so keep holds it until
    // the function returns.
    engine::RefPtr<BaseViewController> keep(this);
    viewWillDisappear();
    engine::Director* director = engine::Director::getInstance();
    director->getEventDispatcher()->removeEventListener(m_touches.get());
    m_touches.reset();
    m_view->removeFromParent();
    m_view.reset();
    m_bar = nullptr;
    m_page = nullptr;
    m_titleView = nullptr;
    m_leftButton = nullptr;
    m_progress = nullptr;
    m_leftAction = nullptr;
    auto& pages = shownPages();
    pages.erase(std::remove_if(pages.begin(), pages.end(), [this](const auto& page) { return page.get() == this; }),
                pages.end());
    // The Director is resumed only when the last page closes and the pages paused it; a pause from
    // elsewhere stays in place.
    if (pages.empty() && s_pausedByPages)
    {
        s_pausedByPages = false;
        director->resume();
    }
}

void BaseViewController::viewDidLoad()
{
    setBarColor(kBarColor);
}

void BaseViewController::onTap(const engine::Vec2&) {}

void BaseViewController::onDrag(const engine::Vec2&) {}

void BaseViewController::setBarColor(const engine::Color3B& color)
{
    if (m_bar)
        m_bar->setColor(color);
}

void BaseViewController::setTitleColor(const engine::Color4B& color)
{
    m_titleColor = color;
    // The colour is stored so that later title views use it. The cast is needed because
    // m_titleView is held as a plain Node.
    if (auto* title = dynamic_cast<engine::Label*>(m_titleView))
        title->setTextColor(color);
}

void BaseViewController::setNaviTitle(const std::string& text)
{
    m_titleStr = text;
    // The title is 17 points tall and wraps within 200 points, both scaled by unit().
    setTitleView(text, 17.0f, 200.0f);
}

void BaseViewController::setTitleView(const std::string& text, float size, float width)
{
    if (!m_bar)
        return;
    // A new title replaces the old one. If createLabel fails, the bar is left with no title.
    if (m_titleView)
        m_titleView->removeFromParent();
    m_titleView = engine::DVLAlertController::createLabel(text, size * unit(), width * unit(), m_titleColor);
    if (!m_titleView)
        return;
    m_titleView->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_titleView->setPosition(engine::Vec2(m_bar->getContentSize().width / 2, barHeight() / 2));
    m_bar->addChild(m_titleView, 1);
}

engine::Node* BaseViewController::makeBarTextButton(const std::string& title, float width, float height) const
{
    // The button is a transparent hit area sized in units. Its label gets width 0, so only its
    // centre is set.
    auto* button = engine::LayerColor::create(engine::Color4B(255, 255, 255, 0), width * unit(), height * unit());
    if (engine::Label* text =
            engine::DVLAlertController::createLabel(title, 16.0f * unit(), 0.0f, engine::Color4B::WHITE))
    {
        text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        text->setPosition(engine::Vec2(width * unit() / 2, height * unit() / 2));
        button->addChild(text);
    }
    return button;
}

void BaseViewController::setLeftButton(engine::Node* button, std::function<void()> action)
{
    if (!m_bar)
        return;
    // Passing a null button removes the current one but still stores the action, which a touch
    // cannot reach without a button.
    if (m_leftButton)
        m_leftButton->removeFromParent();
    m_leftButton = button;
    m_leftAction = std::move(action);
    if (!button)
        return;
    // After a 15-point spacer at the bar's left end.
    button->setIgnoreAnchorPointForPosition(false);
    button->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    // The button is centred vertically on the bar, with its left edge placed by the anchor.
    button->setPosition(engine::Vec2(8.0f * unit(), barHeight() / 2));
    m_bar->addChild(button, 1);
}

void BaseViewController::setNaviBackBtn()
{
    // The action captures this; close clears m_leftAction, so the action does not outlive the
    // page's nodes.
    setLeftButton(makeBarTextButton("戻る", 55.0f, 30.0f), [this] { pushBackBtn(); });
}

void BaseViewController::setNaviCloseBtn()
{
    setLeftButton(makeBarTextButton("閉じる", 55.0f, 33.0f), [this] { pushCloseBtn(); });
}

void BaseViewController::showProgress(const std::string& text)
{
    if (!m_view)
        return;
    dismissProgress();
    // The box is 80 units square without text and 100 with text. With unit 2 and a label, it is
    // 200 pixels square, centred on the view.
    const float side = (text.empty() ? 80.0f : 100.0f) * unit();
    auto* box = engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), side, side);
    const engine::Size win = m_view->getContentSize();
    box->setPosition(engine::Vec2((win.width - side) / 2, (win.height - side) / 2));
    if (!text.empty())
    {
        if (engine::Label* label =
                engine::DVLAlertController::createLabel(text, 14.0f * unit(), side, engine::Color4B::WHITE))
        {
            // The label sits at 35% of the box height from its bottom.
            label->setPosition(engine::Vec2(side / 2, side * 0.35f));
            box->addChild(label);
        }
    }
    // At z 2 the box is drawn above the bar, which is at z 1.
    m_view->addChild(box, 2);
    m_progress = box;
}

void BaseViewController::dismissProgress()
{
    // Calling this with no box shown just leaves m_progress null.
    if (m_progress)
        m_progress->removeFromParent();
    m_progress = nullptr;
}
