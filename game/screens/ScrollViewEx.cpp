/*
 * Scroll view that flags its hosted ScrollMenu when a touch must not count as a tap.
 * initWithContent adds the content under the name "menu", which markMenuMoved looks up.
 * onTouchBegan records the start point and flags touches that begin outside the visible rectangle.
 * onTouchMoved flags them once they travel more than kTapSlop or leave it. The base ScrollView
 * then handles the touch as usual.
 */
#include "game/screens/ScrollViewEx.h"

#include "engine/core/Create.h"
#include "engine/core/Rect.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Layout.h"

#include "game/screens/ScrollMenu.h"

#include <cmath>
#include <new>

namespace
{
// Finger travel, in points, after which a touch on the list is a drag and no longer a tap.
constexpr float kTapSlop = 5.0f;
} // namespace

ScrollViewEx* ScrollViewEx::create(engine::Node* content)
{
    auto* view = new (std::nothrow) ScrollViewEx();
    return engine::finishCreate(view, view && view->initWithContent(content));
}

ScrollViewEx::~ScrollViewEx() = default;

bool ScrollViewEx::initWithContent(engine::Node* content)
{
    if (!content || !init())
        return false;
    setInnerContainerSize(content->getContentSize());
    getInnerContainer()->addChild(content, 1, "menu");
    return true;
}

engine::Rect ScrollViewEx::getViewRectInWorld() const
{
    engine::Vec2 origin = convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Scales are multiplied up the whole parent chain, because converting the origin gives a
    // position but not the scaled size.
    for (const engine::Node* node = this; node; node = node->getParent())
    {
        scaleX *= node->getScaleX();
        scaleY *= node->getScaleY();
    }
    const engine::Size& size = getContentSize();
    // A negative total scale flips the view, so the origin moves to the far edge: width 100 at
    // scaleX -1 shifts origin.x by -100 and gives width 100.
    if (scaleX < 0.0f)
    {
        origin.x += size.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f)
    {
        origin.y += size.height * scaleY;
        scaleY = -scaleY;
    }
    return engine::Rect(origin.x, origin.y, size.width * scaleX, size.height * scaleY);
}

void ScrollViewEx::markMenuMoved()
{
    // Content that is not a ScrollMenu is left alone.
    if (auto* menu = dynamic_cast<ScrollMenu*>(getInnerContainer()->getChildByName("menu")))
        menu->setMoved(true);
}

bool ScrollViewEx::onTouchBegan(engine::Touch* touch, engine::Event* event)
{
    m_touchStart = touch->getLocationInView();
    if (!getViewRectInWorld().containsPoint(touch->getLocation()))
        markMenuMoved();
    return ScrollView::onTouchBegan(touch, event);
}

void ScrollViewEx::onTouchMoved(engine::Touch* touch, engine::Event* event)
{
    const float travelled = m_touchStart.distance(touch->getLocationInView());
    if (travelled > kTapSlop || !getViewRectInWorld().containsPoint(touch->getLocation()))
        markMenuMoved();
    ScrollView::onTouchMoved(touch, event);
}
