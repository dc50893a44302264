/*
 * Implements the base widget: touch claiming and reporting, the press-state look, flip-aware
 * scaling, percentage sizing and positioning against the parent, layout parameters, directional
 * focus and cloning. A touch flows from the listener set up in setTouchEnabled through
 * onTouchBegan/Moved/Ended/Cancelled, which update the highlight through applyHighlight, may hand
 * each phase to the widget parent, and report through the notify* methods and releaseUpEvent or
 * cancelUpEvent. m_touchTracked ties a claimed began to its single ended or canceled. Size changes
 * pass down the tree through onSizeChanged into each widget child's
 * refreshSizeAndPositionFromParent. s_focusedWidget is shared by all widgets and follows
 * setFocused.
 */
#include "engine/ui/Widget.h"

#include "engine/core/Create.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventFocus.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutComponent.h"

#include <cmath>
#include <new>

namespace engine::ui
{

// The one widget last marked focused, shared by all widgets; setFocused and the destructor keep it
// from pointing at a widget that dropped focus or was destroyed.
Widget* Widget::s_focusedWidget = nullptr;

namespace
{

// Each axis is the value divided by the parent's size on that axis, or 0 when that parent axis is
// not positive. Example: (50, 30) in a 200x0 parent gives (0.25, 0).
Vec2 percentOf(const Vec2& value, const Size& parentSize)
{
    return Vec2(parentSize.width > 0.0f ? value.x / parentSize.width : 0.0f,
                parentSize.height > 0.0f ? value.y / parentSize.height : 0.0f);
}

Vec2 percentOf(const Size& value, const Size& parentSize)
{
    return percentOf(Vec2(value.width, value.height), parentSize);
}

} // namespace

Widget* Widget::create()
{
    auto* widget = new (std::nothrow) Widget();
    // finishCreate receives whether construction and init both succeeded; the header documents a
    // null result when init fails.
    return finishCreate(widget, widget && widget->init());
}

Widget::Widget()
{
    // Installs the default focus handler, which just flips the focused flags of both widgets.
    onFocusChanged = [this](Widget* lose, Widget* get) { applyFocusChange(lose, get); };
}

Widget::~Widget()
{
    if (m_touchListener)
    {
        // The listener's callbacks capture this, so it must leave the dispatcher before the widget
        // is gone.
        m_eventDispatcher->removeEventListener(m_touchListener.get());
        m_touchListener.reset();
    }
    if (s_focusedWidget == this)
        s_focusedWidget = nullptr;
}

bool Widget::init()
{
    if (!ProtectedNode::init())
        return false;
    initRenderer();
    m_bright = true;
    m_brightStyle = BrightStyle::NORMAL;
    // Lets a subclass renderer, built by initRenderer just above, show the normal state from the
    // start.
    onPressStateChangedToNormal();
    onFocusChanged = [this](Widget* lose, Widget* get) { applyFocusChange(lose, get); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Content size starts out following the virtual renderer rather than the custom size.
    ignoreContentAdaptWithSize(true);
    return true;
}

std::string Widget::getDescription() const
{
    return "Widget";
}

// ---- Look ----

void Widget::setEnabled(bool enabled)
{
    // Differs from applyBright only in also recording the enabled flag that touch checks read.
    m_enabled = enabled;
    m_bright = enabled;
    if (enabled)
    {
        m_brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    }
    else
    {
        onPressStateChangedToDisabled();
    }
}

void Widget::applyBright(bool bright)
{
    m_bright = bright;
    if (bright)
    {
        m_brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    }
    else
    {
        onPressStateChangedToDisabled();
    }
}

void Widget::applyHighlight(bool highlight)
{
    // Hooks fire only when the style actually changes, so repeated highlight(true) during moves
    // does not replay the pressed transition; a widget that is not bright always shows disabled.
    m_highlight = highlight;
    if (!m_bright)
    {
        onPressStateChangedToDisabled();
    }
    else if (highlight)
    {
        if (m_brightStyle != BrightStyle::HIGHLIGHT)
        {
            m_brightStyle = BrightStyle::HIGHLIGHT;
            onPressStateChangedToPressed();
        }
    }
    else if (m_brightStyle != BrightStyle::NORMAL)
    {
        m_brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    }
}

// ---- Touch ----

void Widget::setTouchEnabled(bool enabled)
{
    // Same-value calls return here, so a second enable never adds a second listener.
    if (enabled == m_touchEnabled)
        return;
    m_touchEnabled = enabled;
    if (enabled)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        // Swallowing keeps a claimed touch from also reaching listeners below.
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        m_touchListener.reset(listener);
        m_eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
    else
    {
        m_eventDispatcher->removeEventListener(m_touchListener.get());
        m_touchListener.reset();
        // The listener is gone, so the pressed finger would never end here.
        abandonTrackedTouch();
    }
}

void Widget::abandonTrackedTouch()
{
    if (!m_touchTracked)
        return;
    // Holds the widget, because the canceled report may run a callback that removes it.
    RefPtr<Widget> keep(this);
    m_touchTracked = false;
    applyHighlight(false);
    cancelUpEvent();
}

void Widget::setSwallowTouches(bool swallow)
{
    if (m_touchListener)
        m_touchListener->setSwallowTouches(swallow);
}

bool Widget::isSwallowingTouches() const
{
    return m_touchListener && m_touchListener->isSwallowTouches();
}

bool Widget::hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const
{
    // The rectangle is in local space, from the origin to the content size; the point is brought
    // into it through the world-to-node transform.
    const Rect bounds(0.0f, 0.0f, m_contentSize.width, m_contentSize.height);
    return isScreenPointInRect(point, camera, getWorldToNodeTransform(), bounds, hitPoint);
}

bool Widget::isEnabledWithAncestors() const
{
    if (!m_enabled)
        return false;
    // Only widget ancestors count for enabled; non-widget nodes in between are skipped over by
    // getAncestorWidget.
    for (Widget* ancestor = getAncestorWidget(); ancestor; ancestor = ancestor->getAncestorWidget())
    {
        if (!ancestor->isEnabled())
            return false;
    }
    return true;
}

bool Widget::isTouchable() const
{
    if (!isVisible() || !isEnabledWithAncestors())
        return false;
    // Visibility, by contrast, is checked on every node above, widget or not.
    for (const Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent())
    {
        if (!ancestor->isVisible())
            return false;
    }
    return true;
}

bool Widget::isInsideClippingParents(const Vec2& point) const
{
    // Climbs from clipping parent to clipping parent; the point must hit each one, so nested
    // clipping areas are intersected.
    const Widget* widget = this;
    while (widget)
    {
        // Recorded on each widget in the chain visited, including this one, even though the method
        // is const.
        const_cast<Widget*>(widget)->m_affectByClipping = false;
        const Widget* clippingParent = nullptr;
        for (Widget* parent = widget->getParentWidget(); parent; parent = parent->getParentWidget())
        {
            if (parent->isClippingTouches())
            {
                clippingParent = parent;
                break;
            }
        }
        if (!clippingParent)
            return true;
        const_cast<Widget*>(widget)->m_affectByClipping = true;
        const Camera* camera = Camera::getVisitingCamera();
        // Outside a camera's visit, the camera saved when the touch began is used instead.
        if (!camera)
            camera = widget->m_hittedByCamera;
        if (!clippingParent->hitTest(point, camera, nullptr))
            return false;
        widget = clippingParent;
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event* event)
{
    (void)event;
    // Callbacks reached from here may remove the widget; this reference keeps it alive until the
    // method returns.
    RefPtr<Widget> keep(this);
    m_hit = false;
    if (!isTouchable())
        return false;

    m_touchBeganPosition = touch->getLocation();
    const Camera* camera = Camera::getVisitingCamera();
    // The point must be inside both the widget and every clipping parent; otherwise the touch is
    // declined and goes to other listeners.
    if (!hitTest(m_touchBeganPosition, camera, nullptr) || !isInsideClippingParents(m_touchBeganPosition))
        return false;
    // Saved so later moves and parent interception test with the camera that hit the touch, since
    // no camera may be visiting then.
    m_hittedByCamera = camera;
    m_hit = true;
    // From here on exactly one ended or canceled report will follow.
    m_touchTracked = true;

    applyHighlight(true);
    if (m_propagateTouchEvents)
        passTouchToParentWidget(TouchEventType::BEGAN, this, touch);
    notifyTouchBegan();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* event)
{
    (void)event;
    if (!m_touchTracked)
        return;
    RefPtr<Widget> keep(this);
    m_touchMovePosition = touch->getLocation();
    // The highlight follows the finger: dragging off the widget unhighlights it and dragging back
    // highlights again, with the pressed and normal hooks firing on each change.
    applyHighlight(hitTest(m_touchMovePosition, m_hittedByCamera, nullptr));
    if (m_propagateTouchEvents)
        passTouchToParentWidget(TouchEventType::MOVED, this, touch);
    notifyTouchMoved();
}

void Widget::onTouchEnded(Touch* touch, Event* event)
{
    (void)event;
    if (!m_touchTracked)
        return;
    RefPtr<Widget> keep(this);
    m_touchTracked = false;
    m_touchEndPosition = touch->getLocation();
    if (m_propagateTouchEvents)
        passTouchToParentWidget(TouchEventType::ENDED, this, touch);
    // Read before applyHighlight(false) clears it; it tells whether the finger was still on the
    // widget when lifted.
    const bool highlighted = m_highlight;
    applyHighlight(false);
    // A widget disabled while pressed no longer taps.
    if (highlighted && isEnabledWithAncestors())
        releaseUpEvent();
    else
        cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, Event* event)
{
    (void)touch;
    (void)event;
    if (!m_touchTracked)
        return;
    RefPtr<Widget> keep(this);
    m_touchTracked = false;
    applyHighlight(false);
    cancelUpEvent();
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    passTouchToParentWidget(event, sender, touch);
}

void Widget::passTouchToParentWidget(TouchEventType event, Widget* sender, Touch* touch)
{
    // Only the direct parent is asked; if it is not a widget, propagation stops here.
    Widget* parent = getParentWidget();
    if (!parent)
        return;
    RefPtr<Widget> keepParent(parent);
    // Lends the hit camera to the parent for the duration of its interception, then clears it on
    // the parent again.
    parent->m_hittedByCamera = m_hittedByCamera;
    parent->interceptTouchEvent(event, sender, touch);
    parent->m_hittedByCamera = nullptr;
}

void Widget::notifyTouchBegan()
{
    RefPtr<Widget> keep(this);
    // The std::function callback is told first, then the listener object's member selector, which
    // gets the phase as an int.
    if (m_touchEventCallback)
        m_touchEventCallback(this, TouchEventType::BEGAN);
    if (m_touchEventListener && m_touchEventSelector)
        (m_touchEventListener->*m_touchEventSelector)(this, static_cast<int>(TouchEventType::BEGAN));
}

void Widget::notifyTouchMoved()
{
    RefPtr<Widget> keep(this);
    if (m_touchEventCallback)
        m_touchEventCallback(this, TouchEventType::MOVED);
    if (m_touchEventListener && m_touchEventSelector)
        (m_touchEventListener->*m_touchEventSelector)(this, static_cast<int>(TouchEventType::MOVED));
}

void Widget::notifyTouchEnded()
{
    RefPtr<Widget> keep(this);
    if (m_touchEventCallback)
        m_touchEventCallback(this, TouchEventType::ENDED);
    if (m_touchEventListener && m_touchEventSelector)
        (m_touchEventListener->*m_touchEventSelector)(this, static_cast<int>(TouchEventType::ENDED));
}

void Widget::notifyTouchCanceled()
{
    RefPtr<Widget> keep(this);
    if (m_touchEventCallback)
        m_touchEventCallback(this, TouchEventType::CANCELED);
    if (m_touchEventListener && m_touchEventSelector)
        (m_touchEventListener->*m_touchEventSelector)(this, static_cast<int>(TouchEventType::CANCELED));
}

void Widget::releaseUpEvent()
{
    RefPtr<Widget> keep(this);
    // Ended is reported before the click callback, so touch listeners see the tap finish first.
    notifyTouchEnded();
    if (m_clickEventCallback)
        m_clickEventCallback(this);
}

void Widget::cancelUpEvent()
{
    RefPtr<Widget> keep(this);
    notifyTouchCanceled();
}

// ---- Tree ----

Widget* Widget::getParentWidget() const
{
    // Null when the direct parent is absent or not a widget, even if a widget sits further up.
    return dynamic_cast<Widget*>(const_cast<Node*>(getParent()));
}

Widget* Widget::getAncestorWidget() const
{
    for (Node* ancestor = const_cast<Node*>(getParent()); ancestor; ancestor = ancestor->getParent())
    {
        if (auto* widget = dynamic_cast<Widget*>(ancestor))
            return widget;
    }
    return nullptr;
}

// ---- Geometry ----

float Widget::getLeftEdge() const
{
    // Example: x 100, anchor x 0.5, width 40 gives left 80 and, below, right 120.
    return getPosition().x - getAnchorPoint().x * m_contentSize.width;
}

float Widget::getBottomEdge() const
{
    return getPosition().y - getAnchorPoint().y * m_contentSize.height;
}

float Widget::getRightEdge() const
{
    return getLeftEdge() + m_contentSize.width;
}

float Widget::getTopEdge() const
{
    return getBottomEdge() + m_contentSize.height;
}

void Widget::setScaleX(float scaleX)
{
    // A flip is stored as a negated scale on the base node; the getters undo it, so callers always
    // see the unflipped scale. Example: scale 2 flipped gives base -2 and getScaleX 2.
    ProtectedNode::setScaleX(m_flippedX ? -scaleX : scaleX);
}

float Widget::getScaleX() const
{
    const float scale = ProtectedNode::getScaleX();
    return m_flippedX ? -scale : scale;
}

void Widget::setScaleY(float scaleY)
{
    ProtectedNode::setScaleY(m_flippedY ? -scaleY : scaleY);
}

float Widget::getScaleY() const
{
    const float scale = ProtectedNode::getScaleY();
    return m_flippedY ? -scale : scale;
}

void Widget::setScale(float scale)
{
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

float Widget::getScale() const
{
    // Reports the X scale only, even when X and Y differ.
    return getScaleX();
}

void Widget::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Widget::setFlippedX(bool flippedX)
{
    // The logical scale is read under the old flip before the flag changes, then written back
    // under the new one, so only the sign on the base node changes.
    const float scale = getScaleX();
    m_flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY)
{
    const float scale = getScaleY();
    m_flippedY = flippedY;
    setScaleY(scale);
}

// The size the percentages refer to: the widget parent's, else the plain parent's.
static Size parentSizeOf(const Widget* widget)
{
    if (Widget* parent = widget->getParentWidget())
        return parent->getContentSize();
    if (const Node* parent = widget->getParent())
        return parent->getContentSize();
    return Size::ZERO;
}

void Widget::setContentSize(const Size& contentSize)
{
    ProtectedNode::setContentSize(contentSize);
    // The requested size is kept as the custom size even when the shown size is replaced below.
    m_customSize = contentSize;
    if (m_ignoreSize && !m_unifySize)
        ProtectedNode::setContentSize(getVirtualRendererSize());
    // While running, the size percentage follows the new size. Example: 50x20 in a 200x100 parent
    // gives (0.25, 0.2).
    if (m_running && !m_usingLayoutComponent)
        m_sizePercent = percentOf(m_customSize, parentSizeOf(this));
    onSizeChanged();
}

LayoutComponent* Widget::getOrCreateLayoutComponent()
{
    if (auto* component = dynamic_cast<LayoutComponent*>(getComponent(LayoutComponent::kComponentName)))
        return component;
    LayoutComponent* component = LayoutComponent::create();
    // Null is returned unchanged when the component cannot be made, so callers must check.
    if (component)
        addComponent(component);
    return component;
}

void Widget::setSizePercent(const Vec2& percent)
{
    if (m_usingLayoutComponent)
    {
        if (LayoutComponent* component = getOrCreateLayoutComponent())
        {
            component->setUsingPercentContentSize(true);
            component->setPercentContentSize(percent);
            component->refreshLayout();
        }
        return;
    }
    m_sizePercent = percent;
    Size candidate = m_customSize;
    if (m_running)
    {
        const Size parentSize = parentSizeOf(this);
        // Only while running is there a parent size to scale; otherwise the custom size stays as
        // it was and only the percentage is stored.
        candidate = Size(parentSize.width * percent.x, parentSize.height * percent.y);
    }
    if (m_ignoreSize)
        ProtectedNode::setContentSize(getVirtualRendererSize());
    else
        ProtectedNode::setContentSize(candidate);
    // The candidate becomes the custom size even when renderer size is shown, so turning ignore
    // off later applies the percentage result.
    m_customSize = candidate;
    onSizeChanged();
}

void Widget::setPositionPercent(const Vec2& percent)
{
    m_positionPercent = percent;
    // When not running, the percentage is only stored; refreshSizeAndPositionFromParent, run from
    // onEnter, places the widget by it if the position type is percent.
    if (m_running)
    {
        if (Widget* parent = getParentWidget())
        {
            const Size& parentSize = parent->getContentSize();
            ProtectedNode::setPosition(Vec2(parentSize.width * percent.x, parentSize.height * percent.y));
        }
    }
}

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    if (m_ignoreSize == ignore)
        return;
    m_ignoreSize = ignore;
    if (ignore)
        ProtectedNode::setContentSize(getVirtualRendererSize());
    else
        ProtectedNode::setContentSize(m_customSize);
    onSizeChanged();
}

void Widget::setPosition(const Vec2& position)
{
    // Keeps the percentage in step with absolute moves, but only while running and under a widget
    // parent.
    if (m_running)
    {
        if (Widget* parent = getParentWidget())
            m_positionPercent = percentOf(position, parent->getContentSize());
    }
    ProtectedNode::setPosition(position);
}

void Widget::refreshSizeAndPositionFromParent(const Size& parentSize)
{
    // Absolute: the custom size stands and the percentage is derived from it. Percent: the size is
    // derived, e.g. parent 400x300 with (0.5, 0.1) gives 200x30.
    if (m_sizeType == SizeType::ABSOLUTE)
    {
        ProtectedNode::setContentSize(m_ignoreSize ? getVirtualRendererSize() : m_customSize);
        m_sizePercent = percentOf(m_customSize, parentSize);
    }
    else
    {
        const Size candidate(parentSize.width * m_sizePercent.x, parentSize.height * m_sizePercent.y);
        ProtectedNode::setContentSize(m_ignoreSize ? getVirtualRendererSize() : candidate);
        m_customSize = candidate;
    }
    // Children are refreshed against the new size before this widget's own position is settled.
    onSizeChanged();

    if (m_positionType == PositionType::ABSOLUTE)
    {
        m_positionPercent = percentOf(getPosition(), parentSize);
        // If either parent axis is not positive, both percentage axes are zeroed, not only the
        // empty one.
        if (parentSize.width <= 0.0f || parentSize.height <= 0.0f)
            m_positionPercent = Vec2::ZERO;
    }
    else
    {
        ProtectedNode::setPosition(
            Vec2(parentSize.width * m_positionPercent.x, parentSize.height * m_positionPercent.y));
    }
}

void Widget::onSizeChanged()
{
    // Each widget child refreshes against this size and then calls its own onSizeChanged, so the
    // change reaches the whole widget subtree.
    for (Node* child : getChildren())
    {
        if (auto* widget = dynamic_cast<Widget*>(child))
            widget->refreshSizeAndPositionFromParent(getContentSize());
    }
}

void Widget::refreshDisplayedColorAndOpacity()
{
    // Re-applies the current values so setColor and setOpacity overrides pass them on to their
    // renderers again.
    setColor(getColor());
    setOpacity(getOpacity());
}

void Widget::fitContentSizeToTexture(const Size& textureSize)
{
    // Ignoring size makes the texture size the content size; otherwise the stored custom size is
    // reapplied.
    setContentSize(m_ignoreSize ? textureSize : m_customSize);
}

// ---- Layout parameters ----

void Widget::storeLayoutParameter(LayoutParameter* parameter)
{
    if (!parameter)
        return;
    m_layoutParameterType = parameter->getLayoutType();
    // The dictionary takes a reference and keeps one parameter per type; the type stored last
    // becomes the one getLayoutParameter() returns.
    m_layoutParameterDictionary[static_cast<int>(m_layoutParameterType)].reset(parameter);
}

LayoutParameter* Widget::getLayoutParameter() const
{
    return getLayoutParameter(m_layoutParameterType);
}

LayoutParameter* Widget::getLayoutParameter(LayoutParameter::Type type) const
{
    const auto found = m_layoutParameterDictionary.find(static_cast<int>(type));
    return found == m_layoutParameterDictionary.end() ? nullptr : found->second.get();
}

// ---- Focus ----

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    if (onNextFocusedWidget)
    {
        // Asked once: an owner's callback may have side effects.
        if (Widget* next = onNextFocusedWidget(direction))
        {
            sendFocusChange(this, next);
            return next;
        }
    }
    auto* currentLayout = dynamic_cast<Layout*>(current);
    // A widget that is neither focused itself nor handed a layout as current keeps focus where it
    // is.
    if (!(isFocused() || currentLayout))
        return current;
    // A parent layout decides the next widget first; the current layout is asked only when the
    // parent is not a layout.
    if (auto* parentLayout = dynamic_cast<Layout*>(getParent()))
        return parentLayout->findNextFocusedWidget(direction, current);
    if (currentLayout)
        return currentLayout->findNextFocusedWidget(direction, current);
    return current;
}

void Widget::setFocused(bool focused)
{
    m_focused = focused;
    if (focused)
        s_focusedWidget = this;
    else if (s_focusedWidget == this)
        s_focusedWidget = nullptr;
}

void Widget::sendFocusChange(Widget* widgetLoseFocus, Widget* widgetGetFocus)
{
    // A loser that does not hold focus is replaced by the widget that does, which may be null.
    if (widgetLoseFocus && !widgetLoseFocus->isFocused())
        widgetLoseFocus = s_focusedWidget;
    if (widgetGetFocus == widgetLoseFocus)
        return;
    // The gainer's handler runs before the loser's; with the default handler both calls set the
    // same flags, so the pair ends with loser unfocused and gainer focused.
    if (widgetGetFocus && widgetGetFocus->onFocusChanged)
        widgetGetFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    if (widgetLoseFocus && widgetLoseFocus->onFocusChanged)
        widgetLoseFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    // Other listeners learn of the change through a focus event on the director's dispatcher after
    // both handlers ran.
    EventFocus event(widgetLoseFocus, widgetGetFocus);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void Widget::applyFocusChange(Widget* widgetLoseFocus, Widget* widgetGetFocus)
{
    if (widgetLoseFocus)
        widgetLoseFocus->setFocused(false);
    if (widgetGetFocus)
        widgetGetFocus->setFocused(true);
}

// ---- Cloning ----

Widget* Widget::clone()
{
    // Virtual so a subclass clones into its own type before the shared properties are copied.
    Widget* copy = createCloneInstance();
    if (!copy)
        return nullptr;
    copy->copyWidgetProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

Widget* Widget::createCloneInstance()
{
    return Widget::create();
}

void Widget::copyClonedWidgetChildren(Widget* model)
{
    for (Node* child : model->getChildren())
    {
        // Only widget children are cloned; other child nodes are left out of the copy.
        if (auto* widget = dynamic_cast<Widget*>(child))
        {
            if (Widget* copy = widget->clone())
                addChild(copy);
        }
    }
}

void Widget::copyWidgetProperties(Widget* model)
{
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    applyBright(model->isBright());
    // Enabling touch here builds a fresh listener for the copy rather than sharing the model's.
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // Set directly before setContentSize so that call resolves the shown size under the model's
    // ignore mode.
    m_ignoreSize = model->m_ignoreSize;
    setContentSize(model->getContentSize());
    // Overwrites the custom size setContentSize just stored, which may have been the model's
    // renderer size rather than its custom one.
    m_customSize = model->m_customSize;
    m_sizeType = model->m_sizeType;
    m_sizePercent = model->m_sizePercent;
    m_positionType = model->m_positionType;
    m_positionPercent = model->m_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    // Logical scales are copied while the copy is unflipped; the flips that follow keep these
    // magnitudes and only change the signs.
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    m_touchEventCallback = model->m_touchEventCallback;
    m_touchEventListener = model->m_touchEventListener;
    m_touchEventSelector = model->m_touchEventSelector;
    m_clickEventCallback = model->m_clickEventCallback;
    m_focused = model->m_focused;
    m_focusEnabled = model->m_focusEnabled;
    m_propagateTouchEvents = model->m_propagateTouchEvents;

    copySpecialProperties(model);

    for (const auto& entry : model->m_layoutParameterDictionary)
    {
        // Each parameter is cloned, so the copy never shares a parameter object with the model.
        if (entry.second)
            storeLayoutParameter(entry.second->clone());
    }
}

// ---- Life cycle ----

void Widget::onEnter()
{
    // Sizes and positions are resolved against the parent's current size before the base enter
    // runs.
    if (const Node* parent = getParent())
        refreshSizeAndPositionFromParent(parent->getContentSize());
    ProtectedNode::onEnter();
}

void Widget::onExit()
{
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // An invisible widget returns early, so neither it nor any of its children is adapted or
    // drawn.
    if (!isVisible())
        return;
    // Renderers are brought up to date with size changes before the base visit draws them.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

} // namespace engine::ui
